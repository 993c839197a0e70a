/*
 * Runs timed and per-frame callbacks for advertisements on a component in the engine's overlay,
 * and checks for a live engine before each use of it. Either side may end first. When the
 * component is destroyed, its on_destroy reaches engine_gone(), which clears the three pointers;
 * when the stage goes first, its destructor cuts the component's link back and takes the root
 * object down. Once the engine is gone, requests report "Network error" and the two start calls
 * return 0.
 */
#include "ads/ad_stage.h"
#include "screen/program_settings.h"

namespace ads {

namespace {

class StageHost : public engine::Component {
public:
    explicit StageHost(AdStage* stage) : stage(stage) {}
    const char* type_name() const override { return "AdStage"; }
    void on_destroy() override {
        if (stage) stage->engine_gone();
    }
    AdStage* stage;
};

engine::Sequence run_after(double seconds, std::function<void()> fn) {
    co_await engine::wait_real(seconds);
    fn();
}

engine::Sequence run_every_frame(std::function<bool()> step) {
    do {
        co_await engine::next_frame();
    } while (!step());
}

}  // namespace

AdStage::AdStage(engine::Engine& engine) : engine_(&engine) {
    root_ = &engine.overlay().create("ads");
    host_ = &root_->add_component<StageHost>(this);
}

AdStage::~AdStage() {
    if (!engine_) return;
    // Cut before the component is destroyed, or its on_destroy would call back into a stage that
    // is itself being destroyed.
    static_cast<StageHost*>(host_)->stage = nullptr;
    engine_->destroy_component(*host_);
    engine_->overlay().destroy_object(*root_);
    // The destroyed object lasts until the end of the frame, so it is hidden here to vanish at
    // once.
    root_->active = false;
}

void AdStage::engine_gone() {
    engine_ = nullptr;
    root_ = nullptr;
    host_ = nullptr;
}

engine::Scene* AdStage::scene() const { return engine_ ? &engine_->overlay() : nullptr; }

std::string AdStage::request_failure() const {
    if (!engine_) return "Network error";
    const std::string& fill = program_settings(*engine_).ads_fill;
    if (fill == "no-fill") return "No fill";
    if (fill == "error") return "Network error";
    // Every other value counts as a fill, an unknown one included.
    return "";
}

engine::SequenceId AdStage::after(double seconds, std::function<void()> fn) {
    if (!engine_) return 0;
    return host_->start_sequence(run_after(seconds, std::move(fn)));
}

engine::SequenceId AdStage::every_frame_until(std::function<bool()> step) {
    if (!engine_) return 0;
    return host_->start_sequence(run_every_frame(std::move(step)));
}

void AdStage::stop(engine::SequenceId id) {
    // 0 is what after() and every_frame_until() return without an engine, so such an id can be
    // passed here unchecked.
    if (engine_ && id != 0) host_->stop_sequence(id);
}

void AdStage::remove(engine::Object* view) {
    if (!engine_ || !view) return;
    view->active = false;
    engine_->overlay().destroy_object(*view);
}

}  // namespace ads

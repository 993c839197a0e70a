#pragma once
// Where the desktop advertisements live: one root object in the engine's
// overlay (above every scene, untouched by scene changes) and a hidden
// component on it that runs their timed sequences. The desktop ads hold the
// stage weakly and check engine() before every step, so an advertisement
// kept by a static (the banner) may outlive the SDK form and the engine
// without touching either: once the engine has shut its overlay down, or the
// SDK form has gone, every advertisement does nothing.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace ads {

class AdStage {
public:
    static constexpr double kLoadSeconds = 0.5;

    explicit AdStage(engine::Engine& engine);
    ~AdStage();
    AdStage(const AdStage&) = delete;
    AdStage& operator=(const AdStage&) = delete;

    engine::Engine* engine() const { return engine_; }   // null once gone
    engine::Scene* scene() const;                         // the overlay
    engine::Object* root() const { return root_; }

    // How a request made now ends, from the setting ads_fill: "" when it
    // fills, else the network's failure message.
    std::string request_failure() const;

    // Runs `fn` on the main thread after `seconds` on the engine clock.
    engine::SequenceId after(double seconds, std::function<void()> fn);
    // Calls `step` once a frame, from the next frame on, until it returns true.
    engine::SequenceId every_frame_until(std::function<bool()> step);
    void stop(engine::SequenceId id);
    // Takes a view off the screen at once; its objects go at the end of the frame.
    void remove(engine::Object* view);

    void engine_gone();   // the overlay is being torn down

private:
    engine::Engine* engine_;
    engine::Object* root_ = nullptr;
    engine::Component* host_ = nullptr;
};

}  // namespace ads

#pragma once
// The frame loop and the services every scene is built with.
//
// One frame, in this order: the clock is read (and under the virtual clock
// the workers whose waits it reaches run), input is gathered and presses are delivered to the object under
// the pointer, components that have not started start, every active
// component updates in scene order, due sequences resume, pending scene
// changes are made, and the frame is drawn.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/input.h"
#include "engine/mixer.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/renderer2d.h"
#include "engine/scene.h"
#include "engine/sdl_handles.h"
#include "engine/sequence.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

struct EngineConfig {
    bool headless = true;          // offscreen software rendering, no window
    bool virtual_clock = true;
    bool draw = true;              // false: no renderer at all (simulate, unit tests)
    bool audio = true;
    std::string data_dir;          // the preference store's folder
    std::string asset_dir;         // fonts
    std::string title;             // of the window
    int logical_width = 1280, logical_height = 720;    // the picture the program draws, in pixels
    float pixels_per_unit = 100;   // world units: the camera's default view, the engine's own widgets
    int window_width = 540, window_height = 960;
    // A headless run's picture, in pixels (0: the logical size); the logical
    // screen is drawn into it at its own shape, as a window draws it.
    int output_width = 0, output_height = 0;
    // The run draws a frame soon after it starts (a window, a screenshot, a
    // start-up measurement): the program paints the first screen's pictures
    // while it starts. Other runs leave them to the first frame drawn, if any is.
    bool draws_soon = false;
};

// The largest picture of the logical screen's shape that fits in an output of
// out_w x out_h pixels (one side takes the output's whole length; the other
// is letterboxed).
struct PictureSize { int w, h; };
PictureSize fit_picture(int logical_w, int logical_h, int out_w, int out_h);

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the running program, for the few statics of the game
    // (single-instance lookups); everything else is handed its engine.
    static Engine* current();

    const EngineConfig& config() const { return config_; }
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Mixer& mixer() { return mixer_; }
    PreferenceStore& prefs() { return *prefs_; }
    Platform& platform() { return platform_; }
    Renderer2D* renderer() { return renderer2d_.get(); }
    Camera& camera() { return camera_; }
    int width() const { return config_.logical_width; }       // of the logical screen, in pixels
    int height() const { return config_.logical_height; }
    float px(float pixels) const { return pixels / config_.pixels_per_unit; }   // pixels as world units

    // The program's own services kept with the engine, one of each type, made
    // on first use and gone with the engine, after its scenes.
    template <typename T>
    T& service() {
        std::shared_ptr<void>& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Scenes.
    void register_scene(const std::string& name, SceneBuilder builder);
    bool has_scene(const std::string& name) const { return builders_.count(name) > 0; }
    void load_scene(const std::string& name);            // in place, at the end of the frame
    void load_scene_additive(const std::string& name);   // on top, at the end of the frame
    void unload_scene(const std::string& name);          // at the end of the frame
    std::vector<Scene*> loaded_scenes() const;
    // A scene that no scene change touches, updated with the others and drawn
    // and hit-tested above them all: for what covers every screen.
    Scene& overlay();
    std::vector<Scene*> running_scenes() const;   // the loaded scenes, then the overlay
    Scene* find_scene(const std::string& name) const;
    Object* find_object(const std::string& name) const;  // in any loaded scene, topmost scene first
    void apply_scene_changes();                          // normally at the end of each frame

    // Input. What is on top answers first: the overlay, then the loaded scenes.
    // The shown object with a collider under `world` that is drawn on top.
    Object* hit_test(Vec2 world) const;
    // Why a press at the centre of `o` would not reach `o` or one of its
    // children ("" when it would): the object that covers it, by name.
    std::string why_press_misses(const Object& o) const;
    // The shown object drawn on top of those `accepts` takes.
    Object* topmost(const std::function<bool(const Object&)>& accepts) const;
    Vec2 screen_to_world(Vec2 screen) const;
    Vec2 world_to_screen(Vec2 world) const;
    void inject_tap(Vec2 screen);                        // press and release in the next frame
    void inject_back();
    void inject_text(const std::string& text);
    Object* focused_text_field() const { return focused_; }
    Object* pressed_object() const { return pressed_; }
    void set_focused_text_field(Object* o);

    // The loop.
    void frame();
    // The rest of a frame whose clock step was taken already (a loop that jumps
    // over frames in which nothing is due calls Clock::begin_frame_at first).
    void frame_after_clock();
    // The two halves of frame_after_clock, for measurements: everything but
    // the drawing (input, starts, updates, sequences, scene changes), then the
    // drawing and presenting.
    void update_after_clock();
    void present();
    // A headless run rasterises only the frames someone looks at (a
    // screenshot, a measurement, a test that reads the pixels): present()
    // draws there only when every frame is asked for. A window draws every
    // frame that changed.
    void set_draw_every_frame(bool on);
    bool draws_every_frame() const { return draw_every_frame_; }
    // Draws the current frame onto the target now (and presents it in a window).
    void draw_frame();
    // Start-up work the first frame does not wait for (a file to make, a
    // default to write): it runs as the next frame begins (a window has shown
    // its first frame by then), in the order given, or at finish_start(). Work
    // given after that runs at once.
    void after_first_frame(std::function<void()> work);
    void finish_start();
    void run_for(double seconds);                        // virtual clock: frames until that much time has passed
    void run_windowed();                                 // real clock: until quit
    void request_quit() { quit_ = true; }
    bool quit_requested() const { return quit_; }
    bool closing() const { return closing_; }            // the engine is being taken down with its scenes
    void set_paused(bool paused);                        // application pause / resume: the components hear it
    // Hidden means paused: while the window is minimised or hidden, or the app
    // is in the background (a browser's hidden page too), no frame runs and the
    // clock stands still: no update, no sequence, no wait comes due. Shown
    // again, everything goes on from where it stood, with nothing caught up.
    // It tells the components as set_paused does. A hidden frame() only
    // gathers the platform's events, to hear when the window comes back.
    void set_hidden(bool hidden);
    bool hidden() const { return hidden_; }
    void quit_application();                             // application-quit calls, then quit

    // A short note on screen, as a toast.
    void show_note(const std::string& text, double seconds = 2.5);
    const std::string& note() const { return note_; }

    bool screenshot(const std::string& path, std::string* error = nullptr);   // false with the reason
    nlohmann::json dump() const;
    using DumpExtension = std::function<void(nlohmann::json&)>;
    void add_dump_extension(DumpExtension ext) { dump_extensions_.push_back(std::move(ext)); }
    // Static fields of a class, for dumps.
    void add_static_dump(const std::string& type, std::function<nlohmann::json()> fn) { static_dumps_[type] = std::move(fn); }

    // Images drawn by the game (art) are handed to the renderer.
    void add_image(const std::string& name, SDL_Surface* surface);
    // An image painted only when a frame first draws it, at the output's
    // scale (output pixels a logical pixel; again when a window's scale
    // changes): a headless run paints only what its screenshots show, a
    // window paints the rest ahead on the job pool once it shows its first
    // frame. `paint` may run the parts of a large picture at once with the
    // Fan it is given (the job pool's).
    void add_image_painter(std::string name, ImagePainters::Paint paint);
    // Starts painting these pictures now, on the job pool: a run that will
    // draw a frame names those its first screen shows while it starts.
    void paint_soon(const std::vector<std::string>& names);

    // Components: lifetime bookkeeping.
    Component* live_component(std::uint64_t serial) const;
    template <typename T>
    T* first_active_component() const {
        for (Scene* s : running_scenes())
            for (Component* c : s->components())
                if (auto* t = dynamic_cast<T*>(c); t && c->active_and_enabled()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> components_of() const {
        std::vector<T*> out;
        for (Scene* s : running_scenes())
            for (Component* c : s->components())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    void destroy_component(Component& c);                 // on_destroy, sequences end
    void component_added(Component& c);
    std::size_t live_component_count() const { return live_.size(); }

private:
    void poll_events();
    void fit_to_output();   // a window: the picture drawn at the window's size in pixels
    void deliver_pointer();
    void deliver_back();
    void start_pending();
    void update_components();
    void build_scene(const std::string& name);
    void snapshot_running_scenes(std::vector<Scene*>& out) const;

    EngineConfig config_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    Clock clock_;
    Scheduler scheduler_;
    Input input_;
    Mixer mixer_;
    std::unique_ptr<PreferenceStore> prefs_;
    Platform platform_;
    Camera camera_;

    WindowPtr window_;
    RendererPtr sdl_renderer_;
    SurfacePtr offscreen_;
    void* offscreen_pixels_ = nullptr;
    int output_w_ = 0, output_h_ = 0;        // the window's pixels the picture was fitted to
    PictureSize picture_{0, 0};              // the pixels the screen is drawn in (pointer events come in them)
    std::unique_ptr<Renderer2D> renderer2d_;

    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> overlay_;
    struct Change { enum Kind { Single, Additive, Unload } kind; std::string name; };
    std::vector<Change> pending_;

    std::unordered_map<std::uint64_t, Component*> live_;
    std::vector<Component*> awake_queue_;
    std::vector<Scene*> scene_buffer_;          // reused by the per-frame passes
    std::vector<Component*> component_buffer_;

    Object* pressed_ = nullptr;
    bool back_taken_ = false;   // a panel took the back key; screens see it again once it is let go
    Object* focused_ = nullptr;
    struct Injected { enum Kind { Tap, Back, Text } kind; Vec2 at; std::string text; };
    std::vector<Injected> injected_;

    std::string note_;
    Nanos note_until_ = 0;
    bool quit_ = false;
    bool paused_ = false;
    bool hidden_ = false;
    bool draw_every_frame_ = false;
    bool closing_ = false;
    bool first_frame_done_ = false;
    bool start_finished_ = false;
    std::vector<std::function<void()>> start_work_;
    std::vector<DumpExtension> dump_extensions_;
    std::map<std::string, std::function<nlohmann::json()>> static_dumps_;
};

}  // namespace engine

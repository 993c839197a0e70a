#include "engine/engine.h"

#include "engine/ui.h"

#include <SDL.h>
#include <SDL_ttf.h>
#if defined(__linux__)
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include "engine/browser.h"
#endif
#include "engine/log.h"
#include "engine/stop_signals.h"
#include "engine/ui.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Serials are unique for the whole process, so a serial kept by a static
// (a single-instance cache) never names a component of a later engine.
std::atomic<std::uint64_t> g_next_serial{1};
}

Engine* Engine::current() { return g_current; }

PictureSize fit_picture(int logical_w, int logical_h, int out_w, int out_h) {
    if (logical_w <= 0 || logical_h <= 0 || out_w <= 0 || out_h <= 0) return {logical_w, logical_h};
    // Whole numbers: the side that fills is exact, the other rounded down.
    if (static_cast<long long>(out_w) * logical_h <= static_cast<long long>(out_h) * logical_w)
        return {out_w, std::max(1, static_cast<int>(static_cast<long long>(out_w) * logical_h / logical_w))};
    return {std::max(1, static_cast<int>(static_cast<long long>(out_h) * logical_w / logical_h)), out_h};
}

namespace {
// Where a window of w x h opens: centred on the first display's usable area
// (the screen less its panels and docks), and, when larger than that area,
// made smaller to fit it with its own shape kept.
SDL_Rect window_place(int w, int h) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
    if (w > usable.w || h > usable.h) {
        const PictureSize fitted = fit_picture(w, h, usable.w, usable.h);
        log("The window of ", w, "x", h, " is larger than the screen's usable ", usable.w, "x", usable.h, ": it opens at ",
            fitted.w, "x", fitted.h);
        w = fitted.w;
        h = fitted.h;
    }
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

// Whether an OpenGL renderer draws through a rasteriser on the processor.
bool gl_rasterises_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (!name) return false;
    const std::string_view n(name);
    return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software Rasterizer") != n.npos ||
           n.find("SWR") != n.npos;
}
// Whether a graphics card can draw for OpenGL here: Mesa needs a render node
// (/dev/dri/renderD*), NVIDIA's driver its device file. Without either (a
// virtual display such as Xvfb, a container), OpenGL would rasterise on the
// processor, which costs more than SDL's software renderer on the window's
// framebuffer and loads tens of megabytes of compiler with a thread per core.
bool graphics_card_present() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0 && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    return access("/dev/nvidia0", R_OK | W_OK) == 0;
#else
    return true;
#endif
}
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      clock_(config_.virtual_clock),
      scheduler_(clock_),
      platform_(config_.headless),
      draw_every_frame_(!config_.headless) {
    g_current = this;
    camera_.half_height = config_.logical_height / (2 * config_.pixels_per_unit);
    if (config_.headless) {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    Uint32 flags = SDL_INIT_EVENTS;
    if (!config_.headless) flags |= SDL_INIT_VIDEO;
    if (SDL_Init(flags) != 0) warn("SDL could not start: ", SDL_GetError());
    SDL_SIMDGetAlignment();   // SDL's record of the processor, made before any thread asks at once
    TTF_Init();

    const std::string dir = config_.data_dir.empty() ? std::string(".") : config_.data_dir;
    prefs_ = std::make_unique<PreferenceStore>(dir + "/prefs.db");

    // Sound starts with the first sound played, or in a window once its first
    // frame is shown (draw_frame): a start does not wait for the device.
    if (config_.audio) mixer_.open_on_play();

    if (config_.draw) {
        if (config_.headless) {
            picture_ = config_.output_width > 0 && config_.output_height > 0
                           ? fit_picture(width(), height(), config_.output_width, config_.output_height)
                           : PictureSize{width(), height()};
            // Pages fresh from the system are zero already: calloc gives them
            // without the pass over the screen-sized picture SDL would make.
            offscreen_pixels_ = std::calloc(static_cast<std::size_t>(picture_.w) * picture_.h, 4);
            if (offscreen_pixels_)
                offscreen_.reset(SDL_CreateRGBSurfaceWithFormatFrom(offscreen_pixels_, picture_.w, picture_.h, 32, picture_.w * 4,
                                                                    SDL_PIXELFORMAT_ARGB8888));
            sdl_renderer_.reset(SDL_CreateSoftwareRenderer(offscreen_.get()));
        } else {
            const SDL_Rect place = window_place(config_.window_width, config_.window_height);
            window_.reset(SDL_CreateWindow(config_.title.c_str(), place.x, place.y, place.w, place.h,
                                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
            if (!window_) {
                warn("The window could not be opened: ", SDL_GetError());
            } else {
                // A renderer named in SDL_RENDER_DRIVER is taken as asked;
                // else, with no graphics card, the software renderer at once.
                const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
                const bool no_card = !(asked && *asked) && !graphics_card_present();
#if defined(__EMSCRIPTEN__)
                keep_page_drawing_buffer();
#endif
                if (no_card) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                else sdl_renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
                if (sdl_renderer_ && gl_rasterises_on_cpu(sdl_renderer_.get())) {
                    // OpenGL without a graphics card (Mesa's llvmpipe, as under
                    // Xvfb) spends far more to copy and present a frame than
                    // SDL's own software renderer on the window's framebuffer.
                    sdl_renderer_.reset();
                    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                }
                if (!sdl_renderer_) sdl_renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
            }
        }
        if (sdl_renderer_) {
            SDL_SetRenderDrawBlendMode(sdl_renderer_.get(), SDL_BLENDMODE_BLEND);
            // The offscreen picture of a headless run keeps its pixels from frame
            // to frame, and its software renderer gains from the layer cache.
            // A window shows its last presented frame until the next present, so a
            // frame equal to it is neither drawn nor presented there either.
            SDL_RendererInfo info{};
            const bool software = SDL_GetRendererInfo(sdl_renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
            // Only what changed is drawn again: on the offscreen picture itself,
            // in a window on a canvas texture that keeps the frame.
            Renderer2D::Options options;
            options.persistent_target = true;
            options.partial_redraw = config_.headless || SDL_RenderTargetSupported(sdl_renderer_.get());
            options.canvas = !config_.headless && options.partial_redraw;
#if defined(__EMSCRIPTEN__)
            // The page's canvas keeps its pixels (keep_page_drawing_buffer):
            // only what changed is drawn, on the canvas itself. A copy of a
            // whole canvas texture to it in every drawn frame cost the GPU
            // five times as much as clearing it.
            options.canvas = false;
#endif
            // A window that redraws only what changed gains next to nothing
            // from a layer cache (a waiting match: 4.4 % of a core without,
            // 4.1 % with), which would hold another screen-sized texture.
            options.layer_cache = software && !config_.headless && !options.partial_redraw;
            options.look_rates = !config_.headless;
            renderer2d_ = std::make_unique<Renderer2D>(sdl_renderer_.get(), width(), height(), config_.pixels_per_unit,
                                                       config_.asset_dir, options);
            if (window_) fit_to_output();
            else renderer2d_->set_output_size(picture_.w, picture_.h);
        }
    }
}

Engine::~Engine() {
    closing_ = true;
    pending_.clear();
    while (!scenes_.empty()) scenes_.pop_back();   // components get their destroy calls
    overlay_.reset();
    renderer2d_.reset();
    sdl_renderer_.reset();
    offscreen_.reset();
    std::free(offscreen_pixels_);
    window_.reset();
    if (g_current == this) g_current = nullptr;
}

void Engine::register_scene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

void Engine::load_scene(const std::string& name) { pending_.push_back({Change::Single, name}); }
void Engine::load_scene_additive(const std::string& name) { pending_.push_back({Change::Additive, name}); }
void Engine::unload_scene(const std::string& name) { pending_.push_back({Change::Unload, name}); }

std::vector<Scene*> Engine::loaded_scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene& Engine::overlay() {
    if (!overlay_) overlay_ = std::make_unique<Scene>(*this, "Overlay");
    return *overlay_;
}

std::vector<Scene*> Engine::running_scenes() const {
    std::vector<Scene*> out = loaded_scenes();
    if (overlay_) out.push_back(overlay_.get());
    return out;
}

Scene* Engine::find_scene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Object* Engine::find_object(const std::string& name) const {
    if (overlay_)
        if (Object* o = overlay_->find(name); o && o->active_in_hierarchy()) return o;
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
        if (Object* o = (*it)->find(name)) return o;
    return nullptr;
}

void Engine::build_scene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(*this, name));
    Scene& scene = *scenes_.back();
    builders_.at(name)(scene);
    auto queue = std::move(awake_queue_);
    awake_queue_.clear();
    for (Component* c : queue) {
        if (c->destroyed_ || c->awoken_) continue;
        c->awoken_ = true;
        c->awake();
    }
}

void Engine::apply_scene_changes() {
    auto changes = std::move(pending_);
    pending_.clear();
    for (const Change& ch : changes) {
        if (ch.kind != Change::Unload && !has_scene(ch.name)) {
            warn("Scene ", ch.name, " does not exist; nothing was loaded");
            continue;
        }
        switch (ch.kind) {
            case Change::Single:
                pressed_ = nullptr;
                set_focused_text_field(nullptr);
                while (!scenes_.empty()) scenes_.pop_back();
                build_scene(ch.name);
                break;
            case Change::Additive:
                build_scene(ch.name);
                break;
            case Change::Unload: {
                auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s->name() == ch.name; });
                if (it == scenes_.end()) break;
                pressed_ = nullptr;
                set_focused_text_field(nullptr);
                scenes_.erase(it);
                break;
            }
        }
    }
    for (auto& s : scenes_) s->flush_destroyed();
    if (overlay_) overlay_->flush_destroyed();
}

void Engine::component_added(Component& c) {
    c.serial_ = g_next_serial++;
    live_[c.serial_] = &c;
    awake_queue_.push_back(&c);
}

void Engine::destroy_component(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    scheduler_.stop_all(&c);
    c.on_destroy();
    scheduler_.stop_all(&c);  // anything its destroy call started
    live_.erase(c.serial_);
    c.object().scene().forget_component(&c);
    // A component made during a frame waits here for its awake call; when its
    // scene goes at the end of that frame, it must not be looked at again.
    std::erase(awake_queue_, &c);
}

Component* Engine::live_component(std::uint64_t serial) const {
    auto it = live_.find(serial);
    return it == live_.end() ? nullptr : it->second;
}

// The picture fills the window's pixels at the logical screen's shape. SDL's
// logical size, set to the picture's own size (so that its scale is one),
// letterboxes it and brings pointer events into its pixels.
void Engine::fit_to_output() {
    if (!window_ || !sdl_renderer_ || !renderer2d_) return;
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(sdl_renderer_.get(), &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    if (ow == output_w_ && oh == output_h_) return;
    output_w_ = ow;
    output_h_ = oh;
    picture_ = fit_picture(width(), height(), ow, oh);
    SDL_RenderSetLogicalSize(sdl_renderer_.get(), picture_.w, picture_.h);
    renderer2d_->set_output_size(picture_.w, picture_.h);
}

Vec2 Engine::screen_to_world(Vec2 s) const {
    const float ppu = height() / (2 * camera_.half_height);
    return {(s.x - width() / 2.0f) / ppu + camera_.center.x, camera_.center.y - (s.y - height() / 2.0f) / ppu};
}

Vec2 Engine::world_to_screen(Vec2 w) const {
    const float ppu = height() / (2 * camera_.half_height);
    return {(w.x - camera_.center.x) * ppu + width() / 2.0f, (camera_.center.y - w.y) * ppu + height() / 2.0f};
}

// What is on top answers first: the overlay above every
// loaded scene; within a layer the smallest world depth, and of equal depths
// the one made later (later scenes, later objects), as they are drawn.
Object* Engine::topmost(const std::function<bool(const Object&)>& accepts) const {
    auto best_in = [&](auto&& scenes) -> Object* {
        Object* best = nullptr;
        float best_depth = 0;
        for (Scene* s : scenes)
            for (Object* o : s->objects()) {
                if (!o->active_in_hierarchy() || !accepts(*o)) continue;
                const float d = o->world_depth();
                if (!best || d <= best_depth) {
                    best = o;
                    best_depth = d;
                }
            }
        return best;
    };
    if (overlay_)
        if (Object* o = best_in(std::vector<Scene*>{overlay_.get()})) return o;
    return best_in(loaded_scenes());
}

Object* Engine::hit_test(Vec2 world) const {
    return topmost([&](const Object& o) {
        if (!o.collider) return false;
        const Vec2 c = o.world_position();
        const Vec2 ws = o.world_scale();
        const float hw = std::fabs(o.collider->x * ws.x) / 2, hh = std::fabs(o.collider->y * ws.y) / 2;
        return world.x >= c.x - hw && world.x <= c.x + hw && world.y >= c.y - hh && world.y <= c.y + hh;
    });
}

std::string Engine::why_press_misses(const Object& o) const {
    if (!o.active_in_hierarchy()) return "\"" + o.name + "\" is not shown";
    const Object* hit = hit_test(o.world_position());
    for (const Object* p = hit; p; p = p->parent())
        if (p == &o) return {};
    if (!hit) return "\"" + o.name + "\" takes no press at its centre";
    std::string where = hit->name;
    for (const Object* p = hit->parent(); p; p = p->parent()) where = p->name + "/" + where;
    return "\"" + o.name + "\" is covered by \"" + where + "\" (scene " + hit->scene().name() + ")";
}

void Engine::inject_tap(Vec2 screen) { injected_.push_back({Injected::Tap, screen, {}}); }
void Engine::inject_back() { injected_.push_back({Injected::Back, {}, {}}); }
void Engine::inject_text(const std::string& text) { injected_.push_back({Injected::Text, {}, text}); }

// Text input (a phone's keyboard) is on exactly while a field has the focus:
// it goes when the field loses it, is hidden, or its screen goes.
void Engine::set_focused_text_field(Object* o) {
    focused_ = o;
    if (o) SDL_StartTextInput();
    else SDL_StopTextInput();
#if defined(__EMSCRIPTEN__)
    follow_text_field_in_page(*this, o);
#endif
}

void Engine::poll_events() {
    for (const Injected& in : injected_) {
        switch (in.kind) {
            case Injected::Tap:
                input_.pointer_down = input_.pointer_up = true;
                input_.pointer_held = false;
                input_.pointer_screen = in.at;
                break;
            case Injected::Back:
                input_.back_down = true;
                break;
            case Injected::Text:
                input_.text += in.text;
                break;
        }
    }
    injected_.clear();
    if (!config_.headless) {
        // Pointer events come in the picture's pixels; the game hears them on the logical screen.
        const float kx = picture_.w > 0 ? static_cast<float>(width()) / picture_.w : 1.0f;
        const float ky = picture_.h > 0 ? static_cast<float>(height()) / picture_.h : 1.0f;
        auto at = [&](Sint32 x, Sint32 y) { return Vec2{static_cast<float>(x) * kx, static_cast<float>(y) * ky}; };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: quit_application(); break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        input_.pointer_down = input_.pointer_held = true;
                        input_.pointer_screen = at(e.button.x, e.button.y);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        input_.pointer_up = true;
                        input_.pointer_held = false;
                        input_.pointer_screen = at(e.button.x, e.button.y);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    input_.pointer_screen = at(e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEWHEEL: input_.wheel += static_cast<float>(e.wheel.y); break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                        input_.back_down = input_.back_held = true;
                    } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                        input_.backspace = true;
                    } else if (e.key.keysym.sym == SDLK_RETURN) {
                        input_.enter = true;
                    }
                    break;
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input_.back_held = false;
                    break;
                case SDL_TEXTINPUT: input_.text += e.text.text; break;
                case SDL_APP_DIDENTERBACKGROUND: set_hidden(true); break;
                case SDL_APP_DIDENTERFOREGROUND: set_hidden(false); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        set_hidden(true);
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                        e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                        set_hidden(false);
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_to_output();
                    if (renderer2d_ && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                        e.window.event == SDL_WINDOWEVENT_RESTORED))
                        renderer2d_->invalidate();
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    if (renderer2d_) renderer2d_->invalidate();
                    break;
                default: break;
            }
        }
    }
    input_.pointer_world = screen_to_world(input_.pointer_screen);
}

void Engine::deliver_pointer() {
    if (focused_ && !focused_->active_in_hierarchy()) set_focused_text_field(nullptr);
    if (input_.pointer_down) {
        Object* hit = hit_test(input_.pointer_world);
        pressed_ = hit;
        if (focused_ && focused_ != hit) set_focused_text_field(nullptr);
        if (hit) {
            std::vector<Component*> cs;
            for (auto& c : hit->components()) cs.push_back(c.get());
            for (Component* c : cs)
                if (!c->destroyed() && c->started() && c->enabled) c->on_pointer_down();
        }
    }
    if (input_.pointer_up) {
        Object* hit = hit_test(input_.pointer_world);
        if (hit && hit == pressed_) {
            std::vector<Component*> cs;
            for (auto& c : hit->components()) cs.push_back(c.get());
            for (Component* c : cs)
                if (!c->destroyed() && c->started() && c->enabled) c->on_click();
        }
        pressed_ = nullptr;
    }
}

void Engine::deliver_back() {
    if (back_taken_ && !input_.back_held) back_taken_ = false;
    if (input_.back_down) {
        Object* top = topmost([](const Object& o) {
            auto* b = o.get_component<BackAction>();
            return b && b->enabled;
        });
        if (top) {
            back_taken_ = true;
            top->get_component<BackAction>()->run();
        }
    }
    if (back_taken_) input_.back_down = input_.back_held = false;
}

// The per-frame passes below walk snapshots (a component added during the pass
// waits for the next frame) kept in buffers that are reused from frame to frame.
void Engine::snapshot_running_scenes(std::vector<Scene*>& out) const {
    out.clear();
    for (auto& s : scenes_) out.push_back(s.get());
    if (overlay_) out.push_back(overlay_.get());
}

void Engine::start_pending() {
    if (!awake_queue_.empty()) {
        auto queue = std::move(awake_queue_);
        awake_queue_.clear();
        for (Component* c : queue) {
            if (c->destroyed_ || c->awoken_) continue;
            c->awoken_ = true;
            c->awake();
        }
    }
    std::vector<Scene*> scenes = std::move(scene_buffer_);
    std::vector<Component*> list = std::move(component_buffer_);
    snapshot_running_scenes(scenes);
    for (Scene* s : scenes) {
        if (s->unstarted_.empty()) continue;
        list.assign(s->unstarted_.begin(), s->unstarted_.end());
        bool started = false;
        for (Component* c : list) {
            if (c->started_ || c->destroyed_ || !c->active_and_enabled()) continue;
            c->started_ = started = true;
            c->start();
        }
        if (started) std::erase_if(s->unstarted_, [](const Component* c) { return c->started_; });
    }
    scene_buffer_ = std::move(scenes);
    component_buffer_ = std::move(list);
}

void Engine::update_components() {
    std::vector<Scene*> scenes = std::move(scene_buffer_);
    std::vector<Component*> all = std::move(component_buffer_);
    snapshot_running_scenes(scenes);
    all.clear();
    for (Scene* s : scenes) all.insert(all.end(), s->updating_.begin(), s->updating_.end());
    bool learned = false;   // that a component has no update
    for (Component* c : all) {
        if (c->destroyed_ || !c->started_ || c->no_update_ || !c->active_and_enabled()) continue;
        c->update();
        learned = learned || c->no_update_;
    }
    if (learned)
        for (Scene* s : scenes) std::erase_if(s->updating_, [](const Component* c) { return c->no_update_; });
    scene_buffer_ = std::move(scenes);
    component_buffer_ = std::move(all);
}

void Engine::frame() {
    if (hidden_) {
        input_.begin_frame();
        poll_events();
        if (hidden_) return;
    }
    clock_.begin_frame();
    frame_after_clock();
}

void Engine::frame_after_clock() {
    update_after_clock();
    present();
    first_frame_done_ = true;
}

void Engine::after_first_frame(std::function<void()> work) {
    if (start_finished_) work();
    else start_work_.push_back(std::move(work));
}

void Engine::finish_start() {
    start_finished_ = true;
    for (auto& work : std::exchange(start_work_, {})) work();
}

void Engine::update_after_clock() {
    if (first_frame_done_ && !start_finished_) finish_start();
    input_.begin_frame();
    poll_events();
    start_pending();
    deliver_pointer();
    deliver_back();
    update_components();
    scheduler_.tick();
    apply_scene_changes();
    // SIGTERM or SIGINT: the run ends here, as a closed window ends it.
    if (!quit_ && stop_signal() != 0) quit_application();
}

void Engine::present() {
    if (!renderer2d_) return;
    if (!note_.empty() && clock_.now() >= note_until_) note_.clear();
    if (draw_every_frame_) draw_frame();
}

void Engine::draw_frame() {
    if (!renderer2d_) return;
    renderer2d_->draw(loaded_scenes(), camera_, clock_.seconds());
    if (overlay_) renderer2d_->draw({overlay_.get()}, camera_, clock_.seconds(), false);
    if (!note_.empty() && clock_.now() < note_until_) renderer2d_->draw_note(note_);
    renderer2d_->finish();
    if (window_ && renderer2d_->last_drew()) {
        SDL_RenderPresent(sdl_renderer_.get());
        // Once a window shows its first frame, the pictures of the other
        // screens are painted ahead, so that none of them waits for its art,
        // and the sound device is opened.
        renderer2d_->paint_ahead();
        if (config_.audio) mixer_.open();
    }
}

void Engine::run_for(double seconds) {
    const Nanos end = clock_.now() + seconds_to_nanos(seconds);
    while (clock_.now() < end && !quit_ && !hidden_) frame();
}

#ifndef __EMSCRIPTEN__   // the browser runs its frames itself (browser.cpp)
// Frames are paced at the display's rate (vsync, where the renderer has it,
// only paces frames that are presented). When a frame changed nothing on
// screen and no sequence waits for the next frame, the loop sleeps until the
// next input or the next due sequence, at most kIdleWait: an idle screen
// costs next to nothing.
void Engine::run_windowed() {
    using namespace std::chrono;
    constexpr Nanos kIdleWait = kSecond / 10;
    int rate = 60;
    if (SDL_DisplayMode mode{}; window_ && SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    const auto frame_time = duration_cast<steady_clock::duration>(duration<double>(1.0 / rate));
    auto next = steady_clock::now();
    int undrawn = 0;   // frames in a row that changed nothing on screen
    while (!quit_) {
        if (hidden_) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(kIdleWait / 1'000'000));
            frame();
            next = steady_clock::now();
            continue;
        }
        frame();
        // A look that steps more slowly than the frames leaves frames between
        // its steps undrawn: the loop waits only once two frames in a row
        // changed nothing.
        undrawn = renderer2d_ && !renderer2d_->last_drew() ? undrawn + 1 : 0;
        if (undrawn >= 2 && injected_.empty()) {
            Nanos due = 0;
            bool every_frame = false;
            const bool timed = scheduler_.next_due(&due, &every_frame);
            // Something due within the next frame is met by the next paced
            // frame below: waiting for less than a frame would spin.
            const Nanos one_frame = duration_cast<nanoseconds>(frame_time).count();
            Nanos wait = kIdleWait;
            if (timed) wait = std::clamp(due - clock_.now() - one_frame, Nanos{0}, kIdleWait);
            if (!note_.empty()) wait = std::min(wait, std::max(Nanos{0}, note_until_ - clock_.now()));
            if (!every_frame && wait > one_frame) {
                SDL_WaitEventTimeout(nullptr, static_cast<int>(wait / 1'000'000));
                next = steady_clock::now();
                continue;
            }
        }
        next += frame_time;
        const auto now = steady_clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
    }
}
#endif

void Engine::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (Scene* s : running_scenes())
        for (Component* c : s->components())
            if (!c->destroyed_) c->on_application_pause(paused);
}

void Engine::set_hidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) clock_.pause();
    else clock_.resume();
    if (!hidden && renderer2d_) renderer2d_->invalidate();
    set_paused(hidden);
}

void Engine::quit_application() {
    for (Scene* s : running_scenes())
        for (Component* c : s->components())
            if (!c->destroyed_) c->on_application_quit();
    quit_ = true;
}

void Engine::show_note(const std::string& text, double seconds) {
    note_ = text;
    note_until_ = clock_.now() + seconds_to_nanos(seconds);
}

bool Engine::screenshot(const std::string& path, std::string* error) {
    if (!renderer2d_) {
        if (error) *error = "nothing is drawn in this run";
        return false;
    }
    draw_frame();
    return renderer2d_->save_png(path, error);
}

void Engine::paint_soon(const std::vector<std::string>& names) {
    if (renderer2d_) renderer2d_->paint_soon(names);
}

void Engine::add_image_painter(std::string name, ImagePainters::Paint paint) {
    if (renderer2d_) renderer2d_->add_image_painter(std::move(name), std::move(paint));
}

// The layer cache pays off over a run of drawn frames: a headless run keeps it
// only while it draws every frame (it would hold a screen-sized picture).
void Engine::set_draw_every_frame(bool on) {
    draw_every_frame_ = on;
    if (!config_.headless || !renderer2d_) return;
    Renderer2D::Options options = renderer2d_->options();
    options.layer_cache = on;
    renderer2d_->set_options(options);
}

void Engine::add_image(const std::string& name, SDL_Surface* surface) {
    SurfacePtr owned{surface};   // freed here where nothing is drawn
    if (renderer2d_) renderer2d_->add_image(name, owned.release());
}

nlohmann::json Engine::dump() const {
    using nlohmann::json;
    json out;
    out["scenes"] = json::array();
    for (auto& s : scenes_) out["scenes"].push_back(s->name());
    out["time"] = clock_.seconds();
    json objects = json::array();
    json components = json::object();
    for (Scene* s : running_scenes()) {
        for (Object* o : s->objects()) {
            json j;
            j["name"] = o->name;
            j["path"] = o->path();
            j["active"] = o->active_in_hierarchy();
            const Vec2 p = o->world_position();
            j["position"] = {p.x, p.y};
            j["depth"] = o->depth;
            j["rotation"] = o->rotation;
            j["scale"] = {o->scale.x, o->scale.y};
            if (auto* sp = std::get_if<SpriteRenderer>(&o->renderer)) j["sprite"] = sp->image;
            if (auto* t = std::get_if<TextRenderer>(&o->renderer)) j["text"] = t->text;
            if (auto* f = std::get_if<FillBar>(&o->renderer)) j["fill"] = f->fill;
            if (renderer2d_) {
                ScreenRect r = renderer2d_->screen_rect(camera_, *o);
                j["screen_rect"] = {r.x, r.y, r.w, r.h};
            }
            if (Animator* a = o->find_animator()) {
                json flags = json::object();
                for (auto& [k, v] : a->bools()) flags[k] = v;
                j["animator"] = flags;
            }
            objects.push_back(std::move(j));
            for (auto& c : o->components()) {
                if (c->destroyed()) continue;
                json fields = json::object();
                c->dump(fields);
                if (fields.empty()) continue;
                const std::string type = c->type_name();
                if (!components.contains(type)) components[type] = fields;
                else {
                    if (!components[type].is_array()) components[type] = json::array({components[type]});
                    components[type].push_back(fields);
                }
            }
        }
    }
    out["objects"] = std::move(objects);
    out["components"] = std::move(components);
    json statics = json::object();
    for (auto& [type, fn] : static_dumps_) statics[type] = fn();
    out["statics"] = std::move(statics);
    json prefs = json::object();
    for (const auto& e : prefs_->entries()) {
        if (e.int_value) prefs[e.key] = *e.int_value;
        else if (e.text_value) prefs[e.key] = *e.text_value;
    }
    out["prefs"] = std::move(prefs);
    for (auto& ext : dump_extensions_) ext(out);
    return out;
}

}  // namespace engine

// The frame loop in a browser. The page calls one frame per display refresh
// (emscripten_set_main_loop); the browser's own thread must never block for
// long, so there is no idle wait here: a page that is not shown gets no
// refreshes at all. A hidden page pauses the game at once, from the page's
// visibility event (the frames have stopped by then, so the pause cannot wait
// for the next one), and resumes it when the page is shown again: the engine's
// hidden state, as for a minimised window or an app in the background.
//
// Between a frame's updates and its drawing, the page's store is asked to put
// what the frame wrote to the data folder into IndexedDB (Module.appStore, in
// the page's pre-js): the transaction is under way before the frame that shows
// a result is drawn.
//
// The page (Module.appPage, page.js) calls in between frames, on the browser's
// thread, as the game's frames do: its text box's text for the focused field,
// and the browser's back button as the game's back key.
#include "engine/browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/renderer2d.h"
#include "engine/ui.h"

namespace engine {

namespace {

Engine* page_engine = nullptr;   // the one the page's calls go to
std::string page_answer;         // what the last of them gave back, for the page to read

// The fonts asked of the page: true once settled (come, or failed to).
std::mutex fonts_mutex;
std::map<std::string, bool> fonts_asked;
std::atomic<int> fonts_waited{0}, fonts_come{0};

void browser_frame(void* arg) {
    auto* engine = static_cast<Engine*>(arg);
    if (engine->quit_requested()) {
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.appStore) Module.appStore.flush(); if (Module.appQuit) Module.appQuit(); });
        return;
    }
    if (engine->hidden()) {   // only gathers events, as a hidden window's frame does
        engine->frame();
        return;
    }
    engine->clock().begin_frame();
    engine->update_after_clock();
    EM_ASM({ if (Module.appStore) Module.appStore.flush(); });
    engine->present();
    // A timed change (a bar filling in steps) waits for the next step of the
    // slow pulses on screen, so that it is drawn in their frame, not in one
    // of its own: a waiting match draws only the pulses' frames.
    if (engine->renderer()) engine->scheduler().set_step_rate(engine->renderer()->look_step_rate());
    // The frames run and those that drew (the others present nothing), for the page and its figures.
    EM_ASM({ var f = Module.appFrames || (Module.appFrames = { run: 0, drawn: 0 }); f.run++; if ($0) f.drawn++; },
           engine->renderer() && engine->renderer()->last_drew());
    EM_ASM({
        if (!Module.appFirstFrameMs) {
            Module.appFirstFrameMs = performance.now();   // since the page was asked for
            if (Module.appFirstFrame) Module.appFirstFrame();
        }
    });
}

// A page's sound starts suspended until the first gesture on it. SDL
// resumes it on the first touchstart, mousedown or keydown, once; but a
// touchstart does not count as a gesture, so on a phone the first tap left the
// sound off. The page's sound is resumed here on each event that does count
// (a touch lifted, a pointer released, a click, a mouse button, a key) until
// it runs.
void resume_sound_on_gestures() {
    EM_ASM({
        var events = 'touchend pointerup click mousedown keydown'.split(' ');
        var resume = function() {
            var sound = Module['SDL2'] && Module['SDL2'].audioContext;
            if (!sound) return;
            if (sound.state === 'running') {
                events.forEach(function(e) { document.removeEventListener(e, resume, true); });
                return;
            }
            sound.resume();
        };
        events.forEach(function(e) { document.addEventListener(e, resume, true); });
    });
}

EM_BOOL visibility_changed(int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
    static_cast<Engine*>(arg)->set_hidden(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

void follow_text_field_in_page(const Engine& engine, const Object* field) {
    const auto* input = field ? field->get_component<TextInput>() : nullptr;
    if (!input) {
        EM_ASM({ if (Module.appPage) Module.appPage.hideTextBox(); });
        return;
    }
    // Its corners on the logical screen, which the page fits into the canvas as the picture is.
    const Vec2 at = field->world_position(), half = field->world_size() * 0.5f;
    const Vec2 a = engine.world_to_screen(at - half), b = engine.world_to_screen(at + half);
    EM_ASM({ if (Module.appPage) Module.appPage.showTextBox($0, $1, $2, $3, $4, $5, UTF8ToString($6)); },
           std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y), engine.width(),
           engine.height(), input->text().c_str());
}

// SDL makes its WebGL context through the canvas's getContext with no way to
// name its attributes: the canvas's own getContext adds the one asked for.
void keep_page_drawing_buffer() {
    EM_ASM({
        var canvas = Module['canvas'];
        if (!canvas || canvas.appKeepsDrawing) return;
        var make = canvas.getContext.bind(canvas);
        canvas.getContext = function(kind, attributes) {
            if (kind === 'webgl' || kind === 'webgl2' || kind === 'experimental-webgl')
                attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
            return make(kind, attributes);
        };
        canvas.appKeepsDrawing = true;
    });
}

bool fetch_font_in_page(const char* file) {
    {
        std::lock_guard lock(fonts_mutex);
        const auto [at, first] = fonts_asked.try_emplace(file, false);
        if (!first) return !at->second;
        ++fonts_waited;
    }
    // On the browser's thread, without waiting for it: the asking thread may
    // be one the browser's thread is waiting for. The page calls
    // page_font_arrived once the file is in the font folder, or could not be fetched.
    MAIN_THREAD_ASYNC_EM_ASM({
        var file = UTF8ToString($0);
        if (Module.appFonts) Module.appFonts.fetch(file);
        else Module.ccall('page_font_arrived', null, ['string', 'number'], [file, 0]);
    }, file);
    return true;
}

int fonts_on_the_way() { return fonts_waited.load(std::memory_order_acquire); }
int fonts_arrived() { return fonts_come.load(std::memory_order_acquire); }

void Engine::run_windowed() {
    page_engine = this;
    emscripten_set_visibilitychange_callback(this, EM_FALSE, visibility_changed);
    resume_sound_on_gestures();
    // Never returns: the browser calls the frames from here on. The callers'
    // stack is given up (what the frames use must live on the heap).
    emscripten_set_main_loop_arg(browser_frame, this, 0, EM_TRUE);
}

}  // namespace engine

extern "C" {
// The page's text box holds `text`: it becomes the focused field's text (cut
// to the field's length), which comes back.
EMSCRIPTEN_KEEPALIVE const char* page_text_box_input(const char* text) {
    using namespace engine;
    page_answer.clear();
    if (Object* field = page_engine ? page_engine->focused_text_field() : nullptr)
        if (auto* input = field->get_component<TextInput>()) {
            input->set_text(text ? text : "");
            page_answer = input->text();
        }
    return page_answer.c_str();
}
// The text box was left (Enter, or the page lost the focus): so is the field.
EMSCRIPTEN_KEEPALIVE void page_text_box_done() {
    if (engine::page_engine && engine::page_engine->focused_text_field()) engine::page_engine->set_focused_text_field(nullptr);
}
// The font `file` asked for by fetch_font_in_page is in the font folder
// (`ok`), or could not be fetched. Texts drawn without it are drawn again.
EMSCRIPTEN_KEEPALIVE void page_font_arrived(const char* file, int ok) {
    using namespace engine;
    {
        std::lock_guard lock(fonts_mutex);
        auto at = fonts_asked.find(file ? file : "");
        if (at == fonts_asked.end() || at->second) return;
        at->second = true;
        --fonts_waited;
    }
    if (!ok) warn("The font ", file, " could not be fetched: its texts are drawn without it");
    ++fonts_come;
    if (page_engine && page_engine->renderer()) page_engine->renderer()->forget_texts();
}
// The browser's back button: the game's back key in the next frame.
EMSCRIPTEN_KEEPALIVE void page_back_key() {
    if (engine::page_engine) engine::page_engine->inject_back();
}
}

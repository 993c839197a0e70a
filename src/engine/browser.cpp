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
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/engine.h"

namespace engine {

namespace {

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

void Engine::run_windowed() {
    emscripten_set_visibilitychange_callback(this, EM_FALSE, visibility_changed);
    resume_sound_on_gestures();
    // Never returns: the browser calls the frames from here on. The callers'
    // stack is given up (what the frames use must live on the heap).
    emscripten_set_main_loop_arg(browser_frame, this, 0, EM_TRUE);
}

}  // namespace engine

#pragma once
// The input of one frame: what the pointer (mouse or touch) and the keys did
// since the previous frame. Screen positions are in the logical pixels of the
// engine's configuration; world positions are through the camera.
#include <string>

#include "engine/math.h"

namespace engine {

struct Input {
    bool pointer_down = false;     // went down this frame
    bool pointer_up = false;       // went up this frame
    bool pointer_held = false;
    Vec2 pointer_screen;
    Vec2 pointer_world;
    float wheel = 0;               // scroll this frame, positive = content moves up
    bool back_down = false;        // back key went down this frame (Escape, a phone's back key)
    bool back_held = false;
    std::string text;              // text typed this frame (UTF-8)
    bool backspace = false;
    bool enter = false;

    void begin_frame() {
        pointer_down = pointer_up = back_down = backspace = enter = false;
        wheel = 0;
        text.clear();
    }
};

}  // namespace engine

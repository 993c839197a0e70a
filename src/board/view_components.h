#pragma once
// Two small view components of the match scenes.
#include "engine/engine.h"

namespace board {

// Fits the camera so that the board picture exactly fills the screen's width.
class camera_res : public engine::Component {
public:
    explicit camera_res(engine::Object* sp) : sp(sp) {}
    const char* type_name() const override { return "camera_res"; }
    void start() override;
    engine::Object* sp;   // the board picture
};

// Sets its object's local scale to 10 when its scene starts.
class scale_change : public engine::Component {
public:
    const char* type_name() const override { return "scale_change"; }
    void start() override { object().scale = {10, 10}; }
};

}  // namespace board

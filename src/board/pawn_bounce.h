#pragma once
// A pawn's bounce: its animator's "pawn_anim", on while it may walk the roll
// shown. The animator is told only when the bounce changes, and once at first.
#include "engine/animator.h"

namespace board {

class Bounce {
public:
    bool on() const { return on_; }
    bool would_change(bool on) const { return !told_ || on != on_; }
    void set(engine::Animator& animator, bool on) {
        on_ = on;
        told_ = true;
        animator.set_bool("pawn_anim", on);
    }

private:
    bool on_ = false;
    bool told_ = false;   // the animator has been told at least once
};

}  // namespace board

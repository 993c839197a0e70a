/*
 * Turns the board picture's world width into the camera's half height at start.
 */
#include "board/view_components.h"
#include "screen/game_screen.h"

namespace board {

void camera_res::start() {
    if (!sp) return;
    const float w = sp->world_size().x;
    // Half the width times the screen's height-to-width ratio: width 8 on a screen twice as high
    // as wide gives 8.
    engine().camera().half_height = w * kScreenHeight / (2.0f * kScreenWidth);
}

}  // namespace board

#include "board/view_components.h"

namespace board {

void camera_res::start() {
    if (!sp) return;
    const float w = sp->world_size().x;
    engine().camera().half_height = w * engine::Engine::kHeight / (2.0f * engine::Engine::kWidth);
}

}  // namespace board

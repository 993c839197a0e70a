#pragma once
// The shapes that tell the seats' colours apart.
#include "engine/shapes.h"

namespace art {

using namespace engine::raster;

// 0 circle, 1 triangle, 2 square, 3 diamond, each about `size` across.
Path seat_shape(int shape, Pt c, float size);

}  // namespace art

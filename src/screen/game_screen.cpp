/*
 * Carries the screen constants into the engine's configuration; fields not set here keep their
 * defaults.
 */
#include "screen/game_screen.h"

engine::EngineConfig game_engine_config() {
    engine::EngineConfig c;
    c.title = "Ludo";
    c.logical_width = kScreenWidth;
    c.logical_height = kScreenHeight;
    c.pixels_per_unit = kPixelsPerUnit;
    return c;
}

#pragma once
// The game as the tests and the benchmarks run it: headless, silent and
// seeded over a data folder of their own, on the virtual clock unless asked
// otherwise, drawing only when asked.
#include <cstdint>
#include <string>

#include "app/game.h"

#ifndef LUDO_ASSET_DIR
#define LUDO_ASSET_DIR "assets"
#endif

inline GameOptions headless_game_options(const std::string& data_dir, std::uint64_t seed, bool draw = false,
                                         bool dev = true, bool virtual_clock = true) {
    GameOptions o;
    o.engine.headless = true;
    o.engine.virtual_clock = virtual_clock;
    o.engine.draw = draw;
    o.engine.audio = false;
    o.engine.data_dir = data_dir;
    o.engine.asset_dir = LUDO_ASSET_DIR;   // the faces: texts are drawn as a player sees them
    o.dev = dev;
    o.seed = seed;
    o.seeded = true;
    return o;
}

#pragma once
// The game's screen: a portrait 1080 x 1920 picture measured in world units of
// 225 pixels (the board, 15 squares of 0.32 units, fills the width exactly).
// The engine is told these through its configuration; the game's code sizes
// things in pixels of this screen with px().
#include "engine/engine.h"

constexpr int kScreenWidth = 1080, kScreenHeight = 1920;
constexpr float kPixelsPerUnit = 225.0f;
constexpr float px(float pixels) { return pixels / kPixelsPerUnit; }

// The engine configuration of the game's window: its title, logical screen and world units.
engine::EngineConfig game_engine_config();

#pragma once
#include "engine/engine.h"
#include "menus/menu_services.h"

// Lays out the scene "game_config" for the mode in Game_Config::level and
// fills the screen's fields.
void build_game_config_scene(engine::Scene& scene, const MenuServices& services);

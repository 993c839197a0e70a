#pragma once
#include "engine/engine.h"
#include "menus/menu_services.h"

// Lays out the scene "Home" and fills its controller's fields.
void build_home_scene(engine::Scene& scene, const MenuServices& services);

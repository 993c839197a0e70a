#pragma once
#include "engine/engine.h"
#include "menus/menu_services.h"

// The two overlays loaded on top of the home screen: "CommonMenu" (settings)
// and "Help". Each is a card over a veil that takes every tap, so the home
// screen underneath stays as it was.
void build_common_menu_scene(engine::Scene& scene, const MenuServices& services);
void build_help_scene(engine::Scene& scene, const MenuServices& services);

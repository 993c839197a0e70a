#pragma once
#include "engine/scene.h"

// Lays out the scene "History" (the statistics screen) and fills the fields
// of its History_For_User.
void build_history_scene(engine::Scene& scene);

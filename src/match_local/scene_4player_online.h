#pragma once
#include <vector>

#include "engine/engine.h"
#include "match_local/local_match.h"

// Lays out the scene "4Player_Online" (the local match) and fills its controller's fields.
void build_4player_online_scene(engine::Scene& scene, const LocalMatchServices& services,
                                const std::vector<int>& sound_sources);

#pragma once
#include <vector>

#include "engine/engine.h"
#include "match_ai/computer_match.h"

// Lays out the scene "2Player_AI" and fills its controller's fields.
void build_computer_match_scene(engine::Scene& scene, const MatchServices& services, const std::vector<int>& sound_sources);

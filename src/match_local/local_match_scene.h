#pragma once
#include <vector>

#include "engine/engine.h"
#include "match_local/local_match.h"

// Lays out the scene "4Player_Online" (the local match) and fills its controller's fields.
// `saved`: the match is kept at its quiet points (an online match is the server's to keep).
void build_local_match_scene(engine::Scene& scene, const LocalMatchServices& services,
                                const std::vector<int>& sound_sources, bool saved = true);

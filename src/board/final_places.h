#pragma once
// The places of every seat at the end of a match, as the game-over panels of
// both matches list them (rules/final_places.h ranks them).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "rules/final_places.h"

namespace board {

// The places themselves are the rules library's.
using rules::final_places;
using rules::FinalPlace;

// Four rows on a game-over card: each a medal with the place, and the seat's name.
struct PlacesList {
    std::array<engine::Object*, 4> row{}, medal{}, medal_text{}, name{}, you{};
    float top_px = 0;
};
// The rows from `top_px` (the first row's centre, below the card's centre) down.
PlacesList build_places_list(engine::Scene& s, engine::Object* card, float top_px);
// Fills the rows, one a seat, centred in the room of four, and hides the rest; `name_of` gives a seat's
// name as its panel shows it; the row of `person` (0: none) says "You".
void show_places(const PlacesList& list, const std::vector<FinalPlace>& places,
                 const std::function<std::string(int player_id)>& name_of, int person = 0);

}  // namespace board

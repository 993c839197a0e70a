#pragma once
// The places of every seat at the end of a match: the seats that finished by
// their place, then those still playing when the match ended, the furthest
// along first (a tie goes to the seat that comes first in turn order), in the
// places that follow.
#include <array>
#include <vector>

namespace rules {

struct FinalPlace {
    int player_id = 0;
    int place = 0;
};

// `win` and `progress` by player id - 1 (the finishing place, -1 while
// playing; the cells walked by the seat's four pawns); `turn_order` the seats
// that took part, in turn order.
std::vector<FinalPlace> final_places(const std::array<int, 4>& win, const std::array<int, 4>& progress,
                                     const std::vector<int>& turn_order);

}  // namespace rules

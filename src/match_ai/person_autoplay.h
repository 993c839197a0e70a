#pragma once
// The person's seat of the match against the computer played without a
// person, as simulate and the benches play it: its dice are tapped as soon as
// it may roll, and once its roll is shown and the choice is the player's, the
// pawn `choose` picks among those that can move is tapped (the first of them
// when there is no `choose`).
#include <functional>
#include <vector>

#include "match_ai/computer_match.h"

// One of `movable` (pawn indices 0..3 of the person's seat, never empty),
// for the roll `face`.
using ChoosePawn = std::function<int(const std::vector<int>& movable, int face)>;

// Does the seat's next step, when it has one now; call it before each frame.
// True when it tapped the dice: the next frame sees the tap.
bool play_person_seat(ComputerMatch& gm, const ChoosePawn& choose = {});

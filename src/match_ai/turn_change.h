#pragma once
// Hands the turn of the match against the computer from one seat to the next
// seat that still plays; always acts on the running controller.
class Turn_Change {
public:
    void change_turn(int current_player, int next_player);
};

#pragma once
// Hands the turn of the local match from one seat to the next seat that still
// plays; always acts on the running local controller.
class Turn_Change2 {
public:
    void change_turn(int current_player, int next_player);
};

#pragma once
// The seating both match controllers share: who takes part, and the seats laid
// out with the configured player at board position 0. Written once over the
// controller type; the controllers keep their own names for it.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "board/board_layout.h"
#include "engine/object.h"

namespace board {

// With two players the configured id and the seat opposite; with three or four,
// that many ids counted from the configured one in rising order, 1 after 4.
inline std::vector<int> joining_players(int my_player_id, int number_of_player) {
    if (number_of_player == 2) return {my_player_id, (my_player_id + 1) % 4 + 1};
    std::vector<int> ids;
    for (int k = 0; k < number_of_player; ++k) ids.push_back((my_player_id - 1 + k) % 4 + 1);
    return ids;
}

// Board position j holds player id ((my_player_id - 1 + j) mod 4) + 1; absent
// seats are hidden with `win` 0. `joined(id, took_part)` hears every id 1..4.
template <typename Controller>
void seat_players(Controller& gm, int my_player_id, const std::function<void(int, bool)>& joined = {}) {
    gm.index_controller.clear();
    for (int j = 0; j < 4; ++j) {
        const int i = (my_player_id - 1 + j) % 4;
        const int s = i + 1;
        for (int k = 0; k < 4; ++k) {
            auto* p = gm.parentPlayer[j][k];
            if (!p) continue;
            if (!p->object().children().empty()) p->object().children().front()->set_sprite(gm.pawn_Sprite_Array[i]);
            p->player_type = s;
            gm.parentPlayer2[i][k] = p;
            p->my_initial_index = kInitialIndex[j];
            p->my_current_position = kInitialIndex[j];
        }
        if (engine::Object* panel = gm.objects.user_profile[j]) {
            panel->set_sprite(gm.container_back[i]);
            if (i != j && i + j != 3) panel->scale.x = -std::abs(panel->scale.x);
        }
        if (gm.objects.container[i] && gm.objects.container_position[j])
            gm.objects.container[i]->set_world_position(gm.objects.container_position[j]->world_position());
        gm.index_controller.push_back(s);
    }
    for (int s = 1; s <= 4; ++s) {
        const bool took_part = std::find(gm.total_join.begin(), gm.total_join.end(), s) != gm.total_join.end();
        if (joined) joined(s, took_part);
        if (took_part) continue;
        gm.win[s - 1] = 0;
        const int j = gm.board_position_of(s);
        engine::hide(gm.objects.player_pieces[j]);
        engine::hide(gm.objects.profile_image[j]);
        engine::hide(gm.objects.user_profile[j]);
        engine::hide(gm.objects.container[s - 1]);
    }
}

}  // namespace board

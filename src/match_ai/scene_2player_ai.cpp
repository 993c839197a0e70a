#include "match_ai/scene_2player_ai.h"

#include "board/array_layout.h"
#include "board/match_board.h"
#include "menus/screen_kit.h"

using engine::Object;

namespace {

template <typename Colour>
Colour& add_pawn(Object& o, int my_id) {
    Colour& p = o.add_component<Colour>();
    p.my_id = my_id;
    return p;
}

}  // namespace

void build_2player_ai_scene(engine::Scene& s, const MatchServices& services, const std::vector<int>& sound_sources) {
    board::MatchBoard m = board::build_match_board(s);

    // Cells and the path holder.
    auto& holder = m.path_holder->add_component<Parent_Path_Object_2Player_AI>();
    for (Object* c : m.common_cells) holder.common_path_points.push_back(&c->add_component<PathPoint_2Player_AI>());
    std::vector<PathPoint_2Player_AI*>* columns[4] = {&holder.red_path_points, &holder.green_path_points,
                                                      &holder.yellow_path_points, &holder.blue_path_points};
    for (int p = 0; p < 4; ++p)
        for (Object* c : m.home_cells[p]) columns[p]->push_back(&c->add_component<PathPoint_2Player_AI>());

    // Pawns: the colour class of a pawn object is the scene's (by row); its seat is the set-up's.
    auto& layout = m.pieces->add_component<board::ArrayLayout<ParentPlayerPieces_For_2Player_AI>>();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Object& o = *m.pawns[r][c];
            ParentPlayerPieces_For_2Player_AI* p = nullptr;
            switch (r) {
                case 0: p = &add_pawn<RedPlayerPieces_For_2Player_AI>(o, c); break;
                case 1: p = &add_pawn<GreenPlayerPieces_For_2Player_AI>(o, c); break;
                case 2: p = &add_pawn<YellowPlayerPieces_For_2Player_AI>(o, c); break;
                default: p = &add_pawn<BluePlayerPieces_For_2Player_AI>(o, c); break;
            }
            layout.parentPlayerPieces[r].parentPlayerPiece[c] = p;
        }
    }

    s.create("sfx").add_component<SFXManager>(sound_sources);

    // The exit confirmation.
    Object& exit_panel = kit::modal(s, "exit_panel", kit::size(860, 560));
    Object* card = exit_panel.find_child("card");
    Object& message = kit::label(s, "exit_message", card, "Are You Sure To Exit ?", kit::off(0, -90), 44, kit::color::ink,
                                 true, 760);
    exit_panel.active = false;

    Object& controller = s.create("GameManager");
    auto& gm = controller.add_component<GameManager_For_2Player_AI>(services);
    kit::button(s, "exit2", card, "Yes", kit::off(-200, 160), kit::size(340, 130), [&gm] { gm.exit2(); });
    kit::button(s, "no", card, "No", kit::off(200, 160), kit::size(340, 130), [&gm] { gm.no(); }, kit::Style::Secondary);

    gm.container = m.container;
    gm.container_position = m.container_position;
    gm.disable = m.disable;
    gm.dice = m.dice;
    gm.user_profile = m.user_profile;
    gm.profile_pic = m.profile_pic;
    gm.user_names = m.user_names;
    gm.profile_image = m.profile_image;
    gm.player_pieces = m.player_pieces;
    gm.progress_bar = m.progress_bar;
    gm.turn_indicator = m.turn_indicator;
    gm.board = m.board;
    gm.pieces = m.pieces;
    gm.bet_amount_text = m.stake_text;
    gm.exit_panel = &exit_panel;
    gm.exit_message = &message;
    gm.home_anim = m.home_anim;
}

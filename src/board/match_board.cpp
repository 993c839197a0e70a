#include "board/match_board.h"

#include <array>
#include <cmath>
#include <string>

#include "board/board_layout.h"
#include "board/view_components.h"
#include "screen/screen_kit.h"

namespace board {

using engine::Object;
using engine::Vec2;

using engine::rgb;

// Pixel y grows downwards, so 1625 is below the board. A value outside 0 to 3 also gets the
// default, the top left panel, so the looks below test for -1 before they call this.
Vec2 panel_centre_px(int p) {
    // Two panels below the board (positions 0 and 1), two above (3 and 2).
    switch (p) {
        case 0: return {270, 1625};
        case 1: return {810, 1625};
        case 2: return {810, 295};
        default: return {270, 295};
    }
}

namespace {

// The glow of a movable pawn and the turn indicator's pulse are slow (about
// a second a beat): at 30 steps a second they look as they do at 60.
constexpr double kPulseRate = 30;

// The look sits on the picture but reads the flags of the pawn through a captured pointer, so the
// pawn must live as long as the look. Flags combine: idle2 with pawn_anim scales by 0.75 and then
// by up to 1.1, at most 0.825.
void install_pawn_look(Object& pawn, Object& picture) {
    const engine::Animator* pawn_anim = &pawn.animator();
    picture.animator().set_look([pawn_anim](const engine::Animator&, double t, engine::Visual& v) {
        if (pawn_anim->get_bool("idle2")) v.scale *= 0.75f;
        if (pawn_anim->get_bool("move")) v.offset.y += 0.05f;
        if (pawn_anim->get_bool("pawn_anim")) {
            // Shifts the sine from -1..1 to 0..1, so the scale swings from 1.0 to 1.1 and the
            // glow's alpha from 0.55 to 1.0.
            const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(t * 7.0));
            v.scale *= 1.0f + 0.1f * pulse;
            v.underlay = "pawn_glow";
            v.underlay_scale = 1.6f;
            v.underlay_alpha = 0.55f + 0.45f * pulse;
        }
    }, kPulseRate);
}

void install_dice_look(Object& dice) {
    dice.animator().set_look([](const engine::Animator& a, double t, engine::Visual& v) {
        if (!a.get_bool("animate")) return;
        v.rotation = static_cast<float>(std::fmod(t * 720.0, 360.0));
        // Steps through 14 faces a second, in order from 1 to 6: at t = 0.5 it is 7 % 6 + 1, so
        // dice_2. The roll's result is not decided here.
        v.sprite = "dice_" + std::to_string(static_cast<int>(t * 14.0) % 6 + 1);
        v.scale = 1.0f + 0.15f * static_cast<float>(std::fabs(std::sin(t * 9.0)));
    });
}

void install_turn_indicator_look(Object& indicator) {
    indicator.animator().set_look([](const engine::Animator& a, double t, engine::Visual& v) {
        int p = -1;
        for (int k = 0; k < 4; ++k)
            if (a.get_bool(std::to_string(k + 1))) p = k;
        if (p < 0) { v.hidden = true; return; }
        const Vec2 c = panel_centre_px(p);
        v.offset = kit::at(c.x, c.y);
        v.alpha = 0.65f + 0.35f * static_cast<float>(std::sin(t * 5.0));
    }, kPulseRate);
}

// The seat on turn, as the turn indicator and the panels show it: the board
// position whose flag is raised, and the colour of that position's panel
// (0 red, 1 green, 2 yellow, 3 blue); -1 when no seat is shown on turn.
int seat_on_turn(const engine::Animator& indicator, const std::array<Object*, 4>& panels, int* board_position) {
    // The index in this list is the seat returned, so its order must match the shapes in
    // add_turn_shape_badge. The colour comes from the panel's current image: flag "3" up and
    // panel_back_blue on panel 2 give position 2 and seat 3.
    static const char* backs[4] = {"panel_back_red", "panel_back_green", "panel_back_yellow", "panel_back_blue"};
    for (int k = 0; k < 4; ++k) {
        if (!indicator.get_bool(std::to_string(k + 1)) || !panels[k]) continue;
        auto* sprite = panels[k]->sprite();
        for (int seat = 0; sprite && seat < 4; ++seat)
            if (sprite->image == backs[seat]) {
                *board_position = k;
                return seat;
            }
    }
    return -1;
}

// The shape of the seat on turn (circle red, triangle green, square yellow,
// diamond blue) in a round badge on the top edge of its panel, so the turn
// reads without its colour too. Each shape is a child of the badge, shown
// while its seat is on turn.
void add_turn_shape_badge(engine::Scene& s, Object& indicator, const std::array<Object*, 4>& panels) {
    Object& badge = s.create("turn_shape", &indicator);
    badge.renderer = engine::BoxRenderer{kit::size(76, 76), rgb(0x0E1640, 235), px(38)};
    // The parent indicator is at -0.5, so the two add up to -1.6; the covers come to -1.2 - 0.3 =
    // -1.5.
    badge.depth = -1.1f;   // in front of the panels, the pictures on them and their covers
    const engine::Animator* flags = &indicator.animator();
    // The panel pointers are copied into the look, so the panels must exist before this runs;
    // their images are read afresh on each call and may change later.
    badge.animator().set_look([flags, panels](const engine::Animator&, double, engine::Visual& v) {
        int p = -1;
        if (seat_on_turn(*flags, panels, &p) < 0) { v.hidden = true; return; }
        const Vec2 c = panel_centre_px(p);
        v.offset = kit::at(c.x, c.y - 88);
    });
    auto shape = [&](const char* name, engine::Renderer look, float rotation) -> Object& {
        Object& o = s.create(name, &badge);
        o.renderer = std::move(look);
        o.rotation = rotation;
        o.depth = -0.01f;
        return o;
    };
    Object* shapes[4] = {
        &shape("turn_shape_circle", engine::BoxRenderer{kit::size(44, 44), rgb(0xFFFFFF), px(22)}, 0),
        &shape("turn_shape_triangle", engine::SpriteRenderer{"icon_play", kit::size(74, 74), rgb(0xFFFFFF)}, 90),
        &shape("turn_shape_square", engine::BoxRenderer{kit::size(40, 40), rgb(0xFFFFFF), px(5)}, 0),
        &shape("turn_shape_diamond", engine::BoxRenderer{kit::size(36, 36), rgb(0xFFFFFF), px(4)}, 45),
    };
    for (int seat = 0; seat < 4; ++seat) {
        // Each shape tests the turn and sets its place itself, with the same offset as the badge;
        // change both together or the shape slips off its badge.
        shapes[seat]->animator().set_look([flags, panels, seat](const engine::Animator&, double, engine::Visual& v) {
            int p = -1;
            const int on_turn = seat_on_turn(*flags, panels, &p);
            if (on_turn != seat) { v.hidden = true; return; }
            const Vec2 c = panel_centre_px(p);
            v.offset = kit::at(c.x, c.y - 88);
        });
    }
}

void install_home_burst_look(Object& burst) {
    burst.animator().set_look([](const engine::Animator& a, double t, engine::Visual& v) {
        // A negative time means that the trigger has not fired. Halfway through the 0.9 seconds,
        // at age 0.45, the burst has scale 1.59, alpha 0.5 and a turn of 40.5 degrees.
        const double fired = a.trigger_time("home");
        const double age = t - fired;
        if (fired < 0 || age > 0.9) { v.hidden = true; return; }
        v.scale = static_cast<float>(0.6 + age * 2.2);
        v.alpha = static_cast<float>(1.0 - age / 0.9);
        v.rotation = static_cast<float>(age * 90);
    });
}

}  // namespace

MatchBoard build_match_board(engine::Scene& s) {
    MatchBoard m;
    kit::background(s);

    // The board picture; camera_res fits the camera to it.
    m.board = &kit::sprite(s, "board", nullptr, "board", {0, 0}, {kBoardSize, kBoardSize});
    m.board->depth = kBoardDepth;
    m.board->add_component<camera_res>(m.board);

    // Cells: points in the scene; pawns stand on them.
    m.path_holder = &s.create("path");
    for (int i = 0; i < kCommonCells; ++i) {
        Object& c = s.create("cell_" + std::to_string(i), m.path_holder);
        c.position = square_centre(common_path_squares()[i]);
        c.depth = kCellDepth;
        m.common_cells.push_back(&c);
    }
    static const char* column_names[4] = {"red", "green", "yellow", "blue"};
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < kHomeColumnCells; ++i) {
            Object& c = s.create(std::string(column_names[p]) + "_cell_" + std::to_string(i), m.path_holder);
            c.position = square_centre(home_column_squares(p)[i]);
            c.depth = kCellDepth;
            m.home_cells[p].push_back(&c);
        }
    }

    // Pawns on their base spots, grouped by board position.
    m.pieces = &s.create("pieces");
    for (int r = 0; r < 4; ++r) {
        Object& group = s.create("player_pieces_" + std::to_string(r), m.pieces);
        m.player_pieces[r] = &group;
        for (int c = 0; c < 4; ++c) {
            Object& pawn = s.create("pawn_r" + std::to_string(r) + "_c" + std::to_string(c), &group);
            pawn.position = edge_point(base_spots(r)[c]);
            pawn.depth = kCellDepth;
            pawn.collider = Vec2{0.30f, 0.34f};
            Object& picture = kit::sprite(s, "colour", &pawn, "pawn_red", {0, 0.03f}, {0.30f, 0.30f});
            install_pawn_look(pawn, picture);
            m.pawns[r][c] = &pawn;
        }
    }

    // Player panels.
    m.turn_indicator = &s.create("turn_indicator");
    m.turn_indicator->renderer = engine::BoxRenderer{kit::size(530, 220), rgb(0xFFD54F, 200), px(44)};
    m.turn_indicator->depth = -0.5f;
    install_turn_indicator_look(*m.turn_indicator);
    for (int j = 0; j < 4; ++j) {
        const Vec2 c = panel_centre_px(j);
        Object& panel = kit::sprite(s, "user_profile_" + std::to_string(j), nullptr, "panel_back_red", kit::at(c.x, c.y),
                                    kit::size(500, 190));
        panel.depth = -1;
        m.user_profile[j] = &panel;
        Object& image = s.create("profile_image_" + std::to_string(j));
        image.position = kit::at(c.x - 160, c.y);
        image.depth = -1.1f;
        image.renderer = engine::BoxRenderer{kit::size(140, 140), rgb(0xFFFFFF), px(70)};
        m.profile_image[j] = &image;
        Object& pic = kit::sprite(s, "profile_pic_" + std::to_string(j), &image, "avatar_0", {0, 0}, kit::size(128, 128));
        pic.depth = -0.01f;
        m.profile_pic[j] = &pic;
        // The name has the room between the avatar and the dice; a longer one
        // is drawn smaller, then wrapped, as the texts of the other screens are.
        Object& name = kit::label(s, "user_names_" + std::to_string(j), &image, "", kit::off(165, -28), 36,
                                  kit::color::white, true, 0, engine::Align::Center);
        name.text()->fit = kit::size(170, 0).x;
        m.user_names[j] = &name;
        Object& bar = s.create("progress_bar_" + std::to_string(j), &image);
        bar.position = kit::off(165, 40);
        bar.depth = -0.01f;
        bar.renderer = engine::FillBar{0, kit::size(200, 18), rgb(0xFFEB3B), rgb(0x000000, 80)};
        m.progress_bar[j] = &bar;
        Object& place = s.create("container_position_" + std::to_string(j));
        place.position = kit::at(c.x + 160, c.y);
        m.container_position[j] = &place;
    }
    add_turn_shape_badge(s, *m.turn_indicator, m.user_profile);
    for (int id = 1; id <= 4; ++id) {
        Object& box = s.create("dice_container" + std::to_string(id));
        box.renderer = engine::SpriteRenderer{"dice_1", kit::size(120, 120), rgb(0xFFFFFF)};
        box.collider = kit::size(150, 150);
        box.depth = -1.2f;
        m.container[id - 1] = &box;
        Object& veil = s.create("disable_" + std::to_string(id), &box);
        veil.position = kit::off(-160, 0);
        veil.depth = -0.3f;
        veil.renderer = engine::BoxRenderer{kit::size(500, 190), rgb(0x0B1030, 150), px(32)};
        m.disable[id - 1] = &veil;
    }
    m.dice = &kit::sprite(s, "dice", nullptr, "dice_1", {0, 0}, kit::size(120, 120));
    m.dice->depth = -3;
    install_dice_look(*m.dice);

    // Top strip: the stake in a chip in the middle.
    m.top_strip = &s.create("top_strip");
    m.top_strip->position = kit::at(540, 100);
    m.top_strip->depth = -2;
    Object& chip = kit::chip(s, "stake_chip", m.top_strip, {0, 0}, kit::size(260, 96), rgb(0x0E1640, 220));
    kit::sprite(s, "stake_coin", &chip, "coin", kit::off(-80, 0), kit::size(64, 64)).depth = -0.01f;
    m.stake_text = &kit::label(s, "bet_amount_text", &chip, "", kit::off(30, 0), 46, kit::color::white, true);

    m.home_anim = &kit::sprite(s, "home_anim", nullptr, "home_burst", {0, 0}, kit::size(200, 200));
    m.home_anim->depth = -4;
    install_home_burst_look(*m.home_anim);
    return m;
}

}  // namespace board

#include "board/first_match_hints.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "screen/screen_kit.h"

namespace board {

using engine::Object;
using engine::Vec2;

namespace {

// The hand points up at its target from below, nudging toward it.
const Vec2 kHandOffset = kit::off(18, 78);

void install_hand_look(Object& hand) {
    hand.animator().set_look([](const engine::Animator&, double t, engine::Visual& v) {
        v.offset = kit::off(0, -14 * static_cast<float>(0.5 + 0.5 * std::sin(t * 6.0)));
    }, 30);
}

void install_glow_look(Object& glow) {
    glow.animator().set_look([](const engine::Animator&, double t, engine::Visual& v) {
        const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(t * 6.0));
        v.scale = 0.9f + 0.2f * pulse;
        v.alpha = 0.45f + 0.55f * pulse;
    }, 30);
}

void place_on(Object* o, const Object* target, Vec2 offset) {
    if (!o) return;
    o->active = target != nullptr;
    if (target) o->set_world_position(target->world_position() + offset);
}

}  // namespace

void FirstMatchHints::start() {
    rolled_ = engine().prefs().get_int(rolled_key_, 0) > 0;
    moved_ = engine().prefs().get_int(moved_key_, 0) > 0;
}

void FirstMatchHints::learnt(const std::string& key, bool& flag) {
    flag = true;
    engine().prefs().set_int(key, 1);
}

void FirstMatchHints::update() {
    const bool tap = engine().input().pointer_down;

    // The dice: a tap while it is hinted (the frame before: the tap may have
    // been taken already), followed by a roll, is the player's first roll.
    Object* roll_here = rolled_ || !dice_to_roll ? nullptr : dice_to_roll();
    if ((roll_here || dice_hinted_) && tap) roll_tap_frames_ = 2;
    dice_hinted_ = roll_here != nullptr;
    if (!rolled_ && roll_tap_frames_ > 0) {
        --roll_tap_frames_;
        if (dice && dice->animator().get_bool("animate")) {
            learnt(rolled_key_, rolled_);
            roll_here = nullptr;
        }
    }
    place_on(dice_glow, roll_here, {0, 0});
    place_on(dice_hand, roll_here, kHandOffset);

    // The pawns: a tap while they are hinted, followed by one of them walking, is the first move.
    const std::array<Object*, 4> pawns = moved_ || !person_pawns ? std::array<Object*, 4>{} : person_pawns();
    bool hinted = false;
    for (std::size_t k = 0; k < 4; ++k) {
        const Object* p = pawns[k];
        const bool glowing = p && p->find_animator() && p->find_animator()->get_bool("pawn_anim");
        hinted = hinted || glowing;
        place_on(pawn_hand[k], glowing ? p : nullptr, kHandOffset);
    }
    if ((hinted || pawns_hinted_) && tap) move_tap_frames_ = 2;
    // A move hands the turn on as it starts: the pawns hinted are those of the frame before.
    if (hinted || move_tap_frames_ == 0) hinted_pawns_ = pawns;
    pawns_hinted_ = hinted;
    if (!moved_ && move_tap_frames_ > 0) {
        --move_tap_frames_;
        for (const Object* p : hinted_pawns_)
            if (p && p->find_animator() && p->find_animator()->get_bool("move")) {
                learnt(moved_key_, moved_);
                for (Object* h : pawn_hand) engine::hide(h);
                break;
            }
    }
}

void FirstMatchHints::dump(nlohmann::json& out) const {
    out["rolled"] = rolled_;
    out["moved"] = moved_;
}

FirstMatchHints& build_first_match_hints(engine::Scene& s, const std::string& rolled_key, const std::string& moved_key) {
    Object& root = s.create("first_match_hints");
    auto& hints = root.add_component<FirstMatchHints>(rolled_key, moved_key);
    Object& glow = kit::sprite(s, "hint_dice_glow", &root, "pawn_glow", {0, 0}, kit::size(200, 200));
    glow.depth = -1.05f;   // on the panel, behind the seat's name and its dice container
    glow.active = false;
    install_glow_look(glow);
    hints.dice_glow = &glow;
    auto hand = [&](const std::string& name) {
        Object& h = kit::sprite(s, name, &root, "hand_point", {0, 0}, kit::size(112, 112));
        h.depth = -4.5f;   // in front of the panels and the pawns, behind the panels over the match
        h.active = false;
        install_hand_look(h);
        return &h;
    };
    hints.dice_hand = hand("hint_dice_hand");
    for (int k = 0; k < 4; ++k) hints.pawn_hand[static_cast<std::size_t>(k)] = hand("hint_pawn_hand_" + std::to_string(k));
    return hints;
}

}  // namespace board

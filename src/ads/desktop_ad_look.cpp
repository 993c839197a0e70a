/*
 * Draws the desktop advertisements from engine objects: a full-screen view and a banner strip,
 * laid out for a screen of 1080 x 1920. The builders create the objects and attach the caller's
 * callbacks, but start no timer. For a rewarded advertisement the close control begins hidden; the
 * caller feeds show_countdown() as time passes and then calls show_reward_earned(), which brings
 * the control back. Both of these test each pointer before using it, as an interstitial is given
 * no countdown objects.
 */
#include "ads/desktop_ad_look.h"

#include <cmath>
#include <string>

#include "lang/language.h"
#include "screen/screen_kit.h"

namespace ads::look {

using engine::Color;
using lang::tr;
using engine::Object;
using engine::rgb;
using kit::at;
using kit::off;
using kit::size;

namespace {

constexpr float kViewDepth = -100;   // in front of the banner and of every note
constexpr float kBannerDepth = -40;
// Turns the standard 320 x 50 banner into 960 x 150 pixels.
constexpr float kPixelsPerPoint = 3;

Object& badge(engine::Scene& s, Object* parent, const std::string& text, engine::Vec2 pos, engine::Vec2 sz, float text_px) {
    Object& chip = kit::chip(s, "ad_badge", parent, pos, sz, kit::color::yellow);
    chip.depth = -0.03f;
    kit::label(s, "ad_badge_text", &chip, text, off(0, -2), text_px, kit::color::ink, true);
    return chip;
}

// A faint disc in a seat's colour: the corner radius is half the side, which rounds the square
// into a circle. Depth 0.5 keeps it between the background at 1 and the rest of the view.
void glow(engine::Scene& s, Object* parent, int seat, float x, float y, float diameter) {
    Color c = kit::color::seat(seat);
    c.a = 45;
    Object& o = s.create("ad_glow", parent);
    o.position = at(x, y);
    o.depth = 0.5f;
    o.renderer = engine::BoxRenderer{size(diameter, diameter), c, px(diameter / 2)};
}

void title(engine::Scene& s, Object* parent, float y) {
    static const char* letters[] = {"L", "U", "D", "O"};
    for (int i = 0; i < 4; ++i) {
        // Centres at 330, 470, 610 and 750 put the word's middle at 540, the middle of the screen.
        // Each letter takes the colour of one seat, 1 to 4.
        Object& l = kit::label(s, std::string("ad_title_") + letters[i], parent, letters[i],
                               at(330 + 140 * i, y), 180, kit::color::seat(i + 1), true);
        l.text()->outline = true;
    }
}

// A few pawns on the board picture, as a match in progress: square (column, row) of 15 x 15.
void pawns_on(engine::Scene& s, Object* board, float board_px) {
    struct P { const char* image; int col, row; };
    static const P pawns[] = {{"pawn_red", 6, 11}, {"pawn_green", 3, 6}, {"pawn_yellow", 8, 2}, {"pawn_blue", 12, 8},
                              {"pawn_red", 1, 8}};
    // Offsets count from the board's centre. On a board of 840 a cell is 56, so the pawn at column
    // 6, row 11 lands at x = 6.5 * 56 - 420 = -56 and y = 11.5 * 56 - 420 - 8.4 = 215.6. The last
    // term lifts each pawn by 0.15 of a cell above the middle of its square.
    const float cell = board_px / 15;
    for (const P& p : pawns) {
        Object& o = kit::sprite(s, "ad_pawn", board, p.image,
                                off((p.col + 0.5f) * cell - board_px / 2, (p.row + 0.5f) * cell - board_px / 2 - cell * 0.15f),
                                size(cell * 1.05f, cell * 1.05f));
        o.depth = -0.01f;
    }
}

void feature(engine::Scene& s, Object* parent, const std::string& text, float x, float y, float w, int seat) {
    Object& c = kit::chip(s, "ad_feature", parent, at(x, y), size(w, 76), kit::color::seat(seat));
    c.depth = -0.01f;
    kit::label(s, "ad_feature_text", &c, text, off(0, -2), 30, kit::color::white, true);
}

}  // namespace

// Builds the view under root and returns pointers to the parts that change later. The scene owns
// those objects, so the pointers must not be used once the view has been removed.
FullScreenAd build_full_screen(engine::Scene& s, Object* root, const std::string& name, FullScreenKind kind,
                               std::function<void()> on_close, std::function<void()> on_play) {
    FullScreenAd ad;
    Object& view = s.create(name, root);
    view.depth = kViewDepth;
    ad.view = &view;

    Object& back = kit::sprite(s, name + "_background", &view, "background", at(540, 960), size(1080, 1920));
    back.depth = 1;
    back.collider = size(1080, 1920);   // the advertisement takes every tap on the screen
    glow(s, &view, 1, 80, 260, 520);
    glow(s, &view, 2, 1010, 420, 460);
    glow(s, &view, 3, 60, 1500, 440);
    glow(s, &view, 4, 1020, 1640, 540);

    const bool rewarded = kind == FullScreenKind::Rewarded;
    badge(s, &view, tr("Advertisement"), at(205, 90), size(330, 72), 34);

    Object& close = kit::icon_button(s, "ad_close", &view, "icon_close", at(990, 90), 104, std::move(on_close),
                                     rgb(0x000000, 150));
    ad.close = &close;
    // The back key closes the advertisement once it may be closed, as its control does.
    view.add_component<engine::BackAction>([&close] {
        // The click goes through the button because on_close has already been moved into it. While
        // a rewarded advertisement counts down the control is inactive, so the back key does
        // nothing.
        if (close.active_in_hierarchy()) close.get_component<engine::Button>()->click();
    });

    if (rewarded) {
        Object& chip = kit::chip(s, "ad_countdown", &view, at(880, 90), size(300, 72), rgb(0x000000, 150));
        chip.depth = -0.03f;
        ad.countdown = &chip;
        ad.countdown_text = &kit::label(s, "ad_countdown_text", &chip, "", off(0, -2), 34, kit::color::white, true);
        Object& bar = s.create("ad_progress", &view);
        bar.position = at(540, 168);
        bar.depth = -0.03f;
        bar.renderer = engine::FillBar{0, size(1000, 14), kit::color::yellow, rgb(0xFFFFFF, 60)};
        ad.progress = &bar;
        // Keeps the advertisement open until show_reward_earned() switches the control on.
        close.active = false;
    }

    title(s, &view, 320);
    kit::label(s, "ad_tagline", &view, tr("The classic board game, on your phone"), at(540, 450), 44, kit::color::white);

    Object& frame = kit::card(s, "ad_board_card", &view, at(540, 960), size(880, 880), kit::color::white);
    // The card needs no collider of its own, as the background already takes the taps.
    frame.collider.reset();
    frame.depth = -0.01f;
    Object& board = kit::sprite(s, "ad_board", &frame, "board", off(0, 0), size(840, 840));
    board.depth = -0.01f;
    pawns_on(s, &board, 840);

    kit::label(s, "ad_line", &view,
               rewarded ? tr("Race your pawns home and beat the computer at three levels!")
                        : tr("Roll the dice, race your pawns home and beat the computer!"),
               at(540, 1490), 46, kit::color::white, true, 920);
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 4
    // would become part of \x93.
    feature(s, &view, tr("2\xE2\x80\x93" "4 players"), 200, 1630, 270, 2);
    feature(s, &view, tr("3 computer levels"), 545, 1630, 370, 4);
    feature(s, &view, tr("Free to play"), 890, 1630, 270, 1);
    kit::button(s, "ad_play", &view, tr("Play Now"), at(540, 1790), size(640, 140), std::move(on_play));
    return ad;
}

// total_seconds must not be 0, as the fill divides by it. Seconds are rounded up, so 0 appears
// only when no time is left: with 4.2 of 5 seconds to go the text says 5 and the bar stands at
// 0.16.
void show_countdown(const FullScreenAd& ad, double seconds_left, double total_seconds) {
    if (ad.countdown_text) ad.countdown_text->set_text(lang::fill(tr("Reward in {seconds}"), {{"seconds", lang::number(static_cast<int>(std::ceil(seconds_left)))}}));
    if (ad.progress) ad.progress->set_fill(static_cast<float>(1 - seconds_left / total_seconds));
}

void show_reward_earned(const FullScreenAd& ad) {
    if (ad.countdown) {
        // Makes room for the close control. At x = 880 the chip, 300 wide, reaches 1030 and would
        // lie over the control, which starts at 938; at 700 it ends at 850.
        ad.countdown->position = at(700, 90);
        if (auto* box = ad.countdown->box()) box->fill = kit::color::green;
    }
    if (ad.countdown_text) ad.countdown_text->set_text(tr("Reward earned"));
    if (ad.progress) ad.progress->set_fill(1);
    // This also lets the back key close the advertisement.
    if (ad.close) ad.close->active = true;
}

// The strip spans the whole width and is 20 higher than the advertisement. For the standard size
// that is 170, so its centre lies at y = 85 at the top or 1835 at the bottom. The whole strip is a
// single button, and the PLAY chip has no callback of its own.
Object& build_banner(engine::Scene& s, Object* root, AdPosition position, AdSize ad_size, std::function<void()> on_tap) {
    const float w = ad_size.width * kPixelsPerPoint, h = ad_size.height * kPixelsPerPoint;
    const float strip_h = h + 20;
    const float y = position == AdPosition::Top ? strip_h / 2 : 1920 - strip_h / 2;

    Object& strip = s.create("ad_banner", root);
    strip.position = at(540, y);
    strip.depth = kBannerDepth;
    strip.renderer = engine::BoxRenderer{size(1080, strip_h), rgb(0x0E1640), 0};
    strip.collider = size(1080, strip_h);
    strip.add_component<engine::Button>(std::move(on_tap));

    Object& card = kit::card(s, "ad_banner_card", &strip, off(0, 0), size(w, h), kit::color::white);
    // Without this the card could catch taps meant for the strip's button behind it.
    card.collider.reset();
    if (auto* box = card.box()) box->radius = px(20);
    card.depth = -0.01f;

    // Positions count from the card's left edge, -480 at a width of 960. The picture has a margin
    // of 14 plus half its 122, and the text starts 30 beyond it, at 14 + 122 + 30 = 166.
    const float left = -w / 2;
    Object& thumb = kit::sprite(s, "ad_banner_board", &card, "board", off(left + 14 + 61, 0), size(122, 122));
    thumb.depth = -0.01f;
    kit::label(s, "ad_banner_title", &card, "LUDO", off(left + 166, -30), 46, kit::color::ink, true, 0, engine::Align::Left);
    kit::label(s, "ad_banner_line", &card, tr("Race your pawns home. Play free!"), off(left + 166, 28), 30, kit::color::muted,
               false, 0, engine::Align::Left);
    Object& mark = kit::chip(s, "ad_badge", &card, off(w / 2 - 118, -h / 2 + 22), size(210, 34), kit::color::yellow);
    mark.depth = -0.02f;
    kit::label(s, "ad_badge_text", &mark, tr("Advertisement"), off(0, -1), 24, kit::color::ink, true);
    Object& play = kit::chip(s, "ad_banner_play", &card, off(w / 2 - 118, 22), size(180, 80), kit::color::orange);
    play.depth = -0.02f;
    kit::label(s, "ad_banner_play_text", &play, tr("PLAY"), off(0, -2), 36, kit::color::white, true);
    return strip;
}

}  // namespace ads::look

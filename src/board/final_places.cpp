/*
 * Builds the list of final places on a game-over card once, then fills it from the ranking.
 * build_places_list() creates four rows and keeps pointers to the parts that change; show_places()
 * needs that list and can be called again, as it sets each visible row's content anew. The objects
 * are created in the scene, and the list merely points at them, so it must not be used after they
 * are gone.
 */
#include "board/final_places.h"

#include <algorithm>

#include "board/match_moments.h"
#include "lang/language.h"
#include "screen/screen_kit.h"

namespace board {

using engine::Object;

PlacesList build_places_list(engine::Scene& s, Object* card, float top_px) {
    PlacesList list;
    list.top_px = top_px;
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        // The parts hang below the row, so show_places() only has to move the row to shift them
        // together.
        Object& row = s.create("place_row_" + n, card);
        row.position = kit::off(0, top_px + 92.0f * static_cast<float>(k));
        row.depth = -0.01f;
        row.renderer = engine::BoxRenderer{kit::size(740, 80), engine::rgb(0xE8EBF6), px(40)};
        Object& medal = kit::sprite(s, "place_row_medal_" + n, &row, "medal_1", kit::off(-320, -2), kit::size(92, 92));
        medal.depth = -0.01f;
        Object& place = kit::label(s, "place_row_place_" + n, &medal, "", kit::off(0, -5), 26, kit::color::ink, true);
        place.text()->fit = kit::size(46, 0).x;
        place.depth = -0.01f;
        Object& name = kit::label(s, "place_row_name_" + n, &row, "", kit::off(-250, 0), 40, kit::color::ink, true, 0,
                                  engine::Align::Left);
        name.text()->fit = kit::size(420, 0).x;
        name.depth = -0.01f;
        Object& you = s.create("place_row_you_" + n, &row);
        you.position = kit::off(280, 0);
        you.depth = -0.01f;
        you.renderer = engine::BoxRenderer{kit::size(140, 52), kit::color::orange, px(26)};
        Object& you_text = kit::label(s, "place_row_you_text_" + n, &you, lang::tr("You"), {0, 0}, 28, kit::color::white, true);
        you_text.text()->fit = kit::size(120, 0).x;
        you_text.depth = -0.01f;
        // Hidden until show_places() finds the person's row.
        you.active = false;
        list.row[static_cast<std::size_t>(k)] = &row;
        list.medal[static_cast<std::size_t>(k)] = &medal;
        list.medal_text[static_cast<std::size_t>(k)] = &place;
        list.name[static_cast<std::size_t>(k)] = &name;
        list.you[static_cast<std::size_t>(k)] = &you;
    }
    return list;
}

void show_places(const PlacesList& list, const std::vector<FinalPlace>& places,
                 const std::function<std::string(int)>& name_of, int person) {
    for (std::size_t k = 0; k < 4; ++k) {
        Object* row = list.row[k];
        // A list that was never built has null rows and is passed over.
        if (!row) continue;
        row->active = k < places.size();
        if (!row->active) continue;
        // Half the row pitch of 92 for each missing row. Two places give 92 pixels, so the rows
        // stand at 92 and 184 below top_px, around the middle of the room at 138. The min keeps
        // the unsigned subtraction from wrapping with more than four places.
        const float centring = 46.0f * static_cast<float>(4 - std::min<std::size_t>(places.size(), 4));
        row->position = kit::off(0, list.top_px + centring + 92.0f * static_cast<float>(k));
        const FinalPlace& p = places[k];
        list.medal[k]->set_sprite(medal_picture(p.place));
        list.medal_text[k]->set_text(place_word(p.place));
        // Calling an empty std::function would throw, so without name_of the name stays blank.
        list.name[k]->set_text(name_of ? name_of(p.player_id) : std::string());
        list.you[k]->active = person != 0 && p.player_id == person;
        // Both colours are set here because a row that showed the winner may show another place
        // next time.
        if (auto* box = row->box()) box->fill = p.place == 1 ? engine::rgb(0xFFF1C1) : engine::rgb(0xE8EBF6);
    }
}

}  // namespace board

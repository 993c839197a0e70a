/*
 * Turns one stored history row into the texts and picture of a list entry. The stored words stay
 * in their raw form; the two translators are applied when a row is set, and `dump` reads back the
 * texts as displayed.
 */
#include "records/game_item.h"

#include <nlohmann/json.hpp>

#include "lang/language.h"
namespace {

std::string text_of(engine::Object* o) {
    if (!o) return {};
    auto* t = o->text();
    return t ? t->text : std::string();
}

}  // namespace

std::string Game_Item::shown_level(const std::string& stored) {
    // "Level-12" gives n = "12" and is translated; "Level-" alone or "Level-2b" comes back as
    // stored.
    constexpr std::string_view prefix = "Level-";
    if (stored.size() <= prefix.size() || stored.compare(0, prefix.size(), prefix) != 0) return stored;
    const std::string n = stored.substr(prefix.size());
    if (n.find_first_not_of("0123456789") != std::string::npos) return stored;
    return lang::fill(lang::tr("Level-{level}"), {{"level", lang::number_text(n)}});
}

std::string Game_Item::shown_result(const std::string& stored) {
    // The match is exact, so "win" in lower case is returned untranslated.
    for (const char* word : {N_("Win"), N_("Lose"), N_("All")})
        if (stored == word) return lang::tr(word);
    return stored;
}

void Game_Item::set_row(const std::string& level, const std::string& result_word, const std::string& point,
                        const std::string& when, const std::string& picture) {
    // An object pointer left null skips its part, so a partly built row still shows the rest.
    if (level_name) level_name->set_text(lang::tr(level_label) + shown_level(level));
    if (result) result->set_text(lang::tr(result_label) + shown_result(result_word));
    if (total_earn) total_earn->set_text(lang::tr(earn_label) + lang::number_text(point));
    if (date) date->set_text(lang::tr(date_label) + lang::digits(when));
    if (logo) logo->set_sprite(picture);
    // Keeps the raw word, which does not change with the language as the text does.
    result_str = result_word;
}

void Game_Item::dump(nlohmann::json& out) const {
    out["level_name"] = text_of(level_name);
    out["result"] = text_of(result);
    out["total_earn"] = text_of(total_earn);
    out["date"] = text_of(date);
    auto* s = logo ? logo->sprite() : nullptr;
    out["logo"] = s ? s->image : std::string();
    out["result_str"] = result_str;
    out["shown"] = object().active_in_hierarchy();
}

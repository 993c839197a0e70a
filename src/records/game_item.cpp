#include "records/game_item.h"

#include <nlohmann/json.hpp>

namespace {

std::string text_of(engine::Object* o) {
    if (!o) return {};
    auto* t = o->text();
    return t ? t->text : std::string();
}

}  // namespace

void Game_Item::set_row(const std::string& level, const std::string& result_word, const std::string& point,
                        const std::string& when, const std::string& picture) {
    if (level_name) level_name->set_text(level_label + level);
    if (result) result->set_text(result_label + result_word);
    if (total_earn) total_earn->set_text(earn_label + point);
    if (date) date->set_text(date_label + when);
    if (logo) logo->set_sprite(picture);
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

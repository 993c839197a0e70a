#pragma once
// One row of the statistics list: the texts and the result picture of one
// finished match. The screen keeps a few of these and re-fills them as the
// list scrolls.
#include <string>

#include "engine/object.h"
#include "lang/language.h"

class Game_Item : public engine::Component {
public:
    static constexpr const char* level_label = N_("Level Name : ");
    static constexpr const char* result_label = N_("Result : ");
    static constexpr const char* earn_label = N_("Total Earn : ");
    static constexpr const char* date_label = N_("Date : ");
    // A stored word of the history ("Level-2", "Win", "Lose") as the
    // current language says it; anything else as stored.
    static std::string shown_level(const std::string& stored);
    static std::string shown_result(const std::string& stored);

    const char* type_name() const override { return "Game_Item"; }
    void dump(nlohmann::json& out) const override;

    // Shows one history row: its level name, result, amount and date after
    // their labels, and `picture` as the logo.
    void set_row(const std::string& level, const std::string& result_word, const std::string& point,
                 const std::string& when, const std::string& picture);

    engine::Object* level_name = nullptr;
    engine::Object* result = nullptr;
    engine::Object* total_earn = nullptr;
    engine::Object* date = nullptr;
    engine::Object* logo = nullptr;
    std::string result_str;
};

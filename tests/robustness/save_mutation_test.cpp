// Saves changed at random, through the real game: real saves of both kinds of
// match and every seat count, taken a few moves before their end, have one
// field changed, removed or nudged at a time. The next start either sets the
// save aside with its note, or resumes it and, left to the turn timers, plays
// it to an end whose payout is one a match of those seats can pay. None may
// crash, hang or play on for ever. The outcomes are printed as a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/script_runner.h"
#include "app/storage_notices.h"
#include "board/saved_match.h"
#include "board/seating.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "records/db_connector.h"
#include "robust_support.h"

using nlohmann::json;

namespace {

struct Base {
    std::string scene;
    int seats;
    json save;
};

// A save a few moves before the end: every seat that plays has three pawns
// home and its last one on the way.
json near_the_end(const TempFolder& dir, const std::string& scene, int colour, int seats) {
    const std::string data = dir.file("base-" + scene + std::to_string(seats));
    Game game(headless_game_options(data, 3));
    if (scene == "2Player_AI") {
        ComputerMatch::my_player_id = colour;
        ComputerMatch::number_of_player = seats;
        ComputerMatch::level = 1 + seats % 3;
    } else {
        LocalMatch::my_player_id = colour;
        LocalMatch::number_of_player = seats;
    }
    game.open(scene);
    std::string script;
    for (int id : board::joining_players(colour, seats))
        for (int k = 0; k < 4; ++k)
            script += "place " + std::to_string(id) + " " + std::to_string(k) + " " + (k < 3 ? "57" : std::to_string(44 + id)) + "\n";
    EXPECT_TRUE(run_script_text(game, script + "wait 11\n", "base").ok);
    const auto text = game.engine().prefs().get_text(board::SavedMatchStore::kKey);
    EXPECT_TRUE(text.has_value());
    return json::parse(text.value_or("{}"));
}

// One change to one field: another value (of its kind or not), the field
// removed, or a number nudged by one.
json mutated(const json& save, std::mt19937& rng, std::string& what) {
    static const json values[] = {nullptr, -1, 0, 1, 2, 3, 4, 5, 6, 56, 57, 58, 400, 1e300, -1e300, 2.5, "", "x",
                                  json::array(), json::object(), json::array({-1, -1, -1, -1}), json::array({0, 1, 2, 3}),
                                  true};
    json j = save;
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    const std::string key = keys[rng() % keys.size()];
    // Somewhere inside the field: the field itself, or an element of a list in it.
    json* at = &j[key];
    std::string path = key;
    while (at->is_array() && !at->empty() && rng() % 3 != 0) {
        const std::size_t i = rng() % at->size();
        path += "[" + std::to_string(i) + "]";
        at = &(*at)[i];
    }
    switch (rng() % 4) {
        case 0:
            if (path == key) {
                j.erase(key);
                what = "removed " + key;
                return j;
            }
            [[fallthrough]];
        case 1:
            if (at->is_number_integer()) {
                *at = at->get<int>() + (rng() % 2 ? 1 : -1);
                what = "nudged " + path;
                return j;
            }
            [[fallthrough]];
        default:
            *at = values[rng() % std::size(values)];
            what = "set " + path;
            return j;
    }
}

int payout(int seats, int place) { return seats == 2 ? 100 : seats == 3 ? (place == 1 ? 200 : 100) : 400 - 100 * place; }

}  // namespace

TEST(SaveMutations, EachIsSetAsideOrPlayedToAnEndAMatchCanHave) {
    robust::QuietLog quiet;
    TempFolder dir;
    const int count = std::getenv("LUDO_SAVE_MUTATIONS") ? std::atoi(std::getenv("LUDO_SAVE_MUTATIONS")) : 300;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<Base> bases;
    for (const char* scene : {"2Player_AI", "4Player_Online"})
        for (int seats = 2; seats <= 4; ++seats) bases.push_back({scene, seats, near_the_end(dir, scene, 1 + seats % 4, seats)});

    std::map<std::string, int> outcomes;
    for (int n = 0; n < count; ++n) {
        const Base& base = bases[static_cast<std::size_t>(n) % bases.size()];
        std::string what;
        const json save = mutated(base.save, rng, what);
        SCOPED_TRACE(base.scene + " " + std::to_string(base.seats) + " seats, " + what + ": " + save.dump());
        const std::string data = dir.file("m" + std::to_string(n));
        std::filesystem::create_directories(data);
        {
            engine::PreferenceStore prefs(data + "/prefs.db");
            prefs.set_text(board::SavedMatchStore::kKey, save.dump());
            prefs.set_int("total_point", 1000);
        }
        Game game(headless_game_options(data, 1 + static_cast<std::uint64_t>(n)));
        game.open("Home");
        engine::Engine& e = game.engine();
        if (!e.prefs().has(board::SavedMatchStore::kKey)) {
            EXPECT_NE(e.note().find(StorageNotices::kSavedMatchSetAside), std::string::npos) << "set aside without a note";
            ++outcomes["set aside with the note"];
            continue;
        }
        ASSERT_TRUE(run_script_text(game, "resume", "resume").ok);
        const bool ai = save.value("scene", "") == "2Player_AI";
        const int seats = save.value("number_of_player", 0);
        auto over = [&] {
            if (ai) return ComputerMatch::gm && !ComputerMatch::gm->game_continue &&
                           !ComputerMatch::gm->show_game_over_menu;
            return LocalMatch::gm && LocalMatch::gm->game_over;
        };
        // A timed-out turn takes a minute: a few moves each is some game hours at most.
        const double end = e.clock().seconds() + 4 * 3600;
        while (!over() && e.clock().seconds() < end) e.run_for(1);
        ASSERT_TRUE(over()) << "the resumed match never ended";
        ASSERT_EQ(ai ? robust::board_problem(*ComputerMatch::gm) : robust::board_problem(*LocalMatch::gm), "");
        ASSERT_EQ(robust::frame_problem(game), "");
        const int balance = e.prefs().get_int("total_point", -1);
        const auto rows = DBConnector::getInstance().get_data().value_or(std::vector<std::string>{});
        if (!ai) {
            EXPECT_EQ(balance, 1000) << "a local match paid";
            EXPECT_TRUE(rows.empty());
            ++outcomes["local match resumed and played to its end"];
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        const bool won = rows[0].find(",Win,") != std::string::npos;
        if (won) {
            bool possible = false;
            for (int place = 1; place < seats; ++place) possible = possible || balance == 1000 + payout(seats, place);
            EXPECT_TRUE(possible) << "a win paid " << balance - 1000 << " in a match of " << seats;
        } else {
            EXPECT_EQ(balance, 900) << "a loss";
        }
        ++outcomes[std::string("computer match resumed and ") + (won ? "won" : "lost")];
    }
    std::string table = "| outcome | saves |\n|---|---|\n";
    for (const auto& [outcome, n] : outcomes) table += "| " + outcome + " | " + std::to_string(n) + " |\n";
    std::printf("%d mutated saves:\n%s", count, table.c_str());
}

// The real program killed with SIGKILL in the middle of a match, started
// again and the match resumed. `ludo --headless` plays a match left to its
// turn timers (both kinds, two to four seats, every colour); at a random
// moment it is killed. The save it left must be one quiet point of the match:
// it reads back as a whole position (every pawn that left base on the cell its
// total names, once; never a pawn between two cells), and the resumed board is
// exactly that save: each pawn's total, place and look, and each cell's
// pawns in their order. Then the resumed match plays on to its end, and the
// end leaves no save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "ai/levels.h"
#include "board/saved_match.h"
#include "engine/prefs.h"
#include "robust_support.h"

#ifndef LUDO_BINARY
#define LUDO_BINARY "ludo"
#endif

using nlohmann::json;

namespace {

pid_t start_ludo(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(LUDO_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(LUDO_BINARY, argv.data());
    ::_exit(127);
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The save as the store holds it after the kill (read past the game's code).
std::optional<json> save_in(const std::string& data) {
    const auto rows = robust::sql_rows(data + "/prefs.db", std::string("SELECT text_value FROM prefs WHERE key = '") +
                                                               board::SavedMatchStore::kKey + "'");
    if (!rows || rows->empty()) return std::nullopt;
    return json::parse((*rows)[0], nullptr, false);
}

// The board of a dump in the save's terms: totals, looks and the cells' lists.
struct Board {
    std::array<std::array<int, 4>, 4> totals{};
    std::array<std::array<std::array<float, 4>, 4>, 4> looks{};
    std::map<std::string, std::vector<std::array<int, 2>>> cells;
};

Board board_of_dump(const json& d) {
    Board b;
    std::map<std::string, std::array<int, 2>> who;   // pawn object -> [player, pawn]
    for (const json& p : d["pawns"]) {
        const int player = p["player_type"], k = p["my_id"];
        who[p["object"]] = {player, k};
        b.totals[player - 1][k] = p["total"];
        b.looks[player - 1][k] = {p["position"][0].get<float>(), p["position"][1].get<float>(), p["depth"].get<float>(),
                                  p["anim"]["idle2"].get<bool>() ? 1.0f : 0.0f};
    }
    auto note = [&](const std::string& name, const json& list) {
        if (list.empty()) return;
        for (const json& o : list) b.cells[name].push_back(who.at(o.get<std::string>()));
    };
    for (std::size_t i = 0; i < d["cells"]["common"].size(); ++i) note("c" + std::to_string(i), d["cells"]["common"][i]);
    for (std::size_t pos = 0; pos < 4; ++pos)
        for (std::size_t i = 0; i < 6; ++i) note("h" + std::to_string(pos) + "_" + std::to_string(i), d["cells"]["home"][pos][i]);
    return b;
}

Board board_of_save(const board::SavedMatch& m) {
    Board b;
    b.totals = m.totals;
    b.looks = m.looks;
    for (const auto& [name, pawns] : m.cells) b.cells[name] = pawns;
    return b;
}

TEST(ResumeAfterKill, TheBoardIsTheLastQuietPointAndTheMatchPlaysToItsEnd) {
    robust::QuietLog quiet;
    TempFolder dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // LUDO_RESUME_KILLS asks for more (the long run, ctest -L long).
    const int kills = std::getenv("LUDO_RESUME_KILLS") ? std::atoi(std::getenv("LUDO_RESUME_KILLS")) : 6;
    std::uniform_int_distribution<int> kill_after_ms(0, 300), colour(1, 4), level(1, ai::highest_level());
    robust::write_file(dir.file("play.txt"), "wait 100000\n");
    robust::write_file(dir.file("resume.txt"), "resume\ndump " + dir.file("resumed.json") + "\nwait 100000\ndump " +
                                                  dir.file("end.json") + "\n");
    int compared = 0, before_any_save = 0;
    for (int round = 0; round < kills; ++round) {
        const bool ai = round % 2 == 0;
        const int seats = 2 + (round / 2) % 3;
        const std::string scene = ai ? "2Player_AI" : "4Player_Online";
        const std::string data = dir.file("data" + std::to_string(round));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + scene + ", " + std::to_string(seats) + " seats");
        const pid_t child = start_ludo({"--headless", "--data-dir", data, "--seed", std::to_string(rng()), "--scene", scene,
                                        "--color", std::to_string(colour(rng)), "--players", std::to_string(seats),
                                        "--level", std::to_string(level(rng)), "--script", dir.file("play.txt")});
        ASSERT_GT(child, 0);
        // The kill falls at a random moment after the first save is on disk, so
        // a slow start (a sanitizer build, a loaded machine) cannot use up the
        // window before the match has begun; a reader beside the game, as in
        // the kill test, sees the save once it is committed.
        const auto asked = std::chrono::steady_clock::now();
        auto running = [child] {   // asks without reaping it
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        };
        while (!save_in(data) && running() &&
               std::chrono::steady_clock::now() - asked < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the match ended before the kill; kill sooner";
        const auto saved_json = save_in(data);
        if (!saved_json) {
            ++before_any_save;
            continue;
        }
        // One whole quiet point, as this game reads it.
        std::string why;
        const auto saved = board::SavedMatch::from_json(*saved_json, &why);
        ASSERT_TRUE(saved) << why << ": " << saved_json->dump();

        const pid_t again = start_ludo({"--headless", "--data-dir", data, "--seed", std::to_string(rng()), "--script",
                                        dir.file("resume.txt")});
        ASSERT_EQ(wait_for(again), 0) << "the resumed run failed";
        for (const auto& entry : std::filesystem::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
        const json resumed = json::parse(robust::read_file(dir.file("resumed.json")));
        ASSERT_EQ(resumed["scenes"], json::array({scene}));
        const Board want = board_of_save(*saved), got = board_of_dump(resumed);
        EXPECT_EQ(got.totals, want.totals);
        EXPECT_EQ(got.cells, want.cells);
        EXPECT_EQ(got.looks, want.looks);
        const json& gm = resumed["components"][ai ? "GameManager_For_2Player_AI" : "GameManager_For_4Player"];
        EXPECT_EQ(gm["player_turn"], saved->player_turn);
        EXPECT_EQ(gm["win"], json(saved->win));

        // It plays on to its end, and the end leaves no save.
        const json end = json::parse(robust::read_file(dir.file("end.json")));
        const json& over = end["components"][ai ? "GameManager_For_2Player_AI" : "GameManager_For_4Player"];
        EXPECT_TRUE(ai ? over["game_continue"] == false : over["game_over"] == true) << over.dump();
        EXPECT_EQ(end["saved_match"]["exists"], false);
        ++compared;
    }
    EXPECT_GE(compared, kills / 2) << before_any_save << " kills came before the first save";
    std::printf("[ resume   ] %d kills, %d resumed and compared with their save, %d before the first save\n", kills,
                compared, before_any_save);
}

}  // namespace

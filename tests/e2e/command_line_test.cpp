// The program's command line: the headless dump of a seated match, and clear
// refusals of bad arguments.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ai/levels.h"
#include "app/command_line.h"

namespace {

// Runs the built program as a child process through the shell and judges it from outside: by its
// exit status, its stderr and the dump and picture files it leaves. Most checks go through
// run_ludo, with temp_dir giving a test an empty folder for its data, scripts and output. The test
// of levels instead calls the parser in this process, and the test without a display builds its
// own shell commands so that it can alter the environment and limit the time.
struct Outcome { int status; std::string err; };

// The arguments go to the shell unquoted, so a path with a space in it would split into two.
// Stdout is thrown away; stderr goes to a file that is read back once the program has ended.
Outcome run_ludo(const std::string& args) {
    static int n = 0;
    // The process id separates test processes, and the counter separates calls within one, so a
    // call cannot read another's messages.
    const std::string err_file =
        ::testing::TempDir() + "/ludo-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".txt";
    const std::string cmd = std::string(LUDO_BINARY) + " " + args + " >/dev/null 2>" + err_file;
    const int raw = std::system(cmd.c_str());
    std::ifstream in(err_file);
    std::string err((std::istreambuf_iterator<char>(in)), {});
    // The raw value is a wait status, not an exit code. The -1 marks a command that did not exit
    // normally and cannot be mistaken for a real code, which lies in 0 to 255.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

std::string temp_dir(const std::string& name) {
    // The process id keeps two trees' runs at the same time apart.
    const auto d = std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    // A second call with the same name in one process empties the folder the first call returned.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

}  // namespace

TEST(CommandLine, HeadlessDumpShowsTheSeatedMatch) {
    const std::string dir = temp_dir("ludo-cli-dump");
    const Outcome r = run_ludo("--headless --data-dir " + dir + " --scene 2Player_AI --color 3 --players 2 --dump " + dir +
                           "/s.json --screenshot " + dir + "/s.png");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir + "/s.json");
    const auto d = nlohmann::json::parse(in);
    const auto& gm = d["components"]["GameManager_For_2Player_AI"];
    // The seats are listed from the human's colour and wrap after 4, so colour 3 gives 3, 4, 1, 2.
    EXPECT_EQ(gm["index_controller"], nlohmann::json({3, 4, 1, 2}));
    EXPECT_EQ(gm["total_join"], nlohmann::json({3, 1}));
    // Entries go by seat number less one: the joined seats 1 and 3 hold -1, and the empty seats 2
    // and 4 hold 0.
    EXPECT_EQ(gm["win"], nlohmann::json({-1, 0, -1, 0}));
    for (const auto& o : d["objects"]) {
        if (o["name"] == "board") { EXPECT_FLOAT_EQ(o["rotation"].get<float>(), -180.0f); }
        if (o["name"] == "bet_amount_text") { EXPECT_EQ(o["text"], "200$"); }
        if (o["name"] == "user_profile_1" || o["name"] == "user_profile_3") { EXPECT_FALSE(o["active"].get<bool>()); }
    }
    int position0 = 0;
    for (const auto& p : d["pawns"]) {
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (p["object"].get<std::string>().rfind("pawn_r0", 0) == 0) {
            EXPECT_EQ(p["player_type"], 3);
            EXPECT_EQ(p["my_initial_index"], -1);
            ++position0;
        }
    }
    // Without this count the checks in the loop would pass even if no pawn had the prefix.
    EXPECT_EQ(position0, 4);
    EXPECT_EQ(d["cells"]["common"].size(), 52u);
    EXPECT_TRUE(d["prefs"].is_object());
    EXPECT_GT(std::filesystem::file_size(dir + "/s.png"), 10000u);
}

TEST(CommandLine, BadArgumentsGiveOneClearLineAndStatusTwo) {
    for (const char* args : {"--bogus", "--headless --color 5", "--headless --script /no/such/file.txt", "--players",
                             "--headless --level x", "--headless --language fr", "--language", "--headless --dump ''",
                             "--headless --screenshot ''", "--headless --script ''"}) {
        const Outcome r = run_ludo(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("ludo: ", 0), 0u) << r.err;
    }
}

// A script named on the command line that is no file is named for what it
// is (a folder, a FIFO, a device), and the run stops at once: a FIFO is not
// opened, so nothing waits for a writer.
TEST(CommandLine, AScriptThatIsNoFileIsNamedForWhatItIs) {
    const std::string dir = temp_dir("ludo-cli-kinds");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir, "is a folder, not a file"},
        {dir + "/fifo", "is a FIFO (a named pipe), not a file"},
        {"/dev/null", "is a device, not a file"},
        {dir + "/none.txt", "does not exist"},
    };
    for (const auto& [path, says] : cases) {
        const Outcome r = run_ludo("--headless --data-dir " + dir + " --script " + path);
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_EQ(r.err, "ludo: script file \"" + path + "\" " + says + " (see ludo --help)\n");
    }
}

// --level takes each level of the table and nothing past the last; --human
// plays as any of them; the help names them all.
TEST(CommandLine, TheLevelsAreThoseOfTheTable) {
    // The words are taken by value because the parser wants writable char pointers, which stay
    // valid until the lambda returns. No program name comes first and no null pointer ends the
    // array, so the parser must go by the count.
    const auto parse = [](std::vector<std::string> words, std::string& error) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return parse_command_line(static_cast<int>(argv.size()), argv.data(), error);
    };
    for (const ai::Level& l : ai::levels) {
        const std::string n = std::to_string(l.number);
        std::string error;
        const auto cl = parse({"simulate", "--level", n, "--human", "level" + n}, error);
        ASSERT_TRUE(cl) << error;
        EXPECT_EQ(cl->level, l.number);
        EXPECT_EQ(human_policy_level(cl->human), l.number);
        EXPECT_NE(std::string(usage_text()).find("level" + n), std::string::npos) << n;
    }
    // The values just outside the range at both ends: with a highest level of 5, these would be 0
    // and 6.
    for (const std::string& past : {std::string("0"), std::to_string(ai::highest_level() + 1)}) {
        std::string error;
        EXPECT_FALSE(parse({"--headless", "--level", past}, error)) << past;
        EXPECT_NE(error.find("from 1 to " + std::to_string(ai::highest_level())), std::string::npos) << error;
        EXPECT_FALSE(parse({"simulate", "--human", "level" + past}, error)) << past;
    }
}

TEST(CommandLine, AScriptWithAnUnknownCommandStopsNamingTheLine) {
    const std::string dir = temp_dir("ludo-cli-script");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the program opens it.
    std::ofstream(dir + "/bad.txt") << "# fine\nwait 0.1\nfly away\n";
    const Outcome r = run_ludo("--headless --data-dir " + dir + " --scene 2Player_AI --script " + dir + "/bad.txt");
    EXPECT_NE(r.status, 0);
    // Comment lines count in the numbering: the unknown command is on the third line, after the
    // comment and the wait.
    EXPECT_NE(r.err.find("bad.txt:3"), std::string::npos) << r.err;
}

// Without a display the windowed program and `make run`'s starter say, in
// one line, how to run the game headless, and fail; neither waits.
TEST(CommandLine, WithoutADisplayTheWindowSaysHowToRunHeadless) {
    const std::string dir = temp_dir("ludo-cli-nodisplay");
    const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 ";
    const std::string err_file = dir + "/err.txt";
    // The second command names a build folder that does not exist, since temp_dir has just emptied
    // its parent.
    for (const std::string& command : {no_display + LUDO_BINARY + " --data-dir " + dir,
                                       no_display + LUDO_SOURCE_DIR + "/scripts/run-game " + dir + "/no-build 1"}) {
        // The redirection truncates the file, so each command is judged by its own messages alone.
        const int raw = std::system((command + " >/dev/null 2>" + err_file).c_str());
        std::ifstream in(err_file);
        const std::string err((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_NE(WEXITSTATUS(raw), 0) << command;
        // The timeout command exits with 124 when it has to stop the program, which tells a hang
        // from a refusal.
        EXPECT_NE(WEXITSTATUS(raw), 124) << command << " waited";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << command << ": " << err;
        EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    }
}

// scripts/start-phases reads a start's moments: each once, in the order
// taken, none after the first frame; and none unless asked for.
TEST(CommandLine, AStartAskedForItsPhasesMarksEachMomentOnceInOrderBeforeItsFirstFrame) {
    const std::string dir = temp_dir("ludo-cli-phases");
    auto stderr_of = [&](const std::string& mark) {
        const std::string err_file = dir + "/err-" + mark + ".txt";
        const std::string cmd = "env LUDO_FIRST_FRAME_MARK=" + mark + " SDL_AUDIODRIVER=dummy " + LUDO_BINARY +
                                " --headless --data-dir " + dir + "/data-" + mark + " >/dev/null 2>" + err_file;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(err_file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    std::istringstream err(stderr_of("phases"));
    std::vector<std::pair<std::string, long long>> marks;
    long long first_frame = 0;
    for (std::string word; err >> word;) {
        if (word == "start_mark") {
            std::string name;
            long long ns = 0;
            err >> name >> ns;
            marks.emplace_back(name, ns);
        } else if (word == "first_frame_monotonic_ns") {
            err >> first_frame;
        }
    }
    const std::vector<std::string> order{"main", "game", "scene", "listed", "pictures", "copied"};
    ASSERT_EQ(marks.size(), order.size()) << err.str();
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(marks[i].first, order[i]);
        if (i > 0) {
            EXPECT_LE(marks[i - 1].second, marks[i].second) << order[i];
        }
    }
    EXPECT_LE(marks.back().second, first_frame);

    const std::string plain = stderr_of("1");
    EXPECT_EQ(plain.find("start_mark"), std::string::npos) << plain;
    EXPECT_NE(plain.find("first_frame_monotonic_ns"), std::string::npos) << plain;
}

// A seed repeats a run exactly, on screen too: the same seed and script give
// the same dump and the same picture, byte for byte (names, avatars, the
// computer's rolls and moves on its thread). Faces queued before the match
// opens reach its first roll.
TEST(CommandLine, TheSameSeedAndScriptGiveByteIdenticalDumpsAndScreenshots) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    std::string dumps[2], shots[2];
    for (int run = 0; run < 2; ++run) {
        // The two runs use folders with different names, so a path written into the dump would
        // also make the comparison fail.
        const std::string dir = temp_dir("ludo-cli-seed-" + std::to_string(run));
        // The first dump is taken one second after the tap, while the first roll's face is still
        // on the dice. The 40 seconds after it let the computer seats play before the final dump.
        std::ofstream(dir + "/play.txt") << "dice 6\nscene 2Player_AI\ntap dice_container1\nwait 1\n"
                                            "dump " << dir << "/first.json\nwait 40\n";
        const Outcome r = run_ludo("--headless --seed 7 --color 1 --players 4 --level 2 --data-dir " + dir + "/data --script " +
                                   dir + "/play.txt --dump " + dir + "/s.json --screenshot " + dir + "/s.png");
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream first(dir + "/first.json");
        const auto d = nlohmann::json::parse(first);
        // Stays empty if the dump has no such object, and the check below then fails.
        std::string face;
        for (const auto& o : d["objects"])
            if (o["name"] == "dice_container1") face = o["sprite"];
        EXPECT_EQ(face, "dice_6") << "the queued six did not reach the first roll";
        dumps[run] = read(dir + "/s.json");
        shots[run] = read(dir + "/s.png");
        // Two missing or empty files would compare equal, so both sizes are checked first.
        ASSERT_GT(dumps[run].size(), 1000u);
        ASSERT_GT(shots[run].size(), 10000u);
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the dumps differ";
    EXPECT_TRUE(shots[0] == shots[1]) << "the pictures differ";
}

// The terminal shows the warnings only; every line goes to ludo.log in the
// data folder, and to the terminal as well with --verbose.
TEST(CommandLine, TheLogGoesToTheDataFolderAndTheTerminalShowsItsWarnings) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string dir = temp_dir("ludo-cli-log");
    for (const bool verbose : {false, true}) {
        const std::string data = dir + (verbose ? "/verbose" : "/plain");
        // A settings file that cannot be read is a warning; a match's moves are not.
        std::filesystem::create_directories(data + "/settings.json");
        const Outcome r = run_ludo(std::string("--headless") + (verbose ? " --verbose" : "") + " --data-dir " + data +
                                   " --seed 3 --scene 2Player_AI --level 1 --after 30");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = read(data + "/ludo.log");
        EXPECT_NE(log.find("INFO  Level:1\n"), std::string::npos) << log.substr(0, 2000);
        EXPECT_NE(log.find("WARN  settings file " + data + "/settings.json cannot be read"), std::string::npos)
            << log.substr(0, 2000);
        EXPECT_NE(r.err.find("WARN: settings file " + data + "/settings.json cannot be read"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("INFO: Level:1\n") != std::string::npos, verbose) << r.err;
        if (!verbose) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

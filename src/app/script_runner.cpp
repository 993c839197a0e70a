/*
 * Drives a running game from lines of text: a line names a command, its arguments are checked, and
 * the command then acts on the engine, the match or the online session. Taps and other input are
 * followed by a frame, so the game has reacted before the next line is read. The first line that
 * fails ends the script with a message naming the script and the line, and what earlier lines did
 * stays done. A request to quit also ends it, but as a success with a flag set. The dump and
 * screenshot writers serve both the script commands and the headless run's own options.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>
#include <vector>

#include "app/game.h"
#include "board/board_layout.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "board/pawn_places.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "match_local/local_match.h"
#include "menus/home_controller.h"
#include "online_play/online_match.h"
#include "online_play/online_session.h"

namespace {

// The cast matters for bytes above 127, as in UTF-8 text: where char is signed they are negative,
// and std::isspace is undefined for such values.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The line's words, split at any white space.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && is_space(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        // White space at the end of a line leaves start equal to i, so no empty word is stored.
        // Callers rely on this when they read the first character of words[0].
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number: "12x", an empty word, "+3" and a value too large for int are
// all refused.
bool to_int(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool to_long(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// strtod also reads "nan" and "inf", so callers that need a range write the test as !(s >= 0 && s
// <= max), which NaN fails too.
bool to_double(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// The text after the first `n` words of a line, as typed.
std::string rest_after(const std::string& line, int n) {
    std::size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < line.size() && is_space(line[i])) ++i;
        while (i < line.size() && !is_space(line[i])) ++i;
    }
    // Drops just the one separator after the last skipped word; further spaces belong to the text.
    // For "type name  hi" with two spaces before hi, the result is " hi". A line that ends with
    // the skipped words gives an empty text.
    if (i < line.size()) ++i;
    return line.substr(std::min(i, line.size()));
}

// A press at the object's centre, as a player's finger would make it: it
// fails, saying what is on top, when the press would not reach the object.
std::string tap_object(Game& game, const engine::Object& o) {
    engine::Engine& e = game.engine();
    if (std::string miss = e.why_press_misses(o); !miss.empty()) return miss;
    e.inject_tap(e.world_to_screen(o.world_position()));
    e.frame();
    return {};
}

}  // namespace

bool write_dump(Game& game, const std::string& path, std::string* error) {
    // Texts that are not UTF-8 (a script's pref_text may store any bytes) are
    // written with U+FFFD in their place rather than ending the program.
    const std::string text = game.engine().dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string why;
    if (engine::write_whole_file(path, text, why)) return true;
    engine::warn("The dump ", path, " could not be written: ", why);
    if (error) *error = why;
    return false;
}

bool write_screenshot(Game& game, const std::string& path, std::string* error) {
    return game.engine().screenshot(path, error);
}

// The path doubles as the script's name, so a failing third line reads "path:3: ...". A file that
// cannot be read has no line to name, and its message carries the path alone.
ScriptResult run_script_file(Game& game, const std::string& path) {
    std::string text, why;
    if (!engine::read_small_file(path, kMaxScriptBytes, text, why)) return {false, path + ": cannot be read (" + why + ")"};
    return run_script_text(game, text, path);
}

ScriptResult run_script_text(Game& game, const std::string& text, const std::string& name, const ScriptLimits& limits) {
    engine::Engine& e = game.engine();
    // Sum of the seconds asked for by the wait lines so far, held against
    // limits.total_wait_seconds.
    double waited = 0;
    std::string line;
    int number = 0;
    // Captures by reference, so the message carries the value number has when the failure happens,
    // not the one it had here.
    auto fail = [&](const std::string& what) { return ScriptResult{false, name + ":" + std::to_string(number) + ": " + what}; };
    for (std::size_t at = 0; at < text.size();) {
        // find gives npos on a last line without a newline, and min turns that into the end of the
        // text. For "a\nb" the ends are 1 and 3, and at then becomes 4, which stops the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        line.assign(text, at, end - at);
        at = end + 1;
        ++number;
        // split would treat the carriage return as white space, but rest_after would keep it in
        // the text that type and pref_text pass on.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = split(line);
        // Skipped lines have already been counted, so reported numbers match the file. A # starts
        // a comment only as the line's first visible character; later in a line it is part of an
        // argument.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& cmd = words[0];
        const auto argc = words.size() - 1;
        if (cmd == "tap") {
            if (argc != 1) return fail("tap needs one object name");
            engine::Object* o = e.find_object(words[1]);
            if (!o) return fail("no object named \"" + words[1] + "\"");
            if (std::string miss = tap_object(game, *o); !miss.empty()) return fail("tap " + words[1] + ": " + miss);
        } else if (cmd == "tap_pawn") {
            // Player ids start at 1 and pawns at 0, hence the index [p - 1][k] below.
            int p = 0, k = 0;
            if (argc != 2 || !to_int(words[1], p) || !to_int(words[2], k) || p < 1 || p > 4 || k < 0 || k > 3)
                return fail("tap_pawn needs a player id 1..4 and a pawn 0..3");
            engine::Object* pawn = nullptr;
            if (auto* gm = ComputerMatch::gm; gm && gm->parentPlayer2[p - 1][k]) pawn = &gm->parentPlayer2[p - 1][k]->object();
            // Looked up after the computer match, so a local match wins if both exist, the same
            // preference as in place.
            if (auto* gm = LocalMatch::gm; gm && gm->parentPlayer2[p - 1][k]) pawn = &gm->parentPlayer2[p - 1][k]->object();
            if (!pawn) return fail("no match is running");
            if (std::string miss = tap_object(game, *pawn); !miss.empty()) return fail("tap_pawn: " + miss);
        } else if (cmd == "tap_at") {
            double x = 0, y = 0;
            if (argc != 2 || !to_double(words[1], x) || !to_double(words[2], y)) return fail("tap_at needs X Y in pixels");
            // Unlike tap, this does not ask what lies under the point: the press goes wherever the
            // pixels say.
            e.inject_tap({static_cast<float>(x), static_cast<float>(y)});
            e.frame();
        } else if (cmd == "back") {
            if (argc != 0) return fail("back takes no arguments");
            e.inject_back();
            e.frame();
        } else if (cmd == "type") {
            if (argc < 1) return fail("type needs an object name and a text");
            engine::Object* o = e.find_object(words[1]);
            if (!o) return fail("no object named \"" + words[1] + "\"");
            auto* field = o->get_component<engine::TextInput>();
            if (!field) return fail("\"" + words[1] + "\" is not a text field");
            // Passes on the line's own text rather than the split words, so inner spacing
            // survives. With no text given, an empty string is typed.
            field->type(rest_after(line, 2));
            e.frame();
        } else if (cmd == "wait") {
            double s = 0;
            if (argc != 1 || !to_double(words[1], s) || !(s >= 0 && s <= engine::kMaxRunSeconds))
                return fail("wait needs a number of seconds from 0 to " + std::to_string(static_cast<long>(engine::kMaxRunSeconds)));
            // Added before the wait runs, so a line that would pass the limit fails without
            // running at all: with a limit of 10, "wait 6" runs and a following "wait 5" makes 11
            // and is refused. A negative limit means no limit.
            waited += s;
            if (limits.total_wait_seconds >= 0 && waited > limits.total_wait_seconds)
                return fail("the waits of this run may take " + std::to_string(limits.total_wait_seconds) + " s in all");
            e.run_for(s);
        } else if (cmd == "dice") {
            std::vector<int> faces;
            for (std::size_t i = 1; i < words.size(); ++i) {
                int f = 0;
                if (!to_int(words[i], f) || f < 1 || f > 6) return fail("dice faces are 1..6, not \"" + words[i] + "\"");
                faces.push_back(f);
            }
            if (faces.empty()) return fail("dice needs at least one face");
            // Reached only when the whole list is valid, so one bad face leaves the dice as they
            // were.
            game.dice().force(faces);
        } else if (cmd == "place") {
            int p = 0, k = 0, total = 0;
            if (argc != 3 || !to_int(words[1], p) || !to_int(words[2], k) || !to_int(words[3], total) || p < 1 || p > 4 ||
                k < 0 || k > 3 || total < 0 || total > 57)
                return fail("place needs a player id 1..4, a pawn 0..3 and a total 0..57");
            std::string error;
            bool placed = false;
            // The two kinds of match keep a pawn's total in different fields, so the member
            // pointer tells place_pawn which one to use.
            if (auto* local = LocalMatch::gm)
                placed = board::place_pawn(*local, local->parentPlayer2[p - 1][k], &LocalMatchPawn::my_total_move2, p, k, total, error);
            else if (auto* gm = ComputerMatch::gm)
                placed = board::place_pawn(*gm, gm->parentPlayer2[p - 1][k], &ComputerMatchPawn::my_total_move, p, k, total, error);
            else return fail("no match is running");
            if (!placed) return fail(error);
        } else if (cmd == "pref") {
            int v = 0;
            if (argc != 2 || !to_int(words[2], v)) return fail("pref needs a key and a whole number");
            e.prefs().set_int(words[1], v);
        } else if (cmd == "pref_text") {
            if (argc < 1) return fail("pref_text needs a key and a text");
            e.prefs().set_text(words[1], rest_after(line, 2));
        } else if (cmd == "scene") {
            if (argc != 1) return fail("scene needs a scene name");
            // Checked before opening, so a misspelt name fails the line. No frame is run here
            // because game.open loads the scene at once and runs its first frame itself.
            if (!e.has_scene(words[1])) return fail("no scene named \"" + words[1] + "\"");
            game.open(words[1]);
        } else if (cmd == "resume") {
            if (argc != 0) return fail("resume takes no arguments");
            if (!HomeController::resume_saved_match(e)) return fail("there is no saved match to resume");
            // Scene changes are applied now and a frame is run, so the next line finds the resumed
            // match instead of the scene it was called from.
            e.apply_scene_changes();
            e.frame();
        } else if (cmd == "online_drop" || cmd == "online_offline" || cmd == "online_online") {
            if (argc != 0) return fail(cmd + " takes no arguments");
            auto* online = online_play::running_online_session(e);
            if (!online) return fail("Play Online has not been opened");
            if (cmd == "online_drop") online->drop();
            else if (cmd == "online_offline") online->go_offline();
            else online->come_online();
            e.frame();
        } else if (cmd == "online_wait") {
            // online_wait WHAT [VALUE] SECONDS: frames at the pace of real time (the server
            // and the other devices run on it) until the room is so, for at most SECONDS.
            double limit = 0;
            if (argc < 2 || argc > 3 || !to_double(words.back(), limit) || !(limit > 0 && limit <= 600))
                return fail("online_wait needs what to wait for (seated, link L, phase P, people N, event N, my_turn) "
                            "and at most 600 seconds");
            const std::string what = words[1];
            // The seconds are the last word, so a value is present only with three arguments:
            // "online_wait people 3 30" waits for 3 people for up to 30 s, while "online_wait
            // seated 30" has an empty value.
            const std::string value = argc == 3 ? words[2] : "";
            // Hides the line counter of the same name. fail captured the outer one, so its
            // messages still give the line.
            long long number = 0;
            if ((what == "people" || what == "event") && !to_long(value, number))
                return fail(what + " needs a number");
            auto* online = online_play::running_online_session(e);
            if (!online) return fail("Play Online has not been opened");
            auto holds = [&] {
                const auto& room = online->room();
                // d is const, and reading a missing key of a const json object is undefined, so
                // the session's dump must keep its link and phase entries.
                const nlohmann::json d = online->dump();
                if (what == "seated") return online->has_saved_room() && room.seat >= 0;
                if (what == "link") return d["link"] == value;
                if (what == "phase") return d["phase"] == value;
                if (what == "people") return room.people() >= number;
                // At least, not exactly: several events may arrive within one frame, and waiting
                // for event 5 when the last is 7 must succeed at once.
                if (what == "event") return online->last_event() >= number;
                if (what == "my_turn") return room.phase == online_play::RoomView::Phase::Match && room.match.turn == room.seat;
                return false;
            };
            // Without this test a misspelt condition would make holds return false until the time
            // ran out.
            if (what != "seated" && what != "link" && what != "phase" && what != "people" && what != "event" && what != "my_turn")
                return fail("online_wait cannot wait for \"" + what + "\"");
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
            // The condition is tested before the clock, so one that already holds costs no frame,
            // and one met by the last frame still counts.
            while (!holds()) {
                if (std::chrono::steady_clock::now() >= until)
                    return fail("online_wait " + what + (value.empty() ? "" : " " + value) + ": not so after " + words.back() + " s");
                // Taken before the frame, so the frame's own work counts towards its time slot;
                // after a slow frame sleep_until returns at once.
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000 / engine::Clock::kFramesPerSecond);
                e.frame();
                // The check after the command chain is not reached while this loop runs, so a quit
                // has to be noticed here.
                if (e.quit_requested()) return {true, "", true};
                std::this_thread::sleep_until(next);
            }
        } else if (cmd == "online_play") {
            // online_play SECONDS: this device's person plays the online match to its end,
            // as a person would, by taps on what is shown: the own dice when it is
            // the seat's turn, then the first own pawn that may walk the roll. Frames
            // run at up to eight times the pace of real time (the dice and the walks
            // are shown quicker; the server's turn timer of 60 s is far off); the line
            // fails after SECONDS.
            double limit = 0;
            if (argc != 1 || !to_double(words[1], limit) || !(limit > 0 && limit <= 900))
                return fail("online_play needs at most 900 seconds");
            auto* online = online_play::running_online_session(e);
            if (!online) return fail("Play Online has not been opened");
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
            for (;;) {
                // Fetched anew in each round, as is the match below, because a frame may change
                // which objects exist.
                auto drivers = e.components_of<online_play::OnlineMatch>();
                LocalMatch* gm = LocalMatch::gm;
                const bool shown = !drivers.empty() && drivers.front()->caught_up();
                // The flag alone is not enough: the loop goes on until the panel is active too, so
                // the next line of the script finds it on the screen.
                if (shown && gm && gm->game_over && gm->game_over_panel && gm->game_over_panel->active_in_hierarchy()) break;
                if (std::chrono::steady_clock::now() >= until)
                    return fail("online_play: the match did not end in " + words[1] + " s");
                // Counted in microseconds because the slots are short: at 60 frames a second one
                // would be 16666 / 8 = 2083 µs, which whole milliseconds would cut to 2.
                const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(1'000'000 / engine::Clock::kFramesPerSecond / 8);
                const int me = LocalMatch::my_player_id;
                engine::Object* target = nullptr;
                // Outside the own turn, or while the driver has not caught up, target stays null
                // and the round merely runs a frame.
                if (shown && gm && gm->online && !gm->game_over && gm->player_turn == me) {
                    if (gm->rolling_dice) {
                        target = gm->objects.container[static_cast<std::size_t>(me - 1)];
                    } else if (gm->move_id == me) {
                        // Takes the lowest-numbered pawn that can walk the roll, without weighing
                        // the moves. If none can, no tap is made.
                        for (auto* p : gm->parentPlayer2[static_cast<std::size_t>(me - 1)])
                            if (p && p->can_move_with(gm->dice_value)) {
                                target = &p->object();
                                break;
                            }
                    }
                }
                // tap_object runs a frame itself, so both branches advance the game by one frame a
                // round. A press that would be blocked fails the line instead of being tried
                // again.
                if (target) {
                    if (std::string miss = tap_object(game, *target); !miss.empty())
                        return fail("online_play: " + target->name + ": " + miss);
                } else {
                    e.frame();
                }
                if (e.quit_requested()) return {true, "", true};
                std::this_thread::sleep_until(next);
            }
        } else if (cmd == "screenshot") {
            if (argc != 1) return fail("screenshot needs a file name");
            // Refused before anything is drawn or opened, so a caller that clears write_files can
            // run a script without these two commands touching the disk.
            if (!limits.write_files) return fail("this run writes no files");
            std::string why;
            if (!write_screenshot(game, words[1], &why)) return fail("could not write " + words[1] + " (" + why + ")");
        } else if (cmd == "dump") {
            if (argc != 1) return fail("dump needs a file name");
            if (!limits.write_files) return fail("this run writes no files");
            std::string why;
            if (!write_dump(game, words[1], &why)) return fail("could not write " + words[1] + " (" + why + ")");
        } else {
            // An unknown word stops the script, so a mistyped step cannot be skipped while later
            // lines run on a wrong position.
            return fail("unknown command \"" + cmd + "\"");
        }
        // A stop signal ends the script at the end of the frame it came in.
        if (e.quit_requested()) return {true, "", true};
    }
    return {};
}

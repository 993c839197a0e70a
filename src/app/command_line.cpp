/*
 * Turns the program's arguments into one CommandLine value, or into a line of error text, and
 * writes the usage text. The parser walks the arguments once from left to right; its lambdas share
 * the index and the error string with the main loop. Parsing stops at the first argument that is
 * refused. The level names in the help, the messages and the checks come from ai::levels, so a
 * changed table changes them together.
 */
#include "app/command_line.h"
#include "online_play/online_session.h"

#include "ai/levels.h"
#include "engine/clock.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// Succeeds only when the whole text is a number: "12x" and "" are refused, and so is a value too
// large for an integer T. `out` may already be changed when the result is false.
template <typename T>
bool parse_number(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        const std::string s(text);
        out = static_cast<T>(std::strtod(s.c_str(), &end));
        // On empty text strtod stops where it began, which is also the end, so emptiness needs its
        // own test.
        return !s.empty() && end == s.c_str() + s.size();
    } else {
        // from_chars takes no leading space or plus sign, and a minus only for a signed T, so a
        // --seed of -1 is refused.
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && ptr == text.data() + text.size();
    }
}

// The levels, one after the other: "1, 2 or 3", "level1, level2 or level3"
// (the words joined by `or`), "level1|level2|level3" (by "|", `or` empty).
std::string level_list(std::string_view prefix, std::string_view between, std::string_view or_) {
    std::string out;
    for (std::size_t i = 0; i < ai::levels.size(); ++i) {
        // With three levels and " or ", i = 1 adds `between` and i = 2, the last, adds `or_`,
        // which gives "1, 2 or 3".
        if (i > 0) out += !or_.empty() && i + 1 == ai::levels.size() ? or_ : between;
        out += std::string(prefix) + std::to_string(ai::levels[i].number);
    }
    return out;
}

std::string human_policies(std::string_view between, std::string_view or_) {
    return "first" + std::string(between) + "random" + std::string(between) + level_list("level", between, or_);
}

// Why `path` cannot be read as a script, "" when it can: a FIFO, a device or
// a folder is named for what it is rather than taken for a missing file.
std::string not_a_script(const std::string& path) {
    namespace fs = std::filesystem;
    // Given an error_code, status reports a failure there instead of throwing, and the default
    // case puts it into words. Links are followed, so a link to a regular file passes.
    std::error_code ec;
    switch (fs::status(path, ec).type()) {
        case fs::file_type::regular: return "";
        case fs::file_type::not_found: return "does not exist";
        case fs::file_type::directory: return "is a folder, not a file";
        case fs::file_type::fifo: return "is a FIFO (a named pipe), not a file";
        case fs::file_type::character:
        case fs::file_type::block: return "is a device, not a file";
        case fs::file_type::socket: return "is a socket, not a file";
        default: return ec ? "cannot be examined (" + ec.message() + ")" : "is not a regular file";
    }
}

}  // namespace

// Compares with the full spelling of each level, so "level02" gives 0. The parser takes 0 for a
// wrong name, so no level may be numbered 0.
int human_policy_level(std::string_view name) {
    for (const ai::Level& level : ai::levels)
        if (name == "level" + std::to_string(level.number)) return level.number;
    return 0;
}

const char* usage_text() {
    // Built on the first call and kept for the rest of the run, so the pointer handed out stays
    // valid.
    static const std::string text = "Usage:\n"
           "  ludo [--data-dir DIR] [--dev] [--window WxH] [--language en|bn|hi]\n"
           "       [--scene NAME] [--script FILE] [--room CODE]  play in a window\n"
           "  ludo --headless [--data-dir DIR] [--seed N] [--scene NAME]\n"
           "       [--color C --players P --level L] [--script FILE]\n"
           "       [--screenshot FILE] [--dump FILE] [--after SECONDS] [--language en|bn|hi]\n"
           "       [--window WxH]                               draw at that size\n"
           "  ludo simulate --matches N --players P --level L [--seed S]\n"
           "       [--human " + human_policies("|", "") + "] [--json]\n"
           "  ludo --help | --version\n"
           "\n"
           "  --color C    1 red, 2 green, 3 yellow, 4 blue (the human's seat)\n"
           "  --players P  2, 3 or 4 seats\n"
           "  --level L    " + level_list("", ", ", " or ") + "\n"
           "  --dev        development run: no advertisements\n"
           "  --room CODE  open Play Online and join the room of that code\n"
           "  --verbose    every line of the log on the terminal too (the log is ludo.log\n"
           "               in the data folder; the terminal shows its warnings only)\n";
    return text.c_str();
}

std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error) {
    CommandLine cl;
    int i = 0;
    // "simulate" counts only as the first argument; further on it ends in the unknown argument
    // error.
    if (argc > 0 && std::string_view(argv[0]) == "simulate") {
        cl.mode = CommandLine::Mode::Simulate;
        i = 1;
    }
    // Steps i onto the value, and the loop's own ++i then passes it. The next argument is taken
    // whatever it looks like, so "--color -1" reaches the range check and gets that message.
    auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return std::nullopt;
        }
        return std::string_view(argv[++i]);
    };
    // Both limits are allowed values, and `out` is written only on success.
    auto int_in = [&](std::string_view flag, int lo, int hi, std::optional<int>& out) {
        auto v = value(flag);
        if (!v) return false;
        int n = 0;
        if (!parse_number(*v, n) || n < lo || n > hi) {
            error = std::string(flag) + " must be a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + std::string(*v) + "\"";
            return false;
        }
        out = n;
        return true;
    };
    // An empty name would be taken for no file at all: the run would write nothing.
    auto file_name = [&](std::string_view flag, std::string& out) {
        auto v = value(flag);
        if (!v) return false;
        if (v->empty()) {
            error = std::string(flag) + " needs a file name, not an empty one";
            return false;
        }
        out = *v;
        return true;
    };
    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Help and version return at once, so later arguments are not looked at: "--help --bogus"
        // gives the help, "--bogus --help" the error.
        if (a == "--help" || a == "-h") { cl.mode = CommandLine::Mode::Help; return cl; }
        if (a == "--version") { cl.mode = CommandLine::Mode::Version; return cl; }
        // After "simulate" the flag is accepted but leaves the mode alone.
        if (a == "--headless") { if (cl.mode == CommandLine::Mode::Window) cl.mode = CommandLine::Mode::Headless; continue; }
        if (a == "--dev") { cl.dev = true; continue; }
        if (a == "--verbose") { cl.verbose = true; continue; }
        if (a == "--json") { cl.json = true; continue; }
        if (a == "--data-dir") { auto v = value(a); if (!v) return std::nullopt; cl.data_dir = *v; continue; }
        if (a == "--scene") { auto v = value(a); if (!v) return std::nullopt; cl.scene = *v; continue; }
        if (a == "--room") {
            auto v = value(a);
            if (!v) return std::nullopt;
            const auto code = online_play::OnlineSession::normalise_code(std::string(*v));
            if (!code) {
                error = "--room must be a room's code: six letters and digits of " +
                        std::string(online_play::OnlineSession::kCodeAlphabet);
                return std::nullopt;
            }
            cl.room = *code;
            continue;
        }
        if (a == "--screenshot") { if (!file_name(a, cl.screenshot)) return std::nullopt; continue; }
        if (a == "--dump") { if (!file_name(a, cl.dump)) return std::nullopt; continue; }
        if (a == "--script") {
            if (!file_name(a, cl.script)) return std::nullopt;
            if (const std::string why = not_a_script(cl.script); !why.empty()) {
                error = "script file \"" + cl.script + "\" " + why;
                return std::nullopt;
            }
            continue;
        }
        if (a == "--seed") {
            auto v = value(a);
            std::uint64_t n = 0;
            // When no value follows, value() has already written its message, which must not be
            // replaced.
            if (!v || !parse_number(*v, n)) { if (v) error = "--seed must be a whole number"; return std::nullopt; }
            cl.seed = n;
            continue;
        }
        if (a == "--after") {
            auto v = value(a);
            // strtod also reads "nan", for which both comparisons are false. Asking for the
            // allowed range and negating the answer refuses it, where a test for "below 0 or above
            // the limit" would let it through.
            if (!v || !parse_number(*v, cl.after) || !(cl.after >= 0 && cl.after <= engine::kMaxRunSeconds)) {
                if (v) error = "--after must be a number of seconds from 0 to " + std::to_string(static_cast<long>(engine::kMaxRunSeconds));
                return std::nullopt;
            }
            continue;
        }
        if (a == "--language") {
            auto v = value(a);
            if (!v) return std::nullopt;
            cl.language = lang::from_code(*v);
            if (!cl.language) {
                error = "--language must be en (English), bn (Bengali) or hi (Hindi), not \"" + std::string(*v) + "\"";
                return std::nullopt;
            }
            continue;
        }
        if (a == "--color") { if (!int_in(a, 1, 4, cl.color)) return std::nullopt; continue; }
        if (a == "--players") { if (!int_in(a, 2, 4, cl.players)) return std::nullopt; continue; }
        // The first entry serves as the lowest level, so ai::levels has to stay in ascending
        // order.
        if (a == "--level") { if (!int_in(a, ai::levels.front().number, ai::highest_level(), cl.level)) return std::nullopt; continue; }
        if (a == "--matches") {
            std::optional<int> n;
            if (!int_in(a, 1, 100000000, n)) return std::nullopt;
            cl.matches = *n;
            continue;
        }
        if (a == "--human") {
            auto v = value(a);
            if (!v) return std::nullopt;
            cl.human = *v;
            if (cl.human != "first" && cl.human != "random" && human_policy_level(cl.human) == 0) {
                error = "--human must be " + human_policies(", ", " or ");
                return std::nullopt;
            }
            continue;
        }
        if (a == "--window") {
            auto v = value(a);
            if (!v) return std::nullopt;
            const auto x = v->find('x');
            int w = 0, h = 0;
            // For "540x960" x is 3, so the parts are "540" and "960"; "540x960x2" fails because
            // "960x2" is no whole number. The npos test comes first, since x + 1 would wrap to 0.
            if (x == std::string_view::npos || !parse_number(v->substr(0, x), w) || !parse_number(v->substr(x + 1), h) ||
                w < 100 || h < 100) {
                error = "--window must look like 540x960";
                return std::nullopt;
            }
            cl.window_width = w;
            cl.window_height = h;
            // Tells a size that was asked for from the default, which may be the same numbers.
            cl.window_given = true;
            continue;
        }
        error = "unknown argument \"" + std::string(a) + "\"";
        return std::nullopt;
    }
    // Done after the loop so that --scene and --room work in either order; a scene that was named
    // wins.
    if (!cl.room.empty() && cl.scene.empty()) cl.scene = "Online";
    return cl;
}

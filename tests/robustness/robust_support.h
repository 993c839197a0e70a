#pragma once
// Helpers of the robustness tests: a data folder of the test's own, the real
// game built headless on the virtual clock, and the invariants that must hold
// after every frame of any run.
#include <gtest/gtest.h>

#include <grp.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/log.h"
#include "match_ai/computer_match_pawn.h"
#include "match_local/local_match_pawn.h"
#include "match_ai/computer_match.h"
#include "match_local/local_match.h"
#include "headless_game_options.h"
#include "temp_folder.h"

namespace robust {

// Keeps the game's log lines off the test's output while alive (captures still hear them).
class QuietLog {
public:
    QuietLog() { engine::set_log_quiet(true); }
    ~QuietLog() { engine::set_log_quiet(false); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Bytes that SQLite will never take for a database.
inline std::string garbage(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>("not a database, "[i % 16]);
    return s;
}

// A plain look into a SQLite file, past the code under test: the first
// column of every row of `sql`; nullopt when the file cannot be read.
inline std::optional<std::vector<std::string>> sql_rows(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file + "?mode=ro";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::vector<std::string>> out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        out.emplace();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            out->push_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        if (rc != SQLITE_DONE) out.reset();
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return out;
}

inline std::string quick_check(const std::string& file) {
    auto rows = sql_rows(file, "PRAGMA quick_check");
    return rows && !rows->empty() ? rows->front() : "unreadable";
}

// Threads of this process, as the kernel counts them.
inline int os_threads() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// A match against the computer (colour 1, two seats) that the human wins with
// one roll: three pawns home, the fourth one step before, a one.
inline constexpr const char* kWinningRoll =
    "place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56\ndice 1\ntap dice_container1\nwait 3\n";

// The text of a scene object, "" when there is none.
inline std::string text_of(engine::Engine& e, const std::string& name) {
    engine::Object* o = e.find_object(name);
    auto* t = o ? o->text() : nullptr;
    return t ? t->text : "";
}

// Runs `body` in a child process and hands back what it printed to `out` and
// how it ended. With `unprivileged`, a child of root gives up root first (to
// the user nobody), so that file permissions bind it as they bind a player.
struct ChildResult {
    int status = -1;      // exit code, or -signal
    std::string out;
};

inline ChildResult in_child(const std::function<void(std::ostream& out)>& body, bool unprivileged = false) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(fds[0]);
        if (unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        std::ostringstream out;
        body(out);
        const std::string text = out.str();
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + sent, text.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
        ::_exit(0);   // no exit handlers of the parent's copy run in the child
    }
    ::close(fds[1]);
    ChildResult r;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return r;
}

// "key=value" lines, as the children above print their findings.
inline std::map<std::string, std::string> facts(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Makes a folder and what is in it readable but not writable for everybody
// but root (who gives root up in in_child to feel it).
inline void make_read_only(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
}

// ---------------------------------------------------------------------------
// Invariants. Each returns "" when it holds, else what is wrong.

inline int total_of(const ComputerMatchPawn& p) { return p.my_total_move; }
inline int total_of(const LocalMatchPawn& p) { return p.my_total_move2; }
inline bool capture_walk_may_run(const ComputerMatch&) { return false; }   // totals reset at once
inline bool capture_walk_may_run(const LocalMatch& gm) { return !gm.turn_complete2; }

// Every pawn stands in exactly the list of the cell its place names (its
// common cell for totals 1..51, its home-column cell for 52..57, no list in
// base or while it walks), at the place its total gives; totals stay in 0..57;
// no list holds a pawn twice or a pawn of another match. The one exception is
// a pawn of the local match being walked back after a capture: its total is
// reset when the walk ends, and until then it stands in no list while the
// capturer holds its old cell.
template <typename Controller>
std::string board_problem(Controller& gm) {
    using Pawn = typename Controller::Pawn;
    auto* holder = [&] {
        if constexpr (std::is_same_v<Pawn, ComputerMatchPawn>) return gm.path_holder;
        else return gm.parentPlayer2[0][0] ? gm.parentPlayer2[0][0]->paths : nullptr;
    }();
    if (!holder) return "the match has no path holder";
    std::set<const Pawn*> pawns;
    for (auto& row : gm.parentPlayer2)
        for (Pawn* p : row) {
            if (!p) return "a seat lacks a pawn";
            pawns.insert(p);
        }
    if (pawns.size() != 16) return "the pawns are not sixteen distinct ones";

    // Where each pawn is listed.
    using CellPtr = std::remove_reference_t<decltype(holder->common_path_points.front())>;
    std::map<const Pawn*, std::vector<CellPtr>> listed;
    auto scan = [&](CellPtr cell) -> std::string {
        std::set<const Pawn*> seen;
        for (const Pawn* p : cell->pieces) {
            if (!pawns.count(p)) return "a cell lists a pawn of no seat";
            if (!seen.insert(p).second) return "a cell lists a pawn twice";
            listed[p].push_back(cell);
        }
        return "";
    };
    if (holder->common_path_points.size() != 52) return "the common path has not 52 cells";
    for (CellPtr c : holder->common_path_points)
        if (auto e = scan(c); !e.empty()) return e;
    for (int pos = 0; pos < 4; ++pos) {
        auto* column = holder->home_column(pos);
        if (!column || column->size() != 6) return "a home column has not 6 cells";
        for (CellPtr c : *column)
            if (auto e = scan(c); !e.empty()) return e;
    }

    int sent_home = 0;
    for (int id = 1; id <= 4; ++id) {
        const int position = gm.board_position_of(id);
        for (int k = 0; k < 4; ++k) {
            const Pawn& p = *gm.parentPlayer2[id - 1][k];
            const int total = total_of(p);
            std::ostringstream who;
            who << "pawn " << id << "/" << k << " (total " << total << ", place " << p.my_current_position << ")";
            if (total < 0 || total > 57) return who.str() + ": total outside 0..57";
            const auto& lists = listed[&p];
            if (lists.size() > 1) return who.str() + " stands in " + std::to_string(lists.size()) + " lists";
            const bool walking = p.anim && p.anim->get_bool("move");
            CellPtr expected = nullptr;
            if (!walking && total >= 1 && total <= 51) {
                if ((p.my_initial_index + total) % 52 != p.my_current_position)
                    return who.str() + ": its place is not its start cell plus its total";
                expected = holder->common_path_points[static_cast<std::size_t>(p.my_current_position)];
            } else if (!walking && total >= 52) {
                if (p.my_current_position != total - 52) return who.str() + ": its home-column place is not total - 52";
                if (position < 0) return who.str() + ": its seat has no board position";
                expected = (*holder->home_column(position))[static_cast<std::size_t>(total - 52)];
            }
            const CellPtr actual = lists.empty() ? nullptr : lists.front();
            if (actual == expected) continue;
            // A pawn of the local match being walked back after a capture.
            if (!actual && expected && total <= 51 && capture_walk_may_run(gm) && ++sent_home == 1) {
                bool capturer_there = false;
                for (const Pawn* q : expected->pieces) capturer_there = capturer_there || q->player_type != p.player_type;
                if (capturer_there) continue;
            }
            if (walking) return who.str() + " walks but stands in a list";
            return who.str() + (actual ? " stands in the wrong list" : " stands in no list");
        }
    }
    return "";
}

// Every timed sequence belongs to a component that is alive in a running
// scene, and every live component is in one.
inline std::string lifetime_problem(engine::Engine& e) {
    std::size_t owned = 0;
    const auto components = e.components_of<engine::Component>();
    for (engine::Component* c : components) {
        if (c->destroyed()) return std::string("a destroyed ") + c->type_name() + " is still in its scene";
        owned += e.scheduler().count(c);
    }
    if (owned != e.scheduler().count())
        return std::to_string(e.scheduler().count() - owned) + " timed sequence(s) of no live component still run";
    if (components.size() != e.live_component_count())
        return std::to_string(e.live_component_count()) + " live components, " + std::to_string(components.size()) +
               " in the running scenes";
    return "";
}

// At most one match controller, the static `gm` of each class naming it (or
// nothing), and at most one search thread, owned by that controller.
inline std::string controller_problem(engine::Engine& e) {
    const auto ai = e.components_of<ComputerMatch>();
    const auto local = e.components_of<LocalMatch>();
    if (ai.size() + local.size() > 1)
        return std::to_string(ai.size() + local.size()) + " match controllers are alive";
    if (ComputerMatch::gm != (ai.empty() ? nullptr : ai.front()))
        return "GameManager_For_2Player_AI::gm names no live controller";
    if (LocalMatch::gm != (local.empty() ? nullptr : local.front()))
        return "GameManager_For_4Player::gm names no live controller";
    return "";
}

// Whether `world` lies within a hair of an edge of the object's collider.
inline bool on_collider_edge(const engine::Object* o, engine::Vec2 world) {
    if (!o || !o->collider) return false;
    constexpr float hair = 1e-4f;
    const engine::Vec2 c = o->world_position(), ws = o->world_scale();
    const float hw = std::abs(o->collider->x * ws.x) / 2, hh = std::abs(o->collider->y * ws.y) / 2;
    return std::abs(std::abs(world.x - c.x) - hw) < hair || std::abs(std::abs(world.y - c.y) - hh) < hair;
}

// The object with a collider under `world` that the player sees on top: the
// one drawn last there. Drawing goes scene after scene in one list sorted by
// depth, larger first, equal depths in scene and creation order; the
// overlay is drawn after every scene.
inline const engine::Object* drawn_on_top(const engine::Engine& e, engine::Vec2 world) {
    auto under = [&](const engine::Object& o) {
        if (!o.collider || !o.active_in_hierarchy()) return false;
        const engine::Vec2 c = o.world_position(), ws = o.world_scale();
        const float hw = std::abs(o.collider->x * ws.x) / 2, hh = std::abs(o.collider->y * ws.y) / 2;
        return std::abs(world.x - c.x) <= hw && std::abs(world.y - c.y) <= hh;
    };
    auto last_drawn = [&](const std::vector<engine::Scene*>& layer) -> const engine::Object* {
        std::vector<const engine::Object*> drawn;
        for (engine::Scene* s : layer)
            for (engine::Object* o : s->objects()) drawn.push_back(o);
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const engine::Object* a, const engine::Object* b) { return a->world_depth() > b->world_depth(); });
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
            if (under(**it)) return *it;
        return nullptr;
    };
    const std::vector<engine::Scene*> loaded = e.loaded_scenes();
    std::vector<engine::Scene*> overlay;
    for (engine::Scene* s : e.running_scenes())
        if (std::find(loaded.begin(), loaded.end(), s) == loaded.end()) overlay.push_back(s);
    if (const engine::Object* o = last_drawn(overlay)) return o;
    return last_drawn(loaded);
}

// Everything above, for the frame that has just ended.
inline std::string frame_problem(Game& game) {
    engine::Engine& e = game.engine();
    if (auto p = lifetime_problem(e); !p.empty()) return p;
    if (auto p = controller_problem(e); !p.empty()) return p;
    if (auto* gm = ComputerMatch::gm; gm && gm->started())
        if (auto p = board_problem(*gm); !p.empty()) return "match against the computer: " + p;
    if (auto* gm = LocalMatch::gm; gm && gm->started())
        if (auto p = board_problem(*gm); !p.empty()) return "local match: " + p;
    return "";
}

}  // namespace robust

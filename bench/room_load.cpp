// The load a ludo-server process holds: rooms of four bot clients on
// 127.0.0.1, each seat rolling and moving as soon as the rules let it (a
// finished match is left and a new room made at once), added in steps up to
// a few thousand rooms. At each step: the 99th percentile from a command sent
// to its answer, the server's resident memory per room and its CPU per move.
// Prints one JSON object; scripts/bench puts its figures into bench.json.
//   room_load [--server PATH] [--steps 100,250,500,1000,2000,3000] [--seconds S] [--think-ms MS]
//             [--server-threads N] [--bot-threads N]
// With --think-ms every bot waits that long before each roll and each move it
// chooses, as a person (or the game's computer seat, 0.9 s) does.
#include <utility>   // before Beast: Boost 1.74 uses std::exchange without it under C++20

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../tests/server/ws_client.h"

namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// A field of a message the server wrote (flat keys, no spaces): the bots read
// only the few they act on, without parsing every event whole.
std::string_view field(std::string_view text, std::string_view key) {
    // The pattern is the key with its quotes and colon, so looking for e finds "e": and not the
    // tail of "code":. For {"t":"event","seat":"2"} and the key seat it returns 2. The result is a
    // view into the message and holds only as long as that text does; a key that is not there
    // gives an empty view.
    std::string pattern;
    pattern.reserve(key.size() + 3);
    pattern += '"';
    pattern += key;
    pattern += "\":";
    const auto at = text.find(pattern);
    if (at == std::string_view::npos) return {};
    std::size_t start = at + pattern.size();
    // A quoted value runs to the next quote, with no handling of escapes; one that is never closed
    // counts as empty.
    if (start < text.size() && text[start] == '"') {
        const auto end = text.find('"', start + 1);
        return end == std::string_view::npos ? std::string_view() : text.substr(start + 1, end - start - 1);
    }
    // A bare value, such as a number, ends at the next comma or closing brace.
    std::size_t end = start;
    while (end < text.size() && text[end] != ',' && text[end] != '}') ++end;
    return text.substr(start, end - start);
}

// Reads plain digits: "42" goes 4, then 42. Empty text, a minus sign or any other character gives
// -1, which no id handed out here equals, so a message without an id matches no command.
std::int64_t number(std::string_view text) {
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return text.empty() ? -1 : n;
}

// How long a bot waits before each roll and each move it chooses.
std::chrono::milliseconds think{0};

// Each worker has one, shared by its tables and written on that worker's thread alone, so it needs
// no lock. Latencies and moves are recorded only while measuring is true.
struct Stats {
    std::vector<double> latencies_ms;
    long moves = 0;
    bool measuring = false;
};

// Bot keeps a reference to its table and Table owns its bots, so the name has to be known before
// either is defined.
class Table;

// One bot: a seat's connection, acting on the events it is sent.
class Bot {
public:
    Bot(net::io_context& io, Table& table, int index) : ws_(io), timer_(io), table_(table), index_(index) {}
    // A roll or a move after the bots' thinking time (none: at once).
    void act(Json j);
    void connect(unsigned short port, std::function<void(bool)> done);
    std::int64_t send(Json j, bool timed);
    void read();
    void on_message(std::string_view m);

    beast::websocket::stream<beast::tcp_stream> ws_;
    net::steady_timer timer_;
    Table& table_;
    int index_;
    // The seat as the server wrote it, kept as text and compared with the seat of each event.
    std::string seat;
    // Ids start at 1, which leaves 0 free to mean "none" in pending_id and leave_id.
    std::int64_t next_id = 1;
    // Messages waiting to go out; the front one is being written and must stay in place until its
    // write has ended.
    std::deque<std::string> queue_;
    beast::flat_buffer buffer_;
    std::int64_t pending_id = 0;
    Clock::time_point sent_at;
    // The pawn last offered for the current roll, 0 to 3, or -1 when no move is being tried.
    int trying_pawn = -1;
    // Set by this seat's rolled event and cleared by its moved or lost_turn event; read when the
    // roll's ack arrives, to tell whether a pawn still has to be chosen.
    bool rolled_needs_move = false;
    std::int64_t leave_id = 0;
};

// Four bots sharing one room after another. Bot 0 creates and starts each room and is the one that
// reports its events here, so an event that reaches all four connections is counted once.
class Table {
public:
    Table(net::io_context& io, Stats& stats) : stats(stats) {
        for (int k = 0; k < 4; ++k) bots.push_back(std::make_unique<Bot>(io, *this, k));
    }
    void open(unsigned short port, std::function<void(bool)> done) {
        // The counters are shared because the connect handlers run after this call has returned.
        // The fourth result, good or bad, calls done exactly once; a room is made only if all four
        // connected.
        auto left = std::make_shared<int>(4);
        auto ok = std::make_shared<bool>(true);
        for (auto& b : bots)
            b->connect(port, [this, left, ok, done](bool fine) {
                *ok = *ok && fine;
                if (--*left == 0) {
                    if (*ok) new_room();
                    done(*ok);
                }
            });
    }
    void new_room() {
        joined = 0;
        bots[0]->send({{"t", "create"}, {"v", 1}, {"name", "Bot"}, {"avatar", "avatar_0"}}, false);
    }
    // Reached from bot 0's welcome: the other three can join only once the code is known.
    void room_made(const std::string& made) {
        code = made;
        for (int k = 1; k < 4; ++k)
            bots[static_cast<std::size_t>(k)]->send({{"t", "join"}, {"v", 1}, {"code", code}, {"name", "Bot"}, {"avatar", "avatar_1"}}, false);
    }
    void someone_joined() {
        // Equality rather than "at least" sends start once for a room; the count goes back to 0 in
        // new_room.
        if (++joined == 4) bots[0]->send({{"t", "start"}}, false);
    }
    void match_ended() {
        left = 0;
        // Each bot keeps the id of its own leave, by which on_message recognises the ack.
        for (auto& b : bots) b->leave_id = b->send({{"t", "leave"}}, false);
    }
    void someone_left() {
        // The next room waits for all four acks, so no bot is asked to create or join while still
        // in the old match.
        if (++left == 4) new_room();
    }

    Stats& stats;
    std::vector<std::unique_ptr<Bot>> bots;
    std::string code;
    int joined = 0;
    int left = 0;
};

// Connects, then shakes hands, then starts reading. Each path calls done once, with false if
// either step failed.
void Bot::connect(unsigned short port, std::function<void(bool)> done) {
    beast::get_lowest_layer(ws_).async_connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                                               [this, done](beast::error_code ec) {
                                                   if (ec) return done(false);
                                                   // Without this, Nagle's algorithm could hold small
                                                   // commands back and the delay would count as the
                                                   // server's latency.
                                                   beast::get_lowest_layer(ws_).socket().set_option(net::ip::tcp::no_delay(true), ec);
                                                   ws_.async_handshake("127.0.0.1", "/", [this, done](beast::error_code e) {
                                                       if (!e) read();
                                                       done(!e);
                                                   });
                                               });
}

// Numbers the message, queues it and returns its id; a pong carries no id and returns 0. With
// next_id at 7 the message gets 7, 7 is returned and the next one will be 8.
std::int64_t Bot::send(Json j, bool timed) {
    const std::int64_t id = j["t"] == "pong" ? 0 : next_id;
    if (j["t"] != "pong") {
        j["id"] = next_id++;
        if (timed) {
            // Only one timed command is tracked at a time. The clock starts before queueing, so
            // time spent behind earlier messages is part of the latency.
            pending_id = j["id"];
            sent_at = Clock::now();
        }
    }
    queue_.push_back(j.dump());
    // Beast allows one write at a time on a stream. More than one entry means a write is under
    // way, and its handler will go on to this message.
    if (queue_.size() > 1) return id;
    // The lambda is handed itself so that it can start the next write. The handler holds a copy,
    // since the local one is gone by the time the write completes.
    const auto write = [this](auto& self) -> void {
        ws_.text(true);
        ws_.async_write(net::buffer(queue_.front()), [this, self](beast::error_code ec, std::size_t) {
            if (ec) return;
            queue_.pop_front();
            if (!queue_.empty()) self(self);
        });
    };
    write(write);
    return id;
}

// The command is stamped in send, after the wait, so thinking time never enters the latency.
void Bot::act(Json j) {
    if (think.count() == 0) {
        send(std::move(j), true);
        return;
    }
    // Setting a new expiry cancels a wait still pending, whose handler then gets an error and
    // sends nothing: one delayed command per bot at most.
    timer_.expires_after(think);
    timer_.async_wait([this, j = std::move(j)](beast::error_code ec) mutable {
        if (!ec) send(std::move(j), true);
    });
}

// Keeps one read outstanding: each handler deals with its message and then asks for the next. An
// error ends the chain.
void Bot::read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
        if (ec) return;
        // Copied out before the buffer is emptied, because the views that field returns point into
        // this text.
        const std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        on_message(text);
        read();
    });
}

// Drives the whole bot: welcome gives the seat, a turn event leads to a roll, the roll's ack to a
// move, and a refused move to the next pawn. Pings are answered first and touch none of that
// state.
void Bot::on_message(std::string_view m) {
    const std::string_view t = field(m, "t");
    if (t == "ping") {
        send({{"t", "pong"}, {"ts", number(field(m, "ts"))}}, false);
        return;
    }
    if (t == "welcome") {
        seat = field(m, "seat");
        if (index_ == 0) table_.room_made(std::string(field(m, "code")));
        return;
    }
    if (t == "event") {
        const std::string_view e = field(m, "e");
        const std::string_view s = field(m, "seat");
        if (e == "joined" && index_ == 0) table_.someone_joined();
        if (e == "turn" && s == seat) {
            // (The answer to a move that gave a roll again comes after this turn.)
            trying_pawn = -1;
            act({{"t", "roll"}});
        }
        if (e == "rolled" && s == seat) rolled_needs_move = true;
        if ((e == "moved" || e == "lost_turn") && s == seat) rolled_needs_move = false;
        // Bot 0 alone counts, or one move could be counted once per connection.
        if (e == "moved" && index_ == 0 && table_.stats.measuring) ++table_.stats.moves;
        if (e == "ended" && index_ == 0) table_.match_ended();
        return;
    }
    const std::int64_t id = number(field(m, "id"));
    if ((t == "ack" || t == "error") && id == pending_id && pending_id != 0) {
        if (table_.stats.measuring)
            table_.stats.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent_at).count());
        // Cleared before the follow-up below, since act without thinking time sends at once and
        // sets a new pending id.
        pending_id = 0;
        // A roll that left a choice: the first pawn the server takes.
        if (t == "ack" && rolled_needs_move && trying_pawn < 0) {
            trying_pawn = 0;
            act({{"t", "move"}, {"pawn", 0}});
            return;
        }
        if (t == "error" && field(m, "code") == "illegal_move" && trying_pawn >= 0 && trying_pawn < 3) {
            // The next pawn is tried at once, without thinking time, and timed as a command of its
            // own. If pawns 0 and 1 are refused, pawn 2 follows; after pawn 3 there is nothing
            // left to try and the state is reset below.
            ++trying_pawn;
            send({{"t", "move"}, {"pawn", trying_pawn}}, true);
            return;
        }
        trying_pawn = -1;
        return;
    }
    // A leave is sent untimed, so its ack does not match pending_id and comes through to here.
    if (t == "ack" && id == leave_id && leave_id != 0) {
        leave_id = 0;
        table_.someone_left();
    }
}

// CPU seconds are the total since the process started, so use over a period is the difference of
// two readings; the memory is the current value.
struct ProcStat {
    double cpu_s = 0;
    double rss_kb = 0;
};

ProcStat read_proc(pid_t pid) {
    ProcStat s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so splitting starts after the last closing one.
    const auto close = text.rfind(')');
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // Index 0 is the file's third field, so field n sits at n - 3: 14 and 15 are at 11 and 12.
    // They are clock ticks, hence the division by the tick rate.
    std::vector<std::string> fields;
    while (rest >> field) fields.push_back(field);
    // Fields 14 and 15 of the file (utime, stime) are 12 and 13 here.
    if (fields.size() > 13) s.cpu_s = (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) s.rss_kb = std::stod(line.substr(6));
    return s;
}

// Sorts its own copy and picks one element without interpolating: 150 values at 0.99 give index
// 148. The cap keeps p = 1 inside the vector, and no values give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::string server_path = LUDO_SERVER_BINARY;
    std::vector<int> steps{100, 250, 500, 1000, 2000, 3000};
    double seconds = 4;
    std::string server_threads = "4";
    int bot_threads = 8;
    // Options come in pairs of name and value; a last name without a value is not read, and an
    // unknown name is skipped along with its value.
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string a = argv[k];
        if (a == "--server") server_path = argv[k + 1];
        else if (a == "--think-ms") think = std::chrono::milliseconds(std::stoi(argv[k + 1]));
        else if (a == "--seconds") seconds = std::stod(argv[k + 1]);
        else if (a == "--server-threads") server_threads = argv[k + 1];
        else if (a == "--bot-threads") bot_threads = std::max(1, std::stoi(argv[k + 1]));
        else if (a == "--steps") {
            steps.clear();
            std::stringstream list(argv[k + 1]);
            for (std::string n; std::getline(list, n, ',');) steps.push_back(std::stoi(n));
        }
    }
    // Four connections a room on each side of loopback: the open-file limit as high as it goes.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Sets 64 descriptors aside and counts four per room: a limit of 1024 allows 240 rooms. The
    // first step above this ends the run.
    const auto most_rooms = static_cast<int>((files.rlim_cur - 64) / 4);

    const auto dir = std::filesystem::temp_directory_path() / ("ludo-room-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Port 0 lets the system pick a free one; the bots use the port found in server.port.
    server_test::ServerProcess server(server_path, {"--port", "0", "--db", (dir / "rooms.sqlite").string(), "--message-rate",
                                                    "1000000", "--join-attempts", "1000000", "--threads", server_threads});
    if (server.port == 0) {
        std::cerr << "room_load: the server did not start: " << server.first_line << "\n";
        return 1;
    }
    // The bots on threads of their own, each its own rooms: the client side is not what is measured.
    struct Worker {
        // Declared before the tables, so it is destroyed after them: their sockets and timers need
        // a living io_context.
        net::io_context io;
        // Keeps run() from returning while the worker has no rooms yet.
        net::executor_work_guard<net::io_context::executor_type> guard{io.get_executor()};
        Stats stats;
        std::vector<std::unique_ptr<Table>> tables;
        // Rooms whose four connections are not all settled, and rooms where at least one failed.
        // Only the worker's thread changes them.
        int opening = 0, failed = 0;
        std::thread thread;
    };
    const int kWorkers = bot_threads;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int k = 0; k < kWorkers; ++k) {
        workers.push_back(std::make_unique<Worker>());
        Worker* w = workers.back().get();
        w->thread = std::thread([w] { w->io.run(); });
    }
    // Runs `f` on each worker's thread and waits for it.
    const auto on_workers = [&](const std::function<void(Worker&)>& f) {
        // Workers are taken one after another, each waited for, so f may add to the caller's
        // variables without a lock. Calling this from a worker's own thread would wait for itself
        // forever.
        for (auto& w : workers) {
            std::promise<void> done;
            net::post(w->io, [&] {
                f(*w);
                done.set_value();
            });
            done.get_future().wait();
        }
    };
    // Taken before any room exists; memory per room is the growth over this.
    const ProcStat idle = read_proc(server.pid());
    Json growth = Json::array();
    Json result;
    int held = 0, total = 0;
    double p99_at_held = 0, kb_at_held = 0, cpu_at_held = 0;
    for (int rooms : steps) {
        if (rooms > most_rooms) break;
        // Steps are totals, not increments: going from 100 to 250 opens 150 more and keeps the
        // first 100 running.
        const int adding = rooms - total;
        on_workers([&](Worker& w) {
            // The first worker takes the remainder: 150 rooms over 8 workers are 18 each, and 24
            // for the first.
            const int mine = adding / kWorkers + (&w == workers.front().get() ? adding % kWorkers : 0);
            for (int k = 0; k < mine; ++k) {
                w.tables.push_back(std::make_unique<Table>(w.io, w.stats));
                ++w.opening;
                w.tables.back()->open(server.port, [&w](bool ok) {
                    --w.opening;
                    w.failed += !ok;
                });
            }
        });
        total = rooms;
        // Starts at 1 so that the loop looks at least once. With 400 rounds of 50 ms the rooms get
        // about 20 seconds to connect.
        int opening = 1, failed = 0;
        for (int k = 0; k < 400 && opening > 0; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opening = failed = 0;
            on_workers([&](Worker& w) {
                opening += w.opening;
                failed += w.failed;
            });
        }
        if (failed > 0 || opening > 0) {
            std::cerr << "room_load: " << failed << " rooms could not connect at " << rooms << "\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));   // every room under way
        on_workers([](Worker& w) {
            w.stats.latencies_ms.clear();
            w.stats.moves = 0;
            w.stats.measuring = true;
        });
        const ProcStat before = read_proc(server.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const ProcStat after = read_proc(server.pid());
        Stats all;
        on_workers([&](Worker& w) {
            // Stopping and copying happen in one handler, so no answer can slip in between them.
            w.stats.measuring = false;
            all.latencies_ms.insert(all.latencies_ms.end(), w.stats.latencies_ms.begin(), w.stats.latencies_ms.end());
            all.moves += w.stats.moves;
        });
        const double p99 = percentile(all.latencies_ms, 0.99);
        // With 10,000 kB idle and 30,000 kB now, 250 rooms come to 80 kB each.
        const double kb = (after.rss_kb - idle.rss_kb) / rooms;
        // Two CPU seconds over 50,000 moves are 40 microseconds a move; a period without moves
        // reports 0 instead of dividing by it.
        const double cpu_us = all.moves > 0 ? (after.cpu_s - before.cpu_s) * 1e6 / static_cast<double>(all.moves) : 0;
        growth.push_back({{"rooms", rooms},
                          {"p50_ms", std::round(percentile(all.latencies_ms, 0.5) * 1000) / 1000},
                          {"p99_ms", std::round(p99 * 1000) / 1000},
                          {"kb_per_room", std::round(kb * 10) / 10},
                          {"cpu_us_per_move", std::round(cpu_us * 10) / 10},
                          {"moves_per_s", std::round(static_cast<double>(all.moves) / seconds)},
                          {"server_cpu_pct", std::round((after.cpu_s - before.cpu_s) * 100 / seconds)},
                          {"commands", all.latencies_ms.size()}});
        std::cerr << "room_load: " << growth.back().dump() << "\n";
        // A step at 100 ms or more stays in the growth list but does not become the held one, so
        // the headline figures are those of the last step below that limit, or 0 if there was
        // none.
        if (p99 >= 100) break;
        held = rooms;
        p99_at_held = p99;
        kb_at_held = kb;
        cpu_at_held = cpu_us;
    }
    result["room_load_rooms"] = held;
    result["room_p99_ms"] = std::round(p99_at_held * 1000) / 1000;
    result["room_kb_per_room"] = std::round(kb_at_held * 10) / 10;
    result["room_cpu_us_per_move"] = std::round(cpu_at_held * 10) / 10;
    result["room_load_growth"] = growth;
    std::cout << result.dump() << std::endl;
    // Timers and sockets are closed on the thread that runs their handlers, as they must not be
    // used from two threads at once.
    on_workers([](Worker& w) {
        for (auto& t : w.tables)
            for (auto& b : t->bots) {
                b->timer_.cancel();
                beast::get_lowest_layer(b->ws_).close();
            }
        w.guard.reset();
        // Makes run() return even with handlers still queued, which lets the join below finish.
        w.io.stop();
    });
    // A std::thread destroyed while still joinable ends the program, so every worker is joined
    // before the vector goes.
    for (auto& w : workers) w->thread.join();
    // The server is stopped before its folder is removed, as its database lies in there.
    server.stop(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}

// ludo-server: rooms of the online match. It owns every match: it rolls from
// a committed seed, checks every move against the rules, runs the turn
// timers, sends numbered events, and keeps every room's log in SQLite.
#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "server/server.h"

namespace {

// The port, database, address and thread defaults in this text are written by hand and repeat
// those of server::Options, so a change there has to be made here too.
const char* kUsage =
    "usage: ludo-server [--port N] [--db PATH] [--bind ADDRESS] [--behind-proxy]\n"
    "                   [--threads N] [--message-rate N] [--join-attempts N]\n"
    "  --port N           the port to listen on (0: a free one, printed); 8765 by default\n"
    "  --db PATH          the rooms' database (made if missing); ludo-rooms.sqlite by default\n"
    "  --bind ADDRESS     the address to listen on; 127.0.0.1 by default (a TLS proxy in front)\n"
    "  --behind-proxy     take each client's address from the proxy's X-Forwarded-For\n"
    "  --threads N        threads sharing the rooms out by code; 4 by default\n"
    "  --message-rate N   messages a second one connection may send (a burst of twice as many); 20\n"
    "  --join-attempts N  creates, joins and rejoins an address may make at once (then one every 6 s); 10\n";

// Takes a number only when it is the whole text and lies in [low, high]: for "80x" strtol stops at
// the x, so the result is false. Empty text leaves `end` on the terminator and needs its own test.
// On failure `out` keeps its value.
bool to_number(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < low || n > high) return false;
    out = n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    server::Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool has_value = k + 1 < argc;
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--port" && has_value && to_number(argv[k + 1], 0, 65535, n)) {
            options.port = static_cast<unsigned short>(n);
            ++k;
        } else if (arg == "--db" && has_value) {
            options.db = argv[++k];
        } else if (arg == "--bind" && has_value) {
            options.bind = argv[++k];
        } else if (arg == "--behind-proxy") {
            options.behind_proxy = true;
        } else if (arg == "--threads" && has_value && to_number(argv[k + 1], 1, 64, n)) {
            options.threads = static_cast<int>(n);
            ++k;
        } else if (arg == "--message-rate" && has_value && to_number(argv[k + 1], 1, 1'000'000, n)) {
            options.limits.messages_per_second = static_cast<double>(n);
            ++k;
        } else if (arg == "--join-attempts" && has_value && to_number(argv[k + 1], 1, 1'000'000, n)) {
            options.limits.join_attempts = static_cast<double>(n);
            ++k;
        } else {
            // A value its option refuses ends here as well: `--port 70000` fails to_number,
            // matches no later branch and is reported as not understood. Status 2 marks a bad
            // command line, 1 a server that failed.
            std::cerr << "ludo-server: " << arg << (has_value || arg.rfind("--", 0) != 0 ? ": not understood\n" : ": needs a value\n")
                      << kUsage;
            return 2;
        }
    }
    // Four connections a room: as many descriptors as the system lets this process have.
    rlimit files{};
    // Done before the Server opens its database and sockets. If the limit cannot be raised, the
    // server goes on with the one it has.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // The constructor opens the database, restores the rooms and binds the port, so a failure in
    // these lands in the catch. run() blocks until a signal stops it; leaving the block then
    // destroys the Server, which commits the moments already handed in.
    try {
        server::Server s(options);
        s.run();
    } catch (const std::exception& e) {
        std::cerr << "ludo-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

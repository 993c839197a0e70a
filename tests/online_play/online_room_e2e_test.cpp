// Play Online end to end on 127.0.0.1: ludo-server on a free port and three
// `ludo --headless` devices driven by scripts as players would drive them:
// the host taps Play Online and Create room, two friends open the game with
// the room's link (--room CODE), the host puts the computer on the free seat
// and starts; then one device loses its connection as a network loses it and
// another goes offline for a while; both come back by themselves. Every
// device's last dump shows the same room and the same match, and a game
// killed and started again goes back to its room. And with no
// server, Play Online says so on the screen and the rest of the game plays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "temp_folder.h"
#include "ws_client.h"

extern char** environ;

namespace {

using nlohmann::json;

// A headless game with its own data folder, running a script in it; waited for with a bound.
class Device {
public:
    Device(const TempFolder& dir, const std::string& name, const std::string& server_url, const std::string& script,
           const std::vector<std::string>& extra = {})
        : data_(dir.file(name)) {
        std::filesystem::create_directories(data_);
        std::ofstream(data_ + "/settings.json") << json{{"online_server", server_url}}.dump();
        std::ofstream(data_ + "/script.txt") << script;
        std::vector<std::string> args = {LUDO_BINARY, "--headless", "--data-dir", data_, "--script", data_ + "/script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string log = data_ + "/stderr.txt";
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&files, data_.c_str());   // the script's files land in its folder
        if (posix_spawn(&pid_, args[0].c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Device() { close(); }
    // The exit status, or -1 when it did not end within `seconds`.
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));   // another process's time: nothing to step
        }
        return -1;
    }
    // Closes the game as a phone's system would end it: at once.
    void close() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string file(const std::string& name) const { return data_ + "/" + name; }
    std::string errors() const {
        std::ifstream in(file("stderr.txt"));
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The dump `name`, once it is written whole (within `seconds`).
    json dump(const std::string& name, double seconds = 0) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::ifstream in(file(name));
            const json j = json::parse(in, nullptr, false);
            if (j.is_object() || std::chrono::steady_clock::now() >= end) return j.is_object() ? j : json::object();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::string data_;
    pid_t pid_ = -1;
};

// The room as every device must see it alike (each device's own seat and link apart).
json shared_part(const json& online) {
    json room = online;
    room.erase("seat");
    room.erase("link");
    room.erase("refusal");
    room.erase("pending_commands");
    return room;
}

// The end of a device's script: it stays in the room until the test closes it.
const std::string kLinger = "online_wait phase closed 120\n";

}  // namespace

TEST(OnlineRoom, ThreeDevicesShareOneRoomThroughADropAndAnOfflineSpell) {
    TempFolder dir;
    server_test::ServerProcess server(LUDO_SERVER_BINARY, {"--port", "0", "--db", dir.file("rooms.sqlite")});
    ASSERT_NE(server.port, 0) << server.first_line;
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port) + "/";

    // The room's events: three joined, computer, started, turn (6); then
    // away and back for each of the two devices that lose their link (10),
    // in whatever order, well inside the first turn's 60 seconds.
    Device host(dir, "host", url,
                "tap play_online\n"
                "tap create_room\n"
                "online_wait seated 20\n"
                "dump seated.json\n"
                "online_wait people 3 30\n"
                "tap seat_computer:3\n"
                "online_wait event 4 20\n"
                "screenshot lobby.png\n"
                "tap start_match\n"
                "online_wait phase match 20\n"
                "online_drop\n"
                "online_wait link online 20\n"
                "online_wait event 10 30\n"
                "dump end.json\n" + kLinger);
    const json seated = host.dump("seated.json", 30);
    ASSERT_TRUE(seated.contains("online")) << host.errors();
    const std::string code = seated["online"]["code"];
    ASSERT_EQ(code.size(), 6u);

    Device ravi(dir, "ravi", url,
                "online_wait seated 20\n"
                "dump seated.json\n"
                "online_wait phase match 40\n"
                "online_wait event 10 30\n"
                "dump end.json\n" + kLinger,
                {"--room", code});
    ASSERT_TRUE(ravi.dump("seated.json", 30).contains("online")) << ravi.errors();
    Device mina(dir, "mina", url,
                "online_wait seated 20\n"
                "online_wait phase match 40\n"
                "online_wait event 6 20\n"
                "online_offline\n"
                "online_wait link reconnecting 5\n"
                "wait 3\n"
                "online_online\n"
                "online_wait link online 20\n"
                "online_wait event 10 30\n"
                "dump end.json\n" + kLinger,
                {"--room", code});

    // Once all three have written their dump, the games are closed (a game that
    // ends goes away from the room, which the others would hear).
    const json a = host.dump("end.json", 60), b = ravi.dump("end.json", 60), c = mina.dump("end.json", 60);
    for (Device* d : {&host, &ravi, &mina}) EXPECT_EQ(d->wait(0), -1) << "a script failed: " << d->errors();
    ASSERT_TRUE(a.contains("online") && b.contains("online") && c.contains("online"));
    EXPECT_EQ(a["online"]["seat"], "red");
    EXPECT_EQ(b["online"]["seat"], "yellow") << "a joiner sits opposite the host";
    EXPECT_EQ(c["online"]["seat"], "green") << "then the next free seat in turn";
    for (const json* d : {&a, &b, &c}) {
        EXPECT_EQ((*d)["online"]["link"], "online");
        EXPECT_EQ((*d)["online"]["phase"], "match");
        EXPECT_EQ((*d)["online"]["pending_commands"], 0);
    }
    EXPECT_EQ(shared_part(a["online"]), shared_part(b["online"]));
    EXPECT_EQ(shared_part(a["online"]), shared_part(c["online"]));
    EXPECT_EQ(a["online"]["seats"][3]["kind"], "computer");
    EXPECT_EQ(a["online"]["last_event"], 10);
    for (const json& seat : a["online"]["seats"]) EXPECT_NE(seat.value("away", false), true) << seat;

    // A game closed in the middle of the match and started again goes straight back to its room.
    ravi.close();
    Device again(dir, "ravi", url, "online_wait link online 20\nwait 0.5\ndump again.json\n");
    ASSERT_EQ(again.wait(60), 0) << again.errors();
    const json back = again.dump("again.json");
    EXPECT_EQ(back["scenes"], json::array({"OnlineMatch"})) << "the match is on: the room opens on it";
    EXPECT_EQ(back["online"]["code"], code);
    EXPECT_EQ(back["online"]["seat"], "yellow");
    EXPECT_EQ(back["online"]["phase"], "match");
}

// The pawns' totals of a dump's board, by seat name, as the online key lists them.
json board_totals(const json& dump) {
    static const std::array<const char*, 4> seats = {"red", "green", "yellow", "blue"};
    json out = json::object();
    for (const json& p : dump["pawns"]) {
        const std::string seat = seats[p["player_type"].get<std::size_t>() - 1];
        if (!dump["online"]["match"]["pawns"].contains(seat)) continue;
        if (!out.contains(seat)) out[seat] = json::array({0, 0, 0, 0});
        out[seat][p["my_id"].get<std::size_t>()] = p["total"];
    }
    return out;
}

// The text of a shown object of a dump.
std::string shown_text(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["name"] == name && o["active"] == true) return o.value("text", "");
    return "(not shown)";
}

TEST(OnlineRoom, TwoDevicesPlayAWholeMatchByTapsAndEveryRollIsChecked) {
    TempFolder dir;
    server_test::ServerProcess server(LUDO_SERVER_BINARY, {"--port", "0", "--db", dir.file("rooms.sqlite")});
    ASSERT_NE(server.port, 0) << server.first_line;
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port) + "/";
    // Each person taps their own dice when their seat is on turn, and their first pawn that may walk the roll.
    Device host(dir, "host", url,
                "tap play_online\n"
                "tap create_room\n"
                "online_wait seated 20\n"
                "dump seated.json\n"
                "online_wait people 2 30\n"
                "tap start_match\n"
                "online_wait phase match 20\n"
                "wait 1\n"
                "screenshot match.png\n"
                "online_play 600\n"
                "dump end.json\n"
                "screenshot end.png\n" + kLinger);
    const json seated = host.dump("seated.json", 30);
    ASSERT_TRUE(seated.contains("online")) << host.errors();
    Device ravi(dir, "ravi", url,
                "online_wait seated 20\n"
                "online_wait phase match 40\n"
                "wait 1\n"
                "screenshot match.png\n"
                "online_play 600\n"
                "dump end.json\n" + kLinger,
                {"--room", seated["online"]["code"].get<std::string>()});

    const json a = host.dump("end.json", 660), b = ravi.dump("end.json", 60);
    for (Device* d : {&host, &ravi}) EXPECT_EQ(d->wait(0), -1) << "a script failed: " << d->errors();
    ASSERT_TRUE(a.contains("online") && b.contains("online"));
    EXPECT_EQ(a["scenes"], json::array({"OnlineMatch"}));
    EXPECT_EQ(shared_part(a["online"]), shared_part(b["online"]));
    EXPECT_EQ(a["online"]["phase"], "ended");
    const json& places = a["online"]["match"]["places"];
    ASSERT_EQ(places.size(), 2u);
    for (const json* d : {&a, &b}) {
        // The board each device shows is the room's, with every pawn of the winner home.
        EXPECT_EQ(board_totals(*d), (*d)["online"]["match"]["pawns"]);
        EXPECT_EQ((*d)["online"]["match"]["pawns"][places[0]["seat"].get<std::string>()], json::array({57, 57, 57, 57}));
        EXPECT_EQ((*d)["online"]["dice_check"]["all_match"], true);
        EXPECT_EQ((*d)["online"]["dice_check"]["checked"], (*d)["online"]["match"]["rolls"]);
        EXPECT_GT((*d)["online"]["dice_check"]["checked"], 20);
        EXPECT_EQ(shown_text(*d, "dice_check_text"), "Dice checked: every roll matches the published seed");
        EXPECT_NE(shown_text(*d, "faces_text").find("Faces rolled"), std::string::npos);
        EXPECT_EQ(shown_text(*d, "game_over_text"), "Game Over");
    }
}

TEST(OnlineRoom, WithoutAServerPlayOnlineSaysSoAndTheGamePlaysOn) {
    TempFolder dir;
    std::string closed;
    {
        server_test::net::io_context io;
        server_test::net::ip::tcp::acceptor a(io, {server_test::net::ip::make_address("127.0.0.1"), 0});
        closed = "ws://127.0.0.1:" + std::to_string(a.local_endpoint().port()) + "/";
    }
    Device device(dir, "alone", closed,
                  "tap play_online\n"
                  "tap create_room\n"
                  "wait 1\n"
                  "dump online.json\n"
                  "back\n"
                  "wait 0.5\n"
                  "tap twoplayer\n"
                  "wait 0.5\n"
                  "dump after.json\n");
    ASSERT_EQ(device.wait(60), 0) << device.errors();
    const json online = device.dump("online.json");
    std::string status;
    for (const json& o : online["objects"])
        if (o["name"] == "status_text" && o["active"] == true) status = o["text"];
    EXPECT_NE(status.find("cannot be reached"), std::string::npos) << status;
    EXPECT_EQ(online["online"]["link"], "unreachable");
    EXPECT_EQ(device.dump("after.json")["scenes"], json::array({"game_config"}));
}

// The online session against a room server played by the test on 127.0.0.1:
// it answers what the test tells it to and can cut a connection, so each
// test sees exactly what a device sends: the create, the rejoin with its
// token and last event after a drop, a command retried once with its id, the
// answer to a ping, the sync after a gap; and a game started again finds its
// room. The dice check is tried on the protocol's test vector.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "online/protocol.h"
#include "online_play/dice_check.h"
#include "online_play/online_session.h"
#include "screen/game_screen.h"
#include "screen/program_settings.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using online_play::OnlineSession;
using online_play::RoomView;

// A room server of the test's making. It keeps every message it receives;
// `answer` says what goes back to each (it runs on the server's thread).
// One connection at a time.
class ScriptedServer {
public:
    using Answer = std::function<std::vector<json>(const json& message)>;

    explicit ScriptedServer(Answer answer) : answer_(std::move(answer)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        stopping_ = true;
        cut();
        beast::error_code ignored;
        tcp::socket knock(io_);
        knock.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }

    // Every message a device sent passes the server's own reader.
    void expect_all_read_by_the_server() const {
        for (const json& m : received()) {
            online::ReadError error;
            EXPECT_TRUE(online::read_command(m.dump(), error)) << m.dump() << ": " << error.message;
        }
    }
    std::vector<json> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<json> received_of(const std::string& type) const {
        std::vector<json> out;
        for (const json& m : received())
            if (m.value("t", "") == type) out.push_back(m);
        return out;
    }
    int connections() const { return connections_; }
    // Ends the connection as a network that fails would: no close frame.
    void cut() {
        std::lock_guard lock(mutex_);
        if (socket_) {
            beast::error_code ignored;
            socket_->shutdown(tcp::socket::shutdown_both, ignored);
        }
    }
    // Sends `message` on the connection as soon as the next message arrives.
    void send_with_next(json message) {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(message));
    }

private:
    void serve() {
        while (!stopping_) {
            tcp::socket socket(io_);
            beast::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) return;
            ++connections_;
            websocket::stream<tcp::socket> ws(std::move(socket));
            {
                std::lock_guard lock(mutex_);
                socket_ = &ws.next_layer();
            }
            ws.accept(ec);
            while (!ec) {
                beast::flat_buffer in;
                ws.read(in, ec);
                if (ec) break;
                const json message = json::parse(beast::buffers_to_string(in.data()), nullptr, false);
                std::vector<json> out;
                {
                    std::lock_guard lock(mutex_);
                    received_.push_back(message);
                    out.swap(queued_);
                }
                for (json& a : answer_(message)) out.push_back(std::move(a));
                for (const json& a : out) {
                    ws.text(true);
                    ws.write(asio::buffer(a.dump()), ec);
                }
            }
            std::lock_guard lock(mutex_);
            socket_ = nullptr;
        }
    }

    Answer answer_;
    asio::io_context io_;
    tcp::acceptor acceptor_;
    mutable std::mutex mutex_;
    std::vector<json> received_;
    std::vector<json> queued_;
    tcp::socket* socket_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

const std::string kToken = "0123456789abcdef0123456789abcdef";

json event(long long n, json body) {
    body["t"] = "event";
    body["n"] = n;
    return body;
}

// The server's side of a room in its lobby: create and rejoin answered, each command acked.
struct LobbyAnswers {
    std::atomic<bool> ack_commands{true};
    std::atomic<long long> last_command{1};
    std::vector<json> operator()(const json& m) {
        const std::string t = m.value("t", "");
        if (t == "create")
            return {{{"t", "welcome"}, {"id", m["id"]}, {"code", "K7MWQ2"}, {"seat", "red"}, {"token", kToken}},
                    event(1, {{"e", "joined"}, {"seat", "red"}, {"name", "Asha"}, {"avatar", "avatar_0"}})};
        if (t == "rejoin")
            return {{{"t", "resumed"}, {"id", m["id"]}, {"seat", "red"}, {"last_command", last_command.load()},
                     {"events", json::array({event(2, {{"e", "joined"}, {"seat", "yellow"}, {"name", "Ravi"},
                                                       {"avatar", "avatar_3"}})})}}};
        if (m.contains("id") && t != "rejoin" && ack_commands) {
            last_command = m["id"].get<long long>();
            return {{{"t", "ack"}, {"id", m["id"]}}};
        }
        return {};
    }
};

class OnlineSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) / (std::string("online_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        start_engine();
    }
    void start_engine() {
        session_.reset();
        engine_.reset();
        engine::EngineConfig c = game_engine_config();
        c.headless = true;
        c.virtual_clock = true;
        c.draw = false;
        c.audio = false;
        c.data_dir = dir_.string();
        engine_ = std::make_unique<engine::Engine>(c);
    }
    OnlineSession& session_for(const std::string& url) {
        program_settings(*engine_).online_server = url;
        session_ = std::make_unique<OnlineSession>(*engine_);
        return *session_;
    }
    // Until `done`: what arrived is taken in as it comes, and a frame of the
    // virtual clock passes every 64 looks, so the session's waits (its
    // back-off) come due while the network is given real time to answer.
    // Bounded in looks and in real time.
    bool frames_until(const std::function<bool()>& done, long looks = 4'000'000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (long i = 0; i < looks && !done(); ++i) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            session_->update();
            if (i % 64 == 63) engine_->frame();
            else std::this_thread::yield();
        }
        return done();
    }
    void frames(int n) { frames_until([] { return false; }, 64L * n); }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<OnlineSession> session_;
};

}  // namespace

TEST_F(OnlineSessionTest, ARoomIsCreatedAndItsSeatKeptInThePreferenceStore) {
    LobbyAnswers answers;
    ScriptedServer server([&](const json& m) { return answers(m); });
    OnlineSession& s = session_for(server.url());
    s.create_room();
    ASSERT_TRUE(frames_until([&] { return s.room().phase == RoomView::Phase::Lobby && s.last_event() == 1; }));
    const json create = server.received_of("create").at(0);
    EXPECT_EQ(create["v"], 1);
    EXPECT_EQ(create["id"], 1);
    EXPECT_EQ(create["avatar"], "avatar_0");
    EXPECT_TRUE(create["name"].is_string());
    EXPECT_EQ(s.link(), OnlineSession::Link::Online);
    EXPECT_EQ(s.room().code, "K7MWQ2");
    EXPECT_EQ(s.room().seat, 0);
    EXPECT_TRUE(s.room().is_host());
    EXPECT_EQ(s.room().seats[0].name, "Asha");
    const json kept = json::parse(engine_->prefs().get_text(OnlineSession::kStoreKey).value_or("{}"));
    EXPECT_EQ(kept["token"], kToken);
    EXPECT_EQ(kept["code"], "K7MWQ2");
    server.expect_all_read_by_the_server();
}

// A drop while a command is unanswered: the session rejoins by itself with its
// token and the last event it saw, takes in the gap, and sends the command
// again with the same id, once only.
TEST_F(OnlineSessionTest, ADroppedSeatRejoinsByItselfAndRetriesAnUnansweredCommandOnce) {
    LobbyAnswers answers;
    ScriptedServer server([&](const json& m) { return answers(m); });
    OnlineSession& s = session_for(server.url());
    s.create_room();
    ASSERT_TRUE(frames_until([&] { return s.last_event() == 1; }));

    answers.ack_commands = false;
    s.seat_computer(1, 2);
    ASSERT_TRUE(frames_until([&] { return server.received_of("seat_computer").size() == 1; }));
    server.cut();
    ASSERT_TRUE(frames_until([&] { return s.link() == OnlineSession::Link::Reconnecting; }));
    ASSERT_TRUE(frames_until([&] { return server.received_of("rejoin").size() == 1 && s.last_event() == 2; }))
        << "no rejoin within the first back-off";
    const json rejoin = server.received_of("rejoin").at(0);
    EXPECT_EQ(rejoin["token"], kToken);
    EXPECT_EQ(rejoin["code"], "K7MWQ2");
    EXPECT_EQ(rejoin["last_event"], 1);
    EXPECT_EQ(rejoin["v"], 1);
    EXPECT_EQ(s.room().seats[2].name, "Ravi") << "the gap was applied";
    ASSERT_TRUE(frames_until([&] { return server.received_of("seat_computer").size() == 2; }));
    const auto sent = server.received_of("seat_computer");
    EXPECT_EQ(sent[0]["id"], sent[1]["id"]) << "a retry keeps its id";

    // Unanswered again: after the next drop it is not sent a third time.
    server.cut();
    ASSERT_TRUE(frames_until([&] { return server.received_of("rejoin").size() == 2 && s.link() == OnlineSession::Link::Online; }));
    frames(30);
    EXPECT_EQ(server.received_of("seat_computer").size(), 2u);

    // A new command takes the next id.
    answers.ack_commands = true;
    s.start_match();
    ASSERT_TRUE(frames_until([&] { return server.received_of("start").size() == 1; }));
    EXPECT_EQ(server.received_of("start")[0]["id"], sent[0]["id"].get<long long>() + 1);
    server.expect_all_read_by_the_server();
}

TEST_F(OnlineSessionTest, APingIsAnsweredAndAGapInEventsAsksForTheMissingOnes) {
    LobbyAnswers answers;
    ScriptedServer server([&](const json& m) { return answers(m); });
    OnlineSession& s = session_for(server.url());
    s.create_room();
    ASSERT_TRUE(frames_until([&] { return s.last_event() == 1; }));
    server.send_with_next({{"t", "ping"}, {"ts", 77}});
    server.send_with_next(event(4, {{"e", "host"}, {"seat", "yellow"}}));   // 2 and 3 never came
    s.emote("hello");
    ASSERT_TRUE(frames_until([&] { return !server.received_of("pong").empty() && !server.received_of("sync").empty(); }));
    EXPECT_EQ(server.received_of("pong")[0]["ts"], 77);
    EXPECT_EQ(server.received_of("sync")[0]["last_event"], 1);
    EXPECT_EQ(s.last_event(), 1) << "an event after a gap is not applied out of order";
    EXPECT_EQ(s.room().host, 0);
    server.expect_all_read_by_the_server();
}

TEST_F(OnlineSessionTest, AGameStartedAgainFindsItsRoomAndRejoins) {
    LobbyAnswers answers;
    ScriptedServer server([&](const json& m) { return answers(m); });
    {
        OnlineSession& s = session_for(server.url());
        s.create_room();
        ASSERT_TRUE(frames_until([&] { return s.last_event() == 1; }));
    }
    start_engine();   // the game closed and started again on the same data folder
    OnlineSession& again = session_for(server.url());
    ASSERT_TRUE(again.has_saved_room());
    again.rejoin_saved();
    ASSERT_TRUE(frames_until([&] { return again.link() == OnlineSession::Link::Online && again.last_event() == 2; }));
    EXPECT_EQ(server.received_of("rejoin").at(0)["token"], kToken);
    EXPECT_EQ(server.received_of("rejoin").at(0)["last_event"], 1);
    EXPECT_EQ(again.room().seat, 0);
}

TEST_F(OnlineSessionTest, WithoutAServerPlayOnlineIsUnreachableAndNothingIsKept) {
    std::string closed;
    {
        asio::io_context io;
        tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
        closed = "ws://127.0.0.1:" + std::to_string(a.local_endpoint().port()) + "/";
    }
    OnlineSession& s = session_for(closed);
    s.create_room();
    ASSERT_TRUE(frames_until([&] { return s.link() == OnlineSession::Link::Unreachable; }));
    frames(120);
    EXPECT_EQ(s.link(), OnlineSession::Link::Unreachable) << "a create that never reached a seat is not retried";
    EXPECT_FALSE(engine_->prefs().has(OnlineSession::kStoreKey));
}

TEST(ServerAddress, TheBrowserBuildTakesItsPagesOwnHost) {
    EXPECT_EQ(OnlineSession::page_socket_url("https://play.example.org/ludo/", "/online"), "wss://play.example.org/online");
    EXPECT_EQ(OnlineSession::page_socket_url("http://127.0.0.1:8080/", ""), "ws://127.0.0.1:8080/online");
    EXPECT_EQ(OnlineSession::page_socket_url("http://127.0.0.1:8080", "rooms"), "ws://127.0.0.1:8080/rooms");
    EXPECT_EQ(OnlineSession::page_socket_url("", "/online"), "");
}

TEST(RoomCode, TypedCodesAreUpperCasedAndCheckedAgainstTheAlphabet) {
    EXPECT_EQ(OnlineSession::normalise_code("k7mwq2"), "K7MWQ2");
    EXPECT_EQ(OnlineSession::normalise_code(" K7M-WQ2 "), "K7MWQ2");
    for (const char* bad : {"K7MWQ", "K7MWQ22", "K0MWQ2", "KIMWQ2", "K7MWQ!", ""})
        EXPECT_FALSE(OnlineSession::normalise_code(bad)) << bad;
}

// The protocol's test vector: seed 00 01 .. 1f, its commitment and its first twenty faces.
TEST(DiceCheck, EveryRollIsComparedWithTheRevealedSeed) {
    const std::string seed = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const std::string commitment = "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd";
    const int faces[] = {2, 5, 3, 5, 6, 1, 3, 4, 2, 3, 1, 3, 6, 3, 2, 1, 5, 3, 1, 1};
    std::map<long long, int> rolls;
    for (int r = 1; r <= 20; ++r) rolls[r] = faces[r - 1];

    const auto good = online_play::check_rolls(commitment, seed, rolls);
    EXPECT_TRUE(good.all_match());
    EXPECT_EQ(good.checked, 20);

    auto changed = rolls;
    changed[7] = changed[7] % 6 + 1;
    changed[13] = changed[13] % 6 + 1;
    const auto bad = online_play::check_rolls(commitment, seed, changed);
    EXPECT_FALSE(bad.all_match());
    EXPECT_TRUE(bad.seed_matches_commitment);
    EXPECT_EQ(bad.wrong_rolls, (std::vector<long long>{7, 13}));

    std::string other_seed = seed;
    other_seed[0] = '1';
    EXPECT_FALSE(online_play::check_rolls(commitment, other_seed, rolls).seed_matches_commitment);
}

#pragma once
// A small WebSocket client for the tests and the load bench (Boost.Beast),
// and ludo-server run as a child process on 127.0.0.1. Every wait is bounded.
#include <utility>   // before Beast: Boost 1.74 uses std::exchange without it under C++20

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace server_test {

using Json = nlohmann::ordered_json;
namespace beast = boost::beast;
namespace net = boost::asio;

class WsClient {
public:
    explicit WsClient(net::io_context& io) : io_(io), ws_(io) {}

    bool connect(unsigned short port) {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
        beast::get_lowest_layer(ws_).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
        if (ec) return false;
        beast::get_lowest_layer(ws_).socket().set_option(net::ip::tcp::no_delay(true), ec);
        ws_.handshake("127.0.0.1", "/", ec);
        beast::get_lowest_layer(ws_).expires_never();
        return !ec;
    }
    bool send(const Json& j) { return send_text(j.dump()); }
    bool send_text(const std::string& text) {
        beast::error_code ec;
        ws_.text(true);
        ws_.write(net::buffer(text), ec);
        return !ec;
    }
    // The next message, within `timeout`; nothing when the connection ended or the time ran out.
    std::optional<Json> read(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        beast::flat_buffer buffer;
        bool done = false;
        beast::error_code error;
        beast::get_lowest_layer(ws_).expires_after(timeout);
        ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) {
            error = ec;
            done = true;
        });
        io_.restart();
        while (!done && io_.run_one() > 0) {
        }
        if (error || !done) return std::nullopt;
        auto j = Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        // The server's ping is answered at once.
        if (j["t"] == "ping") {
            send({{"t", "pong"}, {"ts", j["ts"]}});
            return read(timeout);
        }
        return j;
    }
    void close() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).close();
        (void)ec;
    }

private:
    net::io_context& io_;
    beast::websocket::stream<beast::tcp_stream> ws_;
};

// ludo-server on a free port of 127.0.0.1, its port read from its first line.
class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // A test or bench that dies takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        ::close(out[1]);
        // "ludo-server: listening on 127.0.0.1:PORT, N rooms", within ten seconds.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        first_line = line.substr(0, line.find('\n'));
        const auto colon = first_line.rfind(':');
        if (colon != std::string::npos) port = static_cast<unsigned short>(std::atoi(first_line.c_str() + colon + 1));
    }
    ~ServerProcess() { stop(SIGTERM); }
    // Ends the process with `signal` and waits for it (SIGKILL: nothing of it runs on).
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    pid_t pid() const { return pid_; }

    unsigned short port = 0;
    std::string first_line;

private:
    pid_t pid_ = -1;
};

}  // namespace server_test

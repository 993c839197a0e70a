#pragma once
// A tiny web server on 127.0.0.1 for the tests of the web request and the
// connectivity check: it answers every request with a chosen status, or
// (silent) accepts connections and never answers. No test reaches any other
// address.
#include <atomic>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    enum class Mode { Answer, Silent };

    explicit LocalHttpServer(Mode mode, int status = 204);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string url() const;                          // http://127.0.0.1:<port>/probe
    int answered() const { return answered_.load(); }
    int accepted() const { return accepted_.load(); }
    int hung_up() const { return hung_up_.load(); }   // clients that gave up waiting

    // A port of 127.0.0.1 on which nothing listens.
    static int closed_port();

private:
    void serve();

    Mode mode_;
    int status_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> answered_{0}, accepted_{0}, hung_up_{0};
    std::thread thread_;
};

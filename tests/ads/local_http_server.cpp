/*
 * Serves HTTP on the loopback address from a thread of its own, with plain sockets and one poll
 * loop. The constructor binds and listens before it starts the thread, so the port is known and
 * connections can queue by the time it returns. The loop waits on a wake pipe, the listening
 * socket and the open clients together. The destructor writes to the pipe, joins the thread and
 * only then closes the descriptors the loop was using.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

int bound_socket(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads back which one it was.
    addr.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Mode mode, int status) : mode_(mode), status_(status) {
    listen_fd_ = bound_socket(&port_);
    if (listen(listen_fd_, 16) != 0) throw std::runtime_error("listen");
    if (pipe(wake_) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    const char byte = 1;
    (void)!write(wake_[1], &byte, 1);
    thread_.join();
    close(listen_fd_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string LocalHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }

int LocalHttpServer::closed_port() {
    int port = 0;
    // Bound but never set to listen, then closed: a connection to the port is refused for as long
    // as nobody else takes it.
    close(bound_socket(&port));
    return port;
}

void LocalHttpServer::serve() {
    std::map<int, std::string> clients;   // fd, what it has sent so far
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        // Rebuilt each round, so clients start at index 2 and one accepted now is first polled in
        // the next round.
        for (auto& [fd, _] : clients) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd >= 0) {
                clients[fd];
                ++accepted_;
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            char buf[1024];
            const ssize_t n = read(fd, buf, sizeof buf);
            // 0 means the peer closed, a negative value an error; either way the client is
            // dropped.
            if (n <= 0) {
                if (mode_ == Mode::Silent) ++hung_up_;
                close(fd);
                clients.erase(fd);
                continue;
            }
            std::string& got = clients[fd];
            got.append(buf, static_cast<std::size_t>(n));
            // The blank line ends the request's head, which may arrive over several reads.
            if (mode_ == Mode::Answer && got.find("\r\n\r\n") != std::string::npos) {
                const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                           " Test\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                // Counted before the answer leaves: a client that has read it
                // may look at the count at once.
                ++answered_;
                (void)!write(fd, answer.data(), answer.size());
                close(fd);
                clients.erase(fd);
            }
        }
    }
    for (auto& [fd, _] : clients) close(fd);
}

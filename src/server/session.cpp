#include "server/session.h"

#include "online/protocol.h"
#include "server/server.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;
constexpr std::size_t kMaxRequestHeader = 8 * 1024;
}  // namespace

Session::Session(tcp::socket socket, Server& server, std::uint64_t id) : ws_(std::move(socket)), server_(server), id_(id) {}

void Session::start() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeader);
    parser_->body_limit(0);
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    http::async_read(ws_.next_layer(), buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_request(ec); });
}

void Session::on_request(beast::error_code ec) {
    if (ec || !websocket::is_upgrade(parser_->get())) return finish();
    beast::error_code ignored;
    address_ = beast::get_lowest_layer(ws_).socket().remote_endpoint(ignored).address().to_string();
    if (server_.behind_proxy()) {
        // The proxy appends the address it saw last: the only one it vouches for.
        const auto forwarded = parser_->get()["X-Forwarded-For"];
        if (!forwarded.empty()) {
            std::string last(forwarded.substr(forwarded.rfind(',') == beast::string_view::npos ? 0 : forwarded.rfind(',') + 1));
            last.erase(0, last.find_first_not_of(' '));
            last.erase(last.find_last_not_of(' ') + 1);
            if (!last.empty()) address_ = last;
        }
    }
    beast::get_lowest_layer(ws_).expires_never();
    // The protocol's own pings find half-open connections; the handshake has ten seconds.
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(10), websocket::stream_base::none(), false});
    ws_.read_message_max(online::kMaxClientMessage);
    ws_.async_accept(parser_->get(), [self = shared_from_this()](beast::error_code e) { self->on_accept(e); });
}

void Session::on_accept(beast::error_code ec) {
    parser_.reset();
    if (ec) return finish();
    open_ = true;
    server_.opened(id_, shared_from_this(), address_);
    read();
}

void Session::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
}

void Session::on_read(beast::error_code ec) {
    if (ec) return finish();   // closed, broken, or a frame over 1024 bytes (Beast closes with 1009)
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    // A binary frame is read as text that is no JSON object: a bad message.
    server_.received(id_, ws_.got_text() ? std::string_view(text) : std::string_view("binary"));
    if (!finished_) read();
}

void Session::send(std::string text) {
    if (finished_ || closing_) return;
    if (queued_bytes_ + text.size() > kMaxQueuedBytes) {
        // A client that reads nothing: its room's events would pile up without end.
        while (queue_.size() > 1) {
            queued_bytes_ -= queue_.back().size();
            queue_.pop_back();
        }
        return close(online::kClosePolicy);
    }
    queued_bytes_ += text.size();
    queue_.push_back(std::move(text));
    if (queue_.size() == 1) write();
}

void Session::write() {
    ws_.text(true);
    ws_.async_write(boost::asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->finish();
        self->queued_bytes_ -= self->queue_.front().size();
        self->queue_.pop_front();
        if (!self->queue_.empty()) return self->write();
        if (self->close_code_) {
            const int code = *self->close_code_;
            self->close_code_.reset();
            self->closing_ = false;
            self->close(code);
        }
    });
}

void Session::close(int code) {
    if (finished_) return;
    if (closing_) return;
    closing_ = true;
    if (!queue_.empty()) {
        close_code_ = code;   // after what is queued
        return;
    }
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)),
                    [self = shared_from_this()](beast::error_code) { self->finish(); });
}

void Session::drop() {
    open_ = false;
    finish();
}

void Session::finish() {
    if (finished_) return;
    finished_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
    if (open_) server_.closed(id_);
}

}  // namespace server

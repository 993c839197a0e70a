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

void GatheredStream::write_text(std::string_view text) {
    // FIN and the text opcode, then the length in 7, 7+16 or 7+64 bits; a server's frames are not masked.
    out_.push_back(static_cast<char>(0x81));
    const std::size_t n = text.size();
    if (n < 126) {
        out_.push_back(static_cast<char>(n));
    } else if (n < 65536) {
        out_.push_back(static_cast<char>(126));
        for (int shift : {8, 0}) out_.push_back(static_cast<char>((n >> shift) & 0xff));
    } else {
        out_.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(static_cast<char>((static_cast<std::uint64_t>(n) >> shift) & 0xff));
    }
    out_.append(text);
    flush_soon();
}

void GatheredStream::when_sent(std::function<void()> done) {
    if (!flushing_ && out_.empty()) return boost::asio::post(next_.get_executor(), std::move(done));
    when_sent_.push_back(std::move(done));
}

void GatheredStream::flush_soon() {
    if (flushing_) return;   // what is added goes with the next send
    flushing_ = true;
    // Behind everything else this moment writes.
    boost::asio::post(next_.get_executor(), [this, owner = owner_.lock()] { flush(); });
}

void GatheredStream::flush() {
    if (out_.empty() || failed_) {
        flushing_ = false;
        out_.clear();
        for (auto& done : std::exchange(when_sent_, {})) done();
        return;
    }
    sending_.swap(out_);
    out_.clear();
    boost::asio::async_write(next_, boost::asio::buffer(sending_), [this, owner = owner_.lock()](beast::error_code ec, std::size_t) {
        sending_.clear();
        if (ec) {
            // Broken: the read that is waiting ends too, and the session with it.
            failed_ = ec;
            beast::error_code ignored;
            next_.socket().close(ignored);
        }
        flush();
    });
}

Session::Session(tcp::socket socket, Server& server, std::uint64_t id) : ws_(std::move(socket)), server_(server), id_(id) {}

void Session::start() {
    ws_.next_layer().owned_by(weak_from_this());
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

void Session::send(std::string_view text) {
    if (finished_ || closing_) return;
    GatheredStream& out = ws_.next_layer();
    if (out.queued() + text.size() > kMaxQueuedBytes) {
        // A client that reads nothing: its room's events would pile up without end.
        out.drop_queued();
        return close(online::kClosePolicy);
    }
    out.write_text(text);
}

void Session::close(int code) {
    if (finished_ || closing_) return;
    closing_ = true;
    // After what is queued: the frames go out in the order written.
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

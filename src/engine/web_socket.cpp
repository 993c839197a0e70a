// The native WebSocket: Boost.Beast on an io_context that one network thread
// runs. Every handler runs on that thread, one at a time, so the connection's
// own state needs no lock; what crosses to the main thread (the queue of what
// happened, the holds of a virtual clock) is under `mutex`.
#include "engine/web_socket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/clock.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Runs a client connection as a chain of asynchronous steps: resolve, connect, a TLS handshake for
// wss, the WebSocket handshake, then a read that starts itself again and writes taken from a
// queue. The main thread posts sends and closes to the io_context, and what happened comes back
// through one locked queue that poll() empties. A hold on a virtual clock is taken on the main
// thread before the work is posted; when an answer comes it is let go only after the answer is
// queued, so the next frame finds it. Closed is a final state: a closed socket cannot connect
// again.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Bounds the closing handshake, so a peer that never answers the close frame does not keep the TCP
// socket open.
constexpr auto kCloseTimeout = std::chrono::seconds(2);

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

struct Happening {
    enum class Kind { Opened, Message, Failed, Closed } kind;
    std::string text;
    int code = 0;
};

}  // namespace

// The handlers capture a raw pointer to this, so it has to outlive the network thread; the
// destructor joins that thread before the members go.
struct WebSocket::Impl {
    std::string url;
    Callbacks callbacks;
    std::size_t limit;
    Clock* held_clock = nullptr;   // a virtual clock, or none
    std::chrono::milliseconds hold_limit;

    // Both threads write it. close() on the main thread may race the end of the handshake on the
    // network thread, which is why upgrade() moves to Open by compare-and-exchange and not by a
    // plain store.
    std::atomic<State> state{State::Idle};
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);   // false once destroyed (poll's callbacks may destroy it)

    // Crosses threads.
    std::mutex mutex;
    std::deque<Happening> happened;
    int holds = 0;            // taken on the main thread, let go on the network thread
    bool finished = false;    // no more is queued (closed, failed or given up)

    // The network thread's own.
    asio::io_context io{1};
    // Declared before `stream`, so it is destroyed after the TLS stream that refers to it.
    std::optional<asio::ssl::context> tls;
    // Empty until start() picks the stream by the scheme; code that may run earlier has to allow
    // for the monostate.
    std::variant<std::monostate, std::unique_ptr<PlainStream>, std::unique_ptr<SecureStream>> stream;
    tcp::resolver resolver{io};
    asio::steady_timer hold_timer{io};
    beast::flat_buffer read_buffer;
    // The front text is the buffer of the write under way. A deque keeps its elements in place on
    // push_back, so new texts may be added meanwhile.
    std::deque<std::string> writes;
    std::vector<AnswerTest> awaited;   // the answers frames are held for
    bool writing = false;
    bool closing = false;
    Address address;
    std::thread thread;   // last: joined before the rest is torn down

    // Main thread.
    void take_hold() {
        if (!held_clock) return;
        held_clock->hold();
        std::lock_guard lock(mutex);
        ++holds;
    }
    // Network thread: lets go `count` holds (all of them for -1).
    void let_go(int count) {
        if (!held_clock) return;
        if (count < 0) awaited.clear();
        int released = 0;
        {
            std::lock_guard lock(mutex);
            // Never more than are still held: if the timer has already let go the connect's hold,
            // the later let_go(1) finds 0 and releases nothing, so the clock's count stays
            // balanced.
            released = count < 0 ? holds : std::min(holds, count);
            holds -= released;
        }
        for (int i = 0; i < released; ++i) held_clock->release();
    }
    // The limit: with nothing heard for so long, every hold is let go.
    void restart_hold_timer() {
        if (!held_clock) return;
        // Setting a new expiry cancels the wait under way. Its handler then gets an error code and
        // lets go nothing, so only the latest wait counts.
        hold_timer.expires_after(hold_limit);
        hold_timer.async_wait([this](beast::error_code ec) {
            if (!ec) let_go(-1);
        });
    }

    void queue(Happening h) {
        std::lock_guard lock(mutex);
        if (finished) return;
        // Closed is the last thing queued, so a Failed that goes with it must be queued first.
        if (h.kind == Happening::Kind::Closed) finished = true;
        happened.push_back(std::move(h));
    }

    void fail(const std::string& what, const beast::error_code& ec, int code = 1006) {
        // Closing the socket below makes the other pending operations fail too, and their handlers
        // come back here. This check lets only the first failure be reported, and none after the
        // owner's close().
        if (state.load() == State::Closed) return;
        state = State::Closed;
        if (!closing) {
            queue({Happening::Kind::Failed, what + ": " + ec.message(), 0});
            queue({Happening::Kind::Closed, {}, code});
        }
        resolver.cancel();
        hold_timer.cancel();
        std::visit([](auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
                beast::error_code ignored;
                beast::get_lowest_layer(*s).socket().close(ignored);
            }
        }, stream);
        // Comes after the queueing, so frames that were waiting find the failure at their next
        // poll().
        let_go(-1);
    }

    template <class Stream> Stream& ws() { return *std::get<std::unique_ptr<Stream>>(stream); }

    // First step on the network thread. The stream has to exist before the resolver's handler
    // runs, as connect_to() takes it from the variant by type.
    void start() {
        if (address.secure) {
            tls.emplace(asio::ssl::context::tls_client);
            tls->set_default_verify_paths();
            tls->set_verify_mode(asio::ssl::verify_peer);
            // A valid certificate is not enough: it must also be issued for the host of the
            // address.
            tls->set_verify_callback(asio::ssl::host_name_verification(address.host));
            stream = std::make_unique<SecureStream>(io, *tls);
        } else {
            stream = std::make_unique<PlainStream>(io);
        }
        resolver.async_resolve(address.host, address.port, [this](beast::error_code ec, tcp::resolver::results_type found) {
            if (ec) return fail("The server's name could not be resolved", ec);
            if (address.secure) connect_to<SecureStream>(found);
            else connect_to<PlainStream>(found);
        });
    }

    template <class Stream> void connect_to(const tcp::resolver::results_type& found) {
        auto& lowest = beast::get_lowest_layer(ws<Stream>());
        // One deadline for the TCP connect and the TLS handshake together: after 7 seconds of
        // connecting, 3 are left for TLS. The name lookup before it is not counted, and the
        // WebSocket handshake gets 10 seconds of its own in upgrade().
        lowest.expires_after(kConnectTimeout);
        lowest.async_connect(found, [this](beast::error_code ec, const tcp::endpoint&) {
            if (ec) return fail("The server could not be reached", ec);
            if constexpr (std::is_same_v<Stream, SecureStream>) {
                auto& tls_stream = ws<Stream>().next_layer();
                // Names the host in the TLS greeting (SNI), so a server with several sites can
                // choose the right certificate. It must be set before the handshake starts.
                if (!SSL_set_tlsext_host_name(tls_stream.native_handle(), address.host.c_str()))
                    return fail("TLS could not be set up", beast::error_code(static_cast<int>(::ERR_get_error()),
                                                                              asio::error::get_ssl_category()));
                tls_stream.async_handshake(asio::ssl::stream_base::client, [this](beast::error_code tls_ec) {
                    if (tls_ec) return fail("The secure connection failed", tls_ec);
                    upgrade<Stream>();
                });
            } else {
                upgrade<Stream>();
            }
        });
    }

    template <class Stream> void upgrade() {
        auto& s = ws<Stream>();
        // The tcp_stream's deadline would otherwise still run and cut off a connection that is
        // already open.
        beast::get_lowest_layer(s).expires_never();   // the WebSocket's own time-outs from here on
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::client);
        t.handshake_timeout = kConnectTimeout;
        s.set_option(t);
        s.read_message_max(limit);
        s.text(true);
        // An IPv6 host needs brackets in the Host header, or its colons would run into the port:
        // `::1` with port 9000 gives `[::1]:9000`. The port is left out only when it is the
        // scheme's own, so wss on 443 sends the bare host and wss on 80 sends `host:80`.
        const std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
        const bool default_port = address.port == (address.secure ? "443" : "80");
        s.async_handshake(default_port ? host : host + ":" + address.port, address.path, [this](beast::error_code ec) {
            if (ec) return fail("The server refused the WebSocket", ec);
            State connecting = State::Connecting;
            // If close() came first, the state is already Closed and stays so. close() then saw
            // Connecting, not Open, so its close_now() shuts the socket without a close frame.
            if (!state.compare_exchange_strong(connecting, State::Open)) return;   // closed by the owner meanwhile
            queue({Happening::Kind::Opened, {}, 0});
            let_go(1);   // the connect's
            read<Stream>();
            write<Stream>();
        });
    }

    // Keeps one read pending at a time: each message handled starts the next read, and a close or
    // an error ends the chain.
    template <class Stream> void read() {
        ws<Stream>().async_read(read_buffer, [this](beast::error_code ec, std::size_t) {
            auto& s = ws<Stream>();
            if (ec == websocket::error::closed) {
                state = State::Closed;
                queue({Happening::Kind::Closed, {}, s.reason().code});
                hold_timer.cancel();
                let_go(-1);
                return;
            }
            if (ec == websocket::error::message_too_big) return fail("A message was over the limit", ec, 1009);
            if (ec) return fail("The connection broke", ec);
            std::string text = beast::buffers_to_string(read_buffer.data());
            // async_read appends to the buffer, so without this the next message would begin with
            // the text of this one.
            read_buffer.consume(read_buffer.size());
            int answered = 0;
            if (!awaited.empty()) {
                // The tests run before the text is moved into the queue. One message may answer
                // several questions: if two waiting tests both accept it, both are erased and two
                // holds are let go.
                answered = static_cast<int>(std::erase_if(awaited, [&](const AnswerTest& is_answer) { return is_answer(text); }));
                // A message that is no answer also starts the limit anew, since the peer has been
                // heard.
                restart_hold_timer();
            }
            queue({Happening::Kind::Message, std::move(text), 0});
            let_go(answered);
            read<Stream>();
        });
    }

    // Beast allows one write at a time on a stream, so `writing` guards it and the handler starts
    // the next. A call with nothing to send, or after a close, does nothing.
    template <class Stream> void write() {
        if (writing || writes.empty() || state.load() != State::Open || closing) return;
        writing = true;
        ws<Stream>().async_write(asio::buffer(writes.front()), [this](beast::error_code ec, std::size_t) {
            writing = false;
            writes.pop_front();
            if (ec) return fail("A message could not be sent", ec);
            write<Stream>();
        });
    }

    // Finds the stream's type at run time for callers that are not templates themselves.
    void write_any() {
        if (std::holds_alternative<std::unique_ptr<SecureStream>>(stream)) write<SecureStream>();
        else if (std::holds_alternative<std::unique_ptr<PlainStream>>(stream)) write<PlainStream>();
    }

    template <class Stream> void close_with(int code) {
        auto& s = ws<Stream>();
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::client);
        // Beast applies this limit to the closing handshake as well as the opening one.
        t.handshake_timeout = kCloseTimeout;
        s.set_option(t);
        // Whether the peer answered or the time ran out, the TCP socket is closed.
        s.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)), [this](beast::error_code) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws<Stream>()).socket().close(ignored);
            state = State::Closed;
        });
    }

    // Network thread: the owner closed; nothing more is delivered.
    void close_now(int code, bool open) {
        closing = true;
        {
            std::lock_guard lock(mutex);
            // close() has set this already, but the destructor comes here without it.
            finished = true;
        }
        resolver.cancel();
        hold_timer.cancel();
        let_go(-1);
        state = State::Closed;
        // A close frame can be sent only after the WebSocket handshake. In every other case the
        // TCP socket is simply closed, which also ends a connect under way.
        if (open && std::holds_alternative<std::unique_ptr<SecureStream>>(stream)) close_with<SecureStream>(code);
        else if (open && std::holds_alternative<std::unique_ptr<PlainStream>>(stream)) close_with<PlainStream>(code);
        else std::visit([](auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
                beast::error_code ignored;
                beast::get_lowest_layer(*s).socket().close(ignored);
            }
        }, stream);
    }
};

WebSocket::WebSocket(std::string url, Callbacks callbacks, std::size_t message_limit, Clock* clock,
                     double hold_limit_seconds)
    : impl_(std::make_unique<Impl>()) {
    impl_->url = std::move(url);
    impl_->callbacks = std::move(callbacks);
    impl_->limit = message_limit;
    // A clock that is not virtual is dropped here, and every hold function then returns at once.
    if (clock && clock->is_virtual()) impl_->held_clock = clock;
    // Rounded to the nearest millisecond: 2.0 seconds gives 2000.
    impl_->hold_limit = std::chrono::milliseconds(static_cast<long long>(hold_limit_seconds * 1000 + 0.5));
}

WebSocket::~WebSocket() {
    *impl_->alive = false;
    if (impl_->thread.joinable()) {
        // Posted, since the stream and timers belong to the network thread. Passing false closes
        // the TCP socket directly, and stop() ends run() without waiting for pending handlers, so
        // the join does not wait for a closing handshake.
        asio::post(impl_->io, [impl = impl_.get()] {
            if (!impl->closing) impl->close_now(1001, false);   // going away, at once
            impl->io.stop();
        });
        impl_->thread.join();
    }
    if (impl_->held_clock) {   // holds taken and not let go (no thread ever ran)
        std::lock_guard lock(impl_->mutex);
        for (; impl_->holds > 0; --impl_->holds) impl_->held_clock->release();
    }
}

void WebSocket::connect() {
    if (impl_->state.load() != State::Idle) return;
    impl_->state = State::Connecting;
    if (!parse_url(impl_->url, &impl_->address)) {
        impl_->state = State::Closed;
        // Only queued: the owner hears of it at the next poll(), never inside connect().
        impl_->queue({Happening::Kind::Failed, "Not a WebSocket address: " + impl_->url, 0});
        impl_->queue({Happening::Kind::Closed, {}, 1006});
        return;
    }
    // Taken before the thread starts, so the network thread cannot try to let go a hold that is
    // not yet counted.
    impl_->take_hold();   // let go when the connection opens or fails
    try {
        impl_->thread = std::thread([impl = impl_.get()] {
            impl->start();
            // Started along with the first step, so the limit also covers a slow lookup or
            // connect.
            impl->restart_hold_timer();
            impl->io.run();
        });
    } catch (const std::system_error&) {
        impl_->state = State::Closed;
        impl_->queue({Happening::Kind::Failed, "No thread could be started for the connection", 0});
        impl_->queue({Happening::Kind::Closed, {}, 1006});
        std::lock_guard lock(impl_->mutex);
        for (; impl_->holds > 0; --impl_->holds) impl_->held_clock->release();
    }
}

// True means the text was handed to the network thread, not that it was sent; a later write error
// arrives through poll() as Failed and Closed. The limit counts bytes.
bool WebSocket::send(std::string text, AnswerTest answer) {
    if (impl_->state.load() != State::Open || text.size() > impl_->limit) return false;
    const bool held = answer && impl_->held_clock;
    // Taken here and not in the posted work, so no frame can begin between the question and its
    // hold.
    if (held) impl_->take_hold();
    asio::post(impl_->io, [impl = impl_.get(), text = std::move(text), answer = std::move(answer), held]() mutable {
        // The connection ended before this ran. No answer can come any more, so every hold is let
        // go, this message's own included.
        if (impl->closing || impl->state.load() != State::Open) {
            impl->let_go(-1);
            return;
        }
        impl->writes.push_back(std::move(text));
        if (held) {
            // Listed before the write starts, so the answer cannot arrive before its test is in
            // place.
            impl->awaited.push_back(std::move(answer));
            impl->restart_hold_timer();
        }
        impl->write_any();
    });
    return true;
}

void WebSocket::close(int code) {
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the same lock as the clearing, so the network thread cannot queue anything
        // after it.
        impl_->finished = true;
        impl_->happened.clear();
    }
    // The exchange also tells whether the handshake was complete, which decides if a close frame
    // is sent.
    const bool open = impl_->state.exchange(State::Closed) == State::Open;
    if (!impl_->thread.joinable()) return;
    asio::post(impl_->io, [impl = impl_.get(), code, open] {
        if (!impl->closing) impl->close_now(code, open);
    });
}

void WebSocket::poll() {
    std::deque<Happening> now;
    {
        std::lock_guard lock(impl_->mutex);
        // The callbacks run on the swapped-out queue without the lock, so they may call send() or
        // close(), which take it themselves. What is queued meanwhile waits for the next poll().
        now.swap(impl_->happened);
    }
    if (now.empty()) return;
    const std::shared_ptr<bool> alive = impl_->alive;
    const Callbacks c = impl_->callbacks;   // a callback may destroy the socket, and its own function with it
    for (Happening& h : now) {
        if (!*alive) return;   // a callback gave the socket up
        switch (h.kind) {
        case Happening::Kind::Opened: if (c.opened) c.opened(); break;
        case Happening::Kind::Message: if (c.message) c.message(std::move(h.text)); break;
        case Happening::Kind::Failed: if (c.failed) c.failed(std::move(h.text)); break;
        case Happening::Kind::Closed: if (c.closed) c.closed(h.code); break;
        }
    }
}

WebSocket::State WebSocket::state() const { return impl_->state.load(); }
const std::string& WebSocket::url() const { return impl_->url; }

}  // namespace engine

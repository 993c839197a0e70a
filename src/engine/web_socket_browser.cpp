// The browser's form of the WebSocket: the page's own (Emscripten's WebSocket
// API), made on the browser's main thread, where the frame loop runs; its
// events arrive there between frames and are queued for poll() like the
// native ones. The browser keeps no virtual clock, so nothing is held, and it
// has no message limit of its own: a longer message closes the socket here
// with 1009 as the native form does.
#include "engine/web_socket.h"

#include <emscripten/websocket.h>

#include <deque>

namespace engine {

namespace {

// Turns the browser's socket events into a queue that poll() delivers to the owner's callbacks.
// Events, calls and delivery share one thread, so plain members do without locks. The first Closed
// queued, or the owner's close(), shuts the queue to whatever comes later. The browser is handed a
// raw pointer to the implementation with each event, so the handlers are taken off the socket
// before it is given up.
struct Happening {
    enum class Kind { Opened, Message, Failed, Closed } kind;
    std::string text;
    int code = 0;
};

}  // namespace

struct WebSocket::Impl {
    std::string url;
    Callbacks callbacks;
    std::size_t limit;
    State state = State::Idle;
    // 0 means no socket; a handle is kept even after the peer closed, until close() or the
    // destructor drops it.
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    std::deque<Happening> happened;
    bool finished = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Nothing follows a Closed, so after an over-long message the owner hears one Failed and one
    // Closed, whatever the browser reports later.
    void queue(Happening h) {
        if (finished) return;
        if (h.kind == Happening::Kind::Closed) finished = true;
        happened.push_back(std::move(h));
    }

    // Gives the handle up once: it is zeroed at the end, so a second call, such as the
    // destructor's after close(), returns at once.
    void drop_socket(int code) {
        if (!socket) return;
        // The handlers go first, so no event can reach an Impl that is about to be destroyed.
        emscripten_websocket_set_onopen_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onmessage_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onerror_callback(socket, nullptr, nullptr);
        emscripten_websocket_set_onclose_callback(socket, nullptr, nullptr);
        unsigned short ready = 0;
        emscripten_websocket_get_ready_state(socket, &ready);
        if (ready <= 1) emscripten_websocket_close(socket, static_cast<unsigned short>(code), "");   // CONNECTING or OPEN
        emscripten_websocket_delete(socket);
        socket = 0;
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* data) {
        auto* self = static_cast<Impl*>(data);
        self->state = State::Open;
        self->queue({Happening::Kind::Opened, {}, 0});
        return EM_TRUE;
    }
    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* data) {
        auto* self = static_cast<Impl*>(data);
        // With the default limit of 65536, a text of exactly 65536 bytes arrives as 65537 and is
        // accepted, while a binary message of 65537 is refused.
        if (e->numBytes > self->limit + (e->isText ? 1 : 0)) {   // a text's count includes its terminating zero
            // Failed has to come before Closed, which shuts the queue.
            self->queue({Happening::Kind::Failed, "A message was over the limit", 0});
            self->queue({Happening::Kind::Closed, {}, 1009});
            self->state = State::Closed;
            self->drop_socket(1009);
            return EM_TRUE;
        }
        std::size_t length = e->numBytes;
        // An empty text arrives as one byte, the zero, and gives length 0. The check on the length
        // keeps the unsigned count from wrapping round.
        if (e->isText && length > 0) --length;
        self->queue({Happening::Kind::Message, std::string(reinterpret_cast<const char*>(e->data), length), 0});
        return EM_TRUE;
    }
    // Leaves the state alone and queues no Closed: the browser follows an error with a close
    // event, and on_close() does both.
    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* data) {
        static_cast<Impl*>(data)->queue({Happening::Kind::Failed, "The connection failed", 0});
        return EM_TRUE;
    }
    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* data) {
        auto* self = static_cast<Impl*>(data);
        self->state = State::Closed;
        self->queue({Happening::Kind::Closed, {}, e->code});
        return EM_TRUE;
    }
};

WebSocket::WebSocket(std::string url, Callbacks callbacks, std::size_t message_limit, Clock* /*clock*/,
                     double /*hold_limit_seconds*/)
    : impl_(std::make_unique<Impl>()) {
    impl_->url = std::move(url);
    impl_->callbacks = std::move(callbacks);
    impl_->limit = message_limit;
}

WebSocket::~WebSocket() {
    *impl_->alive = false;
    impl_->drop_socket(1001);
}

// Works only from Idle, so a socket that was closed, even before it ever connected, stays closed.
void WebSocket::connect() {
    if (impl_->state != State::Idle) return;
    impl_->state = State::Connecting;
    Address address;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = impl_->url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    // The parsed parts are not used: parse_url() serves as the test that refuses other schemes,
    // and the browser gets the whole address.
    const EMSCRIPTEN_WEBSOCKET_T socket =
        parse_url(impl_->url, &address) && emscripten_websocket_is_supported() ? emscripten_websocket_new(&attributes) : 0;
    // Covers both the 0 chosen above and a negative result, which is Emscripten's way to report an
    // error.
    if (socket <= 0) {
        impl_->state = State::Closed;
        impl_->queue({Happening::Kind::Failed, "Not a WebSocket address, or no WebSocket here: " + impl_->url, 0});
        impl_->queue({Happening::Kind::Closed, {}, 1006});
        return;
    }
    impl_->socket = socket;
    // Setting the handlers after the socket is made loses nothing: the browser fires its events in
    // a later turn of the event loop.
    emscripten_websocket_set_onopen_callback(socket, impl_.get(), Impl::on_open);
    emscripten_websocket_set_onmessage_callback(socket, impl_.get(), Impl::on_message);
    emscripten_websocket_set_onerror_callback(socket, impl_.get(), Impl::on_error);
    emscripten_websocket_set_onclose_callback(socket, impl_.get(), Impl::on_close);
}

// The answer test is dropped, as no frame is held for it. True means the browser took the text,
// not that the peer has it.
bool WebSocket::send(std::string text, AnswerTest /*answer*/) {
    if (impl_->state != State::Open || text.size() > impl_->limit) return false;
    return emscripten_websocket_send_utf8_text(impl_->socket, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebSocket::close(int code) {
    // Shuts the queue and then empties it, so events not yet polled are dropped too.
    impl_->finished = true;
    impl_->happened.clear();
    impl_->state = State::Closed;
    impl_->drop_socket(code);
}

void WebSocket::poll() {
    if (impl_->happened.empty()) return;
    std::deque<Happening> now;
    // Callbacks work on the swapped-out queue, so they may call back into the socket without
    // disturbing the loop; what they cause is delivered at the next poll().
    now.swap(impl_->happened);
    // Both copies live on the stack because a callback may destroy the socket and impl_ with it.
    // The loop touches only these and stops once `alive` reads false.
    const std::shared_ptr<bool> alive = impl_->alive;
    const Callbacks c = impl_->callbacks;
    for (Happening& h : now) {
        if (!*alive) return;
        switch (h.kind) {
        case Happening::Kind::Opened: if (c.opened) c.opened(); break;
        case Happening::Kind::Message: if (c.message) c.message(std::move(h.text)); break;
        case Happening::Kind::Failed: if (c.failed) c.failed(std::move(h.text)); break;
        case Happening::Kind::Closed: if (c.closed) c.closed(h.code); break;
        }
    }
}

WebSocket::State WebSocket::state() const { return impl_->state; }
const std::string& WebSocket::url() const { return impl_->url; }

}  // namespace engine

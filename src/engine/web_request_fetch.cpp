// The browser's form of the web GET: the page's own fetch (Emscripten's fetch
// API), started on the main thread and answered there in a later turn of the
// browser's event loop, never within send(). The URL resolves against the
// page, so a relative probe asks the page's own server. Destroying the request
// closes the fetch: its answer is never delivered afterwards.
#include "engine/web_request.h"

#include <emscripten/fetch.h>

#include <atomic>
#include <cstring>

namespace engine {

struct WebRequest::Impl {
    std::string url;
    double timeout_seconds;
    bool sent = false;
    std::atomic<bool> finished{false};
    bool ok = false;
    std::string error;
    long status = 0;
    emscripten_fetch_t* fetch = nullptr;

    void finish(bool answer_ok, std::string why, long http_status) {
        ok = answer_ok;
        error = std::move(why);
        status = http_status;
        finished.store(true, std::memory_order_release);
    }

    static void answered(emscripten_fetch_t* f) {
        auto* self = static_cast<Impl*>(f->userData);
        const long http = f->status;
        if (http == 0) self->finish(false, "The page could not be reached", 0);
        else if (http >= 400) self->finish(false, "HTTP " + std::to_string(http), http);
        else self->finish(true, "", http);
        self->fetch = nullptr;
        emscripten_fetch_close(f);
    }
};

// A page cannot name itself: the browser sends its own user agent.
// The browser runs no lock-step: the page answers between its frames.
WebRequest::WebRequest(std::string url, double timeout_seconds, std::string /*user_agent*/, Clock* /*clock*/)
    : impl_(std::make_unique<Impl>()) {
    impl_->url = std::move(url);
    impl_->timeout_seconds = timeout_seconds;
}

WebRequest::~WebRequest() {
    if (impl_->fetch) emscripten_fetch_close(impl_->fetch);   // no callback runs after this
}

void WebRequest::send() {
    if (impl_->sent) return;
    impl_->sent = true;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(impl_->timeout_seconds * 1000 + 0.5);
    attr.onsuccess = Impl::answered;
    attr.onerror = Impl::answered;
    attr.userData = impl_.get();
    impl_->fetch = emscripten_fetch(&attr, impl_->url.c_str());
    if (!impl_->fetch) impl_->finish(false, "The request could not be made", 0);
}

bool WebRequest::done() const { return impl_->finished.load(std::memory_order_acquire); }
bool WebRequest::ok() const { return done() && impl_->ok; }
const std::string& WebRequest::error() const {
    static const std::string none;
    return done() ? impl_->error : none;
}
long WebRequest::status() const { return done() ? impl_->status : 0; }
const std::string& WebRequest::url() const { return impl_->url; }
double WebRequest::timeout_seconds() const { return impl_->timeout_seconds; }

}  // namespace engine

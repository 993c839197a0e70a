// The transfer uses libcurl's multi interface only so that the owner can wake
// a worker that is waiting on the network (curl_multi_wakeup) when it gives
// the request up; the worker then leaves at once instead of running into the
// time-out, and the join in the destructor is short. libcurl is opened by the
// first request's worker (engine/shared_library.h), not at start-up.
#include "engine/web_request.h"

#include <curl/curl.h>

#include "engine/clock.h"
#include "engine/shared_library.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

namespace {

[[maybe_unused]] SharedLibrary& curl_library() {  // unused where the library is linked
    // Made at the first call; the language lets one thread build it while others wait.
    static SharedLibrary library("libcurl.so.4");
    return library;
}

// The functions of libcurl the requests use.
struct Curl {
    // These are filled by position in curl(), so the order here and in that list must stay the
    // same. decltype takes each signature from the curl header.
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_strerror) multi_strerror;
};

// libcurl, opened and initialised once; nullptr where it cannot be opened.
const Curl* curl() {
    // The static runs this once even if several workers arrive together, which also keeps
    // curl_global_init to a single call. A failure is kept as well: later requests get nullptr
    // without a new attempt.
    static const Curl* const opened = []() -> const Curl* {
        static const Curl c{
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_global_init),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_easy_init),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_easy_setopt),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_easy_getinfo),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_easy_cleanup),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_easy_strerror),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_init),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_add_handle),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_perform),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_poll),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_wakeup),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_info_read),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_remove_handle),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_cleanup),
            ENGINE_LIBRARY_FUNCTION(curl_library, curl_multi_strerror),
        };
        const bool complete = c.global_init && c.easy_init && c.easy_setopt && c.easy_getinfo && c.easy_cleanup &&
                              c.easy_strerror && c.multi_init && c.multi_add_handle && c.multi_perform && c.multi_poll &&
                              c.multi_wakeup && c.multi_info_read && c.multi_remove_handle && c.multi_cleanup &&
                              c.multi_strerror;
        // One missing function rules out the whole library, and global_init is reached only when
        // all were found.
        if (!complete || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return opened;
}

// Only whether and how the page answered matters; the body is dropped.
size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

// Shared by the owner and the worker. The owner fills the request's settings before the thread
// starts, and they stay unchanged after that; the answer goes back through finish().
struct WebRequest::Impl {
    std::string url;
    double timeout_seconds;
    std::string user_agent;
    Clock* held = nullptr;       // a virtual clock whose frames wait for the answer
    std::mutex multi_mutex;      // the worker makes `multi`; the owner wakes it
    CURLM* multi = nullptr;
    bool sent = false;
    // Guards ok, error and status, which are plain fields: the owner may read them only after
    // seeing this true.
    std::atomic<bool> finished{false};
    bool ok = false;
    std::string error;
    long status = 0;
    std::jthread worker;   // last: joined before anything above is torn down

    // Called once for each request sent, on every way out of run() or when no thread starts, so
    // that hold() and release() balance. The release store comes after the three fields, and the
    // clock is let go last, so a frame that waited for it finds done() true.
    void finish(bool answer_ok, std::string why, long http_status) {
        ok = answer_ok;
        error = std::move(why);
        status = http_status;
        finished.store(true, std::memory_order_release);
        if (held) held->release();
    }

    void run(std::stop_token stop);
};

void WebRequest::Impl::run(std::stop_token stop) {
    const Curl* c = curl();
    if (!c) {
        finish(false, "The network library (libcurl) could not be opened", 0);
        return;
    }
    {
        // The stop test and the making of the handle share one lock with the destructor's wake-up.
        // Either the worker sees the stop and makes nothing, or the destructor finds the handle
        // and wakes it; no wake-up is lost in between.
        std::lock_guard lock(multi_mutex);
        if (stop.stop_requested()) {
            finish(false, "The request was abandoned", 0);
            return;
        }
        // Not freed in this function, since the owner may still be about to wake it; the
        // destructor frees it after the join.
        multi = c->multi_init();
    }
    CURL* easy = multi ? c->easy_init() : nullptr;
    if (!easy) {
        finish(false, "The request could not be made", 0);
        return;
    }
    // libcurl writes its message here, so the buffer must outlive the easy handle, which is
    // cleaned up before this function returns.
    char reason[CURL_ERROR_SIZE] = {};
    // Rounded to the nearest millisecond: 0.0126 s gives 13. libcurl takes a CURLOPT_TIMEOUT_MS of
    // 0 as no limit.
    const long timeout_ms = static_cast<long>(timeout_seconds * 1000 + 0.5);
    c->easy_setopt(easy, CURLOPT_URL, url.c_str());
    c->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which does not go with several threads.
    c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a list of their own, so a page cannot lead the request to another protocol.
    c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    if (!user_agent.empty()) c->easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
    c->easy_setopt(easy, CURLOPT_ERRORBUFFER, reason);
    // Without a function of its own libcurl would write the body to standard output. discard_body
    // returns the full size because any other count is taken as a write error.
    c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard_body);
    c->multi_add_handle(multi, easy);

    bool given_up = false;
    std::string multi_error;
    for (;;) {
        int running = 0;
        if (CURLMcode mc = c->multi_perform(multi, &running); mc != CURLM_OK) {
            multi_error = c->multi_strerror(mc);
            break;
        }
        // No transfer is running any more, whether it succeeded or failed; the messages read below
        // tell which.
        if (running == 0) break;
        if (stop.stop_requested()) { given_up = true; break; }
        // Returns early on network activity or a wake-up, otherwise after at most a second. The
        // stop is tested on both sides: before, to skip a needless wait, and after, to leave
        // without another round of work.
        c->multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (stop.stop_requested()) { given_up = true; break; }
    }

    CURLcode result = CURLE_OK;
    bool completed = false;
    int left = 0;
    while (CURLMsg* msg = c->multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            // Copied now, because the message is no longer valid once the easy handle is removed.
            result = msg->data.result;
            completed = true;
        }
    }
    long http_status = 0;
    // Must be read before the cleanup; it stays 0 if no response came. The handle then leaves the
    // multi handle before it is freed, the order libcurl asks for.
    c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &http_status);
    c->multi_remove_handle(multi, easy);
    c->easy_cleanup(easy);

    // The first cause that holds is reported. An HTTP error is a completed transfer to libcurl, so
    // a 404 arrives with CURLE_OK and becomes "HTTP 404" only in the test on the status.
    if (given_up) finish(false, "The request was abandoned", 0);
    else if (!multi_error.empty()) finish(false, multi_error, 0);
    else if (!completed) finish(false, "The request ended without an answer", 0);
    else if (result != CURLE_OK) finish(false, reason[0] ? reason : c->easy_strerror(result), http_status);
    else if (http_status >= 400) finish(false, "HTTP " + std::to_string(http_status), http_status);
    else finish(true, "", http_status);
}

WebRequest::WebRequest(std::string url, double timeout_seconds, std::string user_agent, Clock* clock)
    : impl_(std::make_unique<Impl>()) {
    impl_->url = std::move(url);
    impl_->timeout_seconds = timeout_seconds;
    impl_->user_agent = std::move(user_agent);
    // A clock that is not virtual is never held, so its frames run on while the request is under
    // way.
    if (clock && clock->is_virtual()) impl_->held = clock;
}

WebRequest::~WebRequest() {
    if (impl_->worker.joinable()) {
        // The stop is set before the wake-up, so the worker finds it as soon as its poll returns.
        impl_->worker.request_stop();
        {
            std::lock_guard lock(impl_->multi_mutex);
            // curl() cannot be nullptr here: the handle exists only after the worker got the
            // library.
            if (impl_->multi) curl()->multi_wakeup(impl_->multi);
        }
        // Joined here and not left to the jthread member, whose own join would come after the
        // handle below is freed.
        impl_->worker.join();
    }
    if (impl_->multi) curl()->multi_cleanup(impl_->multi);
}

void WebRequest::send() {
    // A request is sent once; further calls do nothing, even after a failure.
    if (impl_->sent) return;
    impl_->sent = true;
    // Held before the thread starts, so a quick worker cannot release it first.
    if (impl_->held) impl_->held->hold();   // released by finish(), whichever way the request ends
    try {
        // The plain pointer stays valid because the destructor joins the worker before impl_ goes.
        impl_->worker = std::jthread([impl = impl_.get()](std::stop_token stop) { impl->run(stop); });
    } catch (const std::system_error&) {
        impl_->finish(false, "No thread could be started for the request", 0);
    }
}

// The acquire load pairs with the release store in finish(). The getters for the result go through
// this call, so they never read a field the worker may still be writing.
bool WebRequest::done() const { return impl_->finished.load(std::memory_order_acquire); }
bool WebRequest::ok() const { return done() && impl_->ok; }
const std::string& WebRequest::error() const {
    // An empty text to refer to until the answer is in.
    static const std::string none;
    return done() ? impl_->error : none;
}
long WebRequest::status() const { return done() ? impl_->status : 0; }
const std::string& WebRequest::url() const { return impl_->url; }
double WebRequest::timeout_seconds() const { return impl_->timeout_seconds; }

}  // namespace engine

// The transfer uses libcurl's multi interface only so that the owner can wake
// a worker that is waiting on the network (curl_multi_wakeup) when it gives
// the request up; the worker then leaves at once instead of running into the
// time-out, and the join in the destructor is short.
#include "engine/web_request.h"

#include <curl/curl.h>

#include "engine/clock.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only whether and how the page answered matters; the body is dropped.
size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

struct WebRequest::Impl {
    std::string url;
    double timeout_seconds;
    std::string user_agent;
    Clock* lockstep = nullptr;   // a virtual clock whose frames wait for the answer
    CURLM* multi = nullptr;
    bool sent = false;
    std::atomic<bool> finished{false};
    bool ok = false;
    std::string error;
    long status = 0;
    std::jthread worker;   // last: joined before anything above is torn down

    void finish(bool answer_ok, std::string why, long http_status) {
        ok = answer_ok;
        error = std::move(why);
        status = http_status;
        finished.store(true, std::memory_order_release);
        if (lockstep) lockstep->leave();
    }

    void run(std::stop_token stop);
};

void WebRequest::Impl::run(std::stop_token stop) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        finish(false, "The request could not be made", 0);
        return;
    }
    char reason[CURL_ERROR_SIZE] = {};
    const long timeout_ms = static_cast<long>(timeout_seconds * 1000 + 0.5);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    if (!user_agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard_body);
    curl_multi_add_handle(multi, easy);

    bool given_up = false;
    std::string multi_error;
    for (;;) {
        int running = 0;
        if (CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK) {
            multi_error = curl_multi_strerror(mc);
            break;
        }
        if (running == 0) break;
        if (stop.stop_requested()) { given_up = true; break; }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (stop.stop_requested()) { given_up = true; break; }
    }

    CURLcode result = CURLE_OK;
    bool completed = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            result = msg->data.result;
            completed = true;
        }
    }
    long http_status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &http_status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    if (given_up) finish(false, "The request was abandoned", 0);
    else if (!multi_error.empty()) finish(false, multi_error, 0);
    else if (!completed) finish(false, "The request ended without an answer", 0);
    else if (result != CURLE_OK) finish(false, reason[0] ? reason : curl_easy_strerror(result), http_status);
    else if (http_status >= 400) finish(false, "HTTP " + std::to_string(http_status), http_status);
    else finish(true, "", http_status);
}

WebRequest::WebRequest(std::string url, double timeout_seconds, std::string user_agent, Clock* clock)
    : impl_(std::make_unique<Impl>()) {
    impl_->url = std::move(url);
    impl_->timeout_seconds = timeout_seconds;
    impl_->user_agent = std::move(user_agent);
    if (clock && clock->is_virtual()) impl_->lockstep = clock;
}

WebRequest::~WebRequest() {
    if (impl_->worker.joinable()) {
        impl_->worker.request_stop();
        curl_multi_wakeup(impl_->multi);
        impl_->worker.join();
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void WebRequest::send() {
    if (impl_->sent) return;
    impl_->sent = true;
    if (impl_->lockstep) impl_->lockstep->enter();   // left by finish(), whichever way the request ends
    init_curl_once();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) {
        impl_->finish(false, "The request could not be made", 0);
        return;
    }
    try {
        impl_->worker = std::jthread([impl = impl_.get()](std::stop_token stop) { impl->run(stop); });
    } catch (const std::system_error&) {
        impl_->finish(false, "No thread could be started for the request", 0);
    }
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

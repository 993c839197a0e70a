// The engine's web GET: how its answers are judged, and that giving a
// request up ends its transfer at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/web_request.h"
#include "local_http_server.h"
#include "test_support.h"

using engine::WebRequest;

namespace {

// One row: the status the server is told to send, and the verdict and error text expected from the
// request.
struct StatusCase {
    int status;
    bool ok;
    const char* error;
};

class WebRequestStatus : public ::testing::TestWithParam<StatusCase> {};

}  // namespace

TEST_P(WebRequestStatus, AnswersFromFourHundredOnAreFailures) {
    const StatusCase c = GetParam();
    engine::Engine e(ads_test::engine_config());
    LocalHttpServer server(LocalHttpServer::Mode::Answer, c.status);
    WebRequest request(server.url(), 5);
    EXPECT_FALSE(request.done());
    request.send();
    ASSERT_TRUE(ads_test::frames_until(e, [&] { return request.done(); }));
    EXPECT_EQ(request.ok(), c.ok);
    EXPECT_EQ(request.status(), c.status);
    EXPECT_EQ(request.error(), c.error);
    // Exactly one answer: a failing status must not make the request try again.
    EXPECT_EQ(server.answered(), 1);
}

// 399 and 400 stand on either side of the bound between success and failure.
INSTANTIATE_TEST_SUITE_P(Statuses, WebRequestStatus,
                         ::testing::Values(StatusCase{200, true, ""}, StatusCase{204, true, ""},
                                           StatusCase{399, true, ""}, StatusCase{400, false, "HTTP 400"},
                                           StatusCase{404, false, "HTTP 404"}, StatusCase{503, false, "HTTP 503"}));

TEST(WebRequest, NoAnswerIsAFailureWithTheReason) {
    engine::Engine e(ads_test::engine_config());
    const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/";
    // Three failures without any HTTP status: a port where nothing listens, an ftp URL and a port
    // that is not a number. The wording of the error is left open; it just may not be empty.
    for (const std::string& url : {closed, std::string("ftp://127.0.0.1/"), std::string("http://127.0.0.1:no-port/")}) {
        WebRequest request(url, 5);
        request.send();
        ASSERT_TRUE(ads_test::frames_until(e, [&] { return request.done(); })) << url;
        EXPECT_FALSE(request.ok()) << url;
        EXPECT_EQ(request.status(), 0) << url;
        EXPECT_FALSE(request.error().empty()) << url;
    }
}

TEST(WebRequest, GivingUpAWaitingRequestEndsItsTransferAtOnce) {
    engine::Engine e(ads_test::engine_config());
    LocalHttpServer server(LocalHttpServer::Mode::Silent);
    // Its own time-out is far beyond the wait below: only leaving when given up ends it within that.
    constexpr double kTimeout = 600;
    auto request = std::make_unique<WebRequest>(server.url(), kTimeout);
    request->send();
    ASSERT_TRUE(ads_test::frames_until(e, [&] { return server.accepted() == 1; }));
    EXPECT_FALSE(request->done());
    EXPECT_EQ(request->error(), "") << "nothing is known before the answer";

    std::atomic<bool> gone{false};
    std::jthread give_up([&] {
        request.reset();
        gone = true;
    });
    EXPECT_TRUE(ads_test::frames_until(e, [&] { return gone.load(); }, kTimeout / 10))
        << "the worker waits for the time-out instead of leaving";
    EXPECT_TRUE(ads_test::frames_until(e, [&] { return server.hung_up() == 1; }));
}

// On a virtual clock the worker is in the frames' lock-step: the frame after
// the send begins only once the answer is in, however long the network took.
TEST(WebRequest, OnAVirtualClockTheAnswerIsInByTheNextFrame) {
    engine::Engine e(ads_test::engine_config());
    ASSERT_TRUE(e.clock().is_virtual());
    LocalHttpServer answering(LocalHttpServer::Mode::Answer, 204);
    const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/";
    for (const std::string& url : {answering.url(), closed}) {
        for (int round = 0; round < 5; ++round) {
            // Handing over the engine's clock is what ties the request to the frames; the tests
            // above leave it out and run frames until done.
            WebRequest request(url, 5, {}, &e.clock());
            request.send();
            // A single frame with no waiting loop: a late answer fails the next line.
            e.frame();
            EXPECT_TRUE(request.done()) << url;
        }
    }
    // Five rounds reached this server; the other five went to the closed port.
    EXPECT_EQ(answering.answered(), 5);
}

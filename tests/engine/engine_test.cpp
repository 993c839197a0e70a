// The engine's promises that the game leans on: waits on the virtual clock,
// sequences that end with their owner, deferred scene changes, the
// single-instance rule, the hit test, workers in step with the clock, the
// links it asks the system to open, and the lock of a folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "engine/worker.h"
#include "screen/sfx_manager.h"

using namespace engine;

namespace {

EngineConfig test_config() {
    EngineConfig c;
    c.headless = true;
    c.draw = false;
    c.audio = false;
    c.data_dir = ::testing::TempDir();
    return c;
}

struct Probe : Component {
    const char* type_name() const override { return "Probe"; }
    std::function<void()> on_update, on_destroyed;
    int updates = 0;
    void update() override { ++updates; if (on_update) on_update(); }
    void on_destroy() override { if (on_destroyed) on_destroyed(); }
};

Sequence wait_then(double seconds, double* woke, Engine* e) {
    co_await wait_real(seconds);
    *woke = e->clock().seconds();
}

Sequence steps(int* count) {
    for (;;) {
        ++*count;
        co_await wait_real(0.1);
    }
}

// A parent that notes the time before and after awaiting a child of two 0.25 s steps.
struct Family {
    std::vector<std::string> events;
    Engine* e = nullptr;
    void note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(static_cast<int>(e->clock().frame())));
    }
    Sequence child() {
        note("child starts");
        co_await wait_real(0.25);
        note("child steps");
        co_await wait_real(0.25);
        note("child ends");
    }
    Sequence parent() {
        note("parent starts");
        co_await child();
        note("parent goes on");
        co_await wait_real(0.5);
        note("parent ends");
    }
};

Engine& started_engine(Engine& e) {
    e.register_scene("s", [](Scene& s) { s.create("o").add_component<Probe>(); });
    e.load_scene("s");
    e.apply_scene_changes();
    e.frame();
    return e;
}

}  // namespace

// An awaited child runs as a sequence of its own; the parent goes on in the
// frame the child ends, its time where the child left off, so the waits of
// both chain without drift. Stopping the parent stops the child; a child
// stopped on its own ends the await.
TEST(Sequences, AParentAwaitsItsChildAndStoppingTheParentStopsTheChild) {
    struct Case { const char* name; int stop_after_frames; bool stop_child; std::vector<std::string> events; };
    // Frame 1 is the first after the start; a 0.25 s wait from frame 1 ends at frame 16.
    const std::vector<Case> cases = {
        {"to the end", -1, false,
         {"parent starts@1", "child starts@1", "child steps@16", "child ends@31", "parent goes on@31", "parent ends@61"}},
        {"parent stopped", 20, false, {"parent starts@1", "child starts@1", "child steps@16"}},
        {"child stopped", 20, true,
         {"parent starts@1", "child starts@1", "child steps@16", "parent goes on@21", "parent ends@51"}},
    };
    for (const Case& c : cases) {
        Engine e(test_config());
        started_engine(e);
        Family f;
        f.e = &e;
        auto* probe = e.first_active_component<Probe>();
        const SequenceId parent = probe->start_sequence(f.parent());
        EXPECT_EQ(e.scheduler().count(), 2u) << c.name;
        for (int frame = 0; frame < 90; ++frame) {
            e.frame();
            if (frame + 1 != c.stop_after_frames) continue;
            if (c.stop_child) e.scheduler().stop(parent + 1);
            else probe->stop_sequence(parent);
        }
        EXPECT_EQ(f.events, c.events) << c.name;
        EXPECT_EQ(e.scheduler().count(), 0u) << c.name;
    }
}

TEST(Sequences, WaitEndsOnFirstFrameAtOrAfterItsTime) {
    for (double seconds : {0.6, 0.05, 0.2, 1.0 / 3}) {
        Engine e(test_config());
        e.register_scene("s", [](Scene& s) { s.create("o").add_component<Probe>(); });
        e.load_scene("s");
        e.apply_scene_changes();
        e.frame();
        auto* probe = e.first_active_component<Probe>();
        double woke = -1;
        const double started = e.clock().seconds();
        probe->start_sequence(wait_then(seconds, &woke, &e));
        while (woke < 0) e.frame();
        EXPECT_GE(woke - started, seconds - 1e-9) << seconds;
        EXPECT_LT(woke - started, seconds + 1.0 / 60) << seconds;
    }
}

TEST(Sequences, ChainedWaitsDoNotDrift) {
    Engine e(test_config());
    e.register_scene("s", [](Scene& s) { s.create("o").add_component<Probe>(); });
    e.load_scene("s");
    e.apply_scene_changes();
    e.frame();
    int count = 0;
    e.first_active_component<Probe>()->start_sequence(steps(&count));
    e.run_for(60.0);
    // 0.1 s steps over 60 s: 601 starts counting the first, whatever the frame rate rounding.
    EXPECT_NEAR(count, 601, 1);
}

// With the steps of slow looks on the clock (30 a second, frames at 60), a
// chain of 0.1 s waits begun between two steps resumes in the steps' frames,
// late by less than a step, and keeps its pace; without, in its own frames.
TEST(Sequences, TimedWaitsMeetTheStepsOfSlowLooksWithoutDrift) {
    for (double rate : {0.0, 30.0}) {
        Engine e(test_config());
        started_engine(e);
        e.scheduler().set_step_rate(rate);
        std::vector<double> woke;
        auto chain = [](Engine* en, std::vector<double>* out) -> Sequence {
            for (int k = 0; k < 600; ++k) {
                co_await wait_real(0.1);
                out->push_back(en->clock().seconds());
            }
        };
        const double started = e.clock().seconds();
        e.first_active_component<Probe>()->start_sequence(chain(&e, &woke));
        e.run_for(60.5);
        ASSERT_EQ(woke.size(), 600u) << rate;
        int in_step_frames = 0;
        for (std::size_t k = 0; k < woke.size(); ++k) {
            const double due = started + 0.1 * static_cast<double>(k + 1);
            EXPECT_GE(woke[k], due - 1e-9) << rate << " wait " << k;
            EXPECT_LT(woke[k], due + 1.0 / 30 + 1e-9) << rate << " wait " << k;
            // The frame in which a look at 30 steps a second shows a new step
            // (the frame before it is at its own time on the virtual clock).
            const auto frame = static_cast<std::int64_t>(std::llround(woke[k] * 60));
            const double before = nanos_to_seconds((frame - 1) * kSecond / 60);
            const bool step_frame = std::floor(woke[k] * 30) > std::floor(before * 30);
            in_step_frames += step_frame;
        }
        if (rate > 0) EXPECT_EQ(in_step_frames, 600) << "every wait ends in a step's frame";
        else EXPECT_LT(in_step_frames, 60) << "the waits begun between steps end between them (but where rounding puts one on a step)";
    }
}

TEST(Sequences, StoppedSequenceNeverResumesAndDestroyedOwnerEndsItsSequences) {
    Engine e(test_config());
    e.register_scene("s", [](Scene& s) {
        s.create("a").add_component<Probe>();
        s.create("b").add_component<Probe>();
    });
    e.register_scene("t", [](Scene&) {});
    e.load_scene("s");
    e.apply_scene_changes();
    e.frame();
    auto probes = e.components_of<Probe>();
    int a = 0, b = 0;
    const SequenceId ia = probes[0]->start_sequence(steps(&a));
    probes[1]->start_sequence(steps(&b));
    e.run_for(0.5);
    probes[0]->stop_sequence(ia);
    const int a_at_stop = a;
    e.run_for(1.0);
    EXPECT_EQ(a, a_at_stop);
    EXPECT_GT(b, a_at_stop);
    e.load_scene("t");
    e.frame();
    EXPECT_EQ(e.scheduler().count(), 0u);
    const int b_at_change = b;
    e.run_for(1.0);
    EXPECT_EQ(b, b_at_change);
}

// Hidden means paused: no frame runs, the clock stands still, the
// components hear the pause, and shown again a wait goes on from where it
// stood rather than catching up.
TEST(Hidden, FrameLoopAndClockStandStillAndGoOnWhereTheyStood) {
    struct Listener : Probe {
        std::vector<bool> heard;
        void on_application_pause(bool paused) override { heard.push_back(paused); }
    };
    Engine e(test_config());
    e.register_scene("s", [](Scene& s) { s.create("o").add_component<Listener>(); });
    e.load_scene("s");
    e.apply_scene_changes();
    e.frame();
    auto* probe = e.first_active_component<Listener>();
    double woke = -1;
    const double started = e.clock().seconds();
    probe->start_sequence(wait_then(1.0, &woke, &e));
    e.run_for(0.5);
    const double hidden_at = e.clock().seconds();
    const int updates = probe->updates;

    e.set_hidden(true);
    for (int i = 0; i < 600; ++i) e.frame();
    e.run_for(10);
    EXPECT_EQ(e.clock().seconds(), hidden_at);
    EXPECT_EQ(probe->updates, updates);
    EXPECT_LT(woke, 0) << "a wait came due while hidden";

    e.set_hidden(false);
    while (woke < 0) e.frame();
    EXPECT_NEAR(woke - started, 1.0, 1.0 / 60 + 1e-9) << "the wait went on from where it stood";
    EXPECT_GT(probe->updates, updates);
    EXPECT_EQ(probe->heard, (std::vector<bool>{true, false}));
}

TEST(Scenes, InPlaceLoadDestroysOldComponentsAtTheEndOfTheFrame) {
    Engine e(test_config());
    bool destroyed = false;
    bool destroyed_during_update = false;
    e.register_scene("one", [&](Scene& s) {
        auto& p = s.create("p").add_component<Probe>();
        p.on_destroyed = [&] { destroyed = true; };
        p.on_update = [&, &e = e] {
            if (p.updates == 2) {
                e.load_scene("two");
                destroyed_during_update = destroyed;
            }
        };
    });
    e.register_scene("two", [](Scene& s) { s.create("q"); });
    e.load_scene("one");
    e.apply_scene_changes();
    e.frame();
    e.frame();
    EXPECT_FALSE(destroyed_during_update);
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(e.loaded_scenes().size(), 1u);
    EXPECT_EQ(e.loaded_scenes()[0]->name(), "two");
}

TEST(Scenes, OnTopAndUnloadLeaveTheSceneBelowRunning) {
    Engine e(test_config());
    e.register_scene("below", [](Scene& s) { s.create("p").add_component<Probe>(); });
    e.register_scene("overlay", [](Scene& s) { s.create("o").add_component<Probe>(); });
    e.load_scene("below");
    e.apply_scene_changes();
    e.frame();
    auto* below = e.first_active_component<Probe>();
    e.load_scene_additive("overlay");
    e.frame();
    ASSERT_EQ(e.loaded_scenes().size(), 2u);
    const int before = below->updates;
    e.frame();
    EXPECT_EQ(below->updates, before + 1);
    e.unload_scene("overlay");
    e.frame();
    ASSERT_EQ(e.loaded_scenes().size(), 1u);
    EXPECT_EQ(e.loaded_scenes()[0]->name(), "below");
    EXPECT_EQ(e.live_component(below->serial()), below);
    e.frame();
    EXPECT_EQ(below->updates, before + 3);
}

TEST(Scenes, UnknownSceneLogsAndChangesNothing) {
    Engine e(test_config());
    e.register_scene("a", [](Scene& s) { s.create("x"); });
    e.load_scene("a");
    e.apply_scene_changes();
    LogCapture log;
    e.load_scene("missing");
    e.frame();
    ASSERT_EQ(e.loaded_scenes().size(), 1u);
    EXPECT_EQ(e.loaded_scenes()[0]->name(), "a");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Singleton, SecondInstanceReplacesACachedFirstAndSceneChangesNeverReturnTheOld) {
    Engine e(test_config());
    e.register_scene("a", [](Scene& s) { s.create("sfx").add_component<SFXManager>(std::vector<int>{}); });
    e.register_scene("b", [](Scene& s) { s.create("sfx").add_component<SFXManager>(std::vector<int>{}); });
    e.load_scene("a");
    e.apply_scene_changes();
    e.frame();
    SFXManager* first = SFXManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SFXManager::Instance(), first);

    // A second one comes to life in the same scene: the cached first is destroyed.
    Scene* scene = e.loaded_scenes()[0];
    auto& second = scene->create("sfx2").add_component<SFXManager>(std::vector<int>{});
    e.frame();
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(SFXManager::Instance(), &second);
    const auto second_serial = second.serial();

    e.load_scene("b");
    e.frame();
    SFXManager* next = SFXManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->serial(), second_serial);
    EXPECT_EQ(&next->scene(), e.loaded_scenes()[0]);
}

TEST(Input, HitTestTakesTheTopmostCollider) {
    Engine e(test_config());
    e.register_scene("s", [](Scene& s) {
        Object& back = s.create("back");
        back.collider = Vec2{2, 2};
        back.depth = 5;
        Object& front = s.create("front");
        front.collider = Vec2{1, 1};
        front.depth = -1;
        Object& hidden = s.create("hidden");
        hidden.collider = Vec2{1, 1};
        hidden.depth = -9;
        hidden.active = false;
        Object& child = s.create("child", &back);
        child.position = {0.9f, 0};
        child.collider = Vec2{0.1f, 0.1f};
        child.depth = -0.5f;   // world depth 4.5: still behind "front"
    });
    e.load_scene("s");
    e.apply_scene_changes();
    ASSERT_NE(e.hit_test({0, 0}), nullptr);
    EXPECT_EQ(e.hit_test({0, 0})->name, "front");
    EXPECT_EQ(e.hit_test({0.9f, 0})->name, "child");
    EXPECT_EQ(e.hit_test({-0.8f, 0.8f})->name, "back");
    EXPECT_EQ(e.hit_test({3, 3}), nullptr);
}

TEST(Input, ButtonFiresOnATapThroughTheHitTestOnly) {
    Engine e(test_config());
    int clicks = 0;
    e.register_scene("s", [&](Scene& s) {
        Object& b = s.create("b");
        b.collider = Vec2{1, 1};
        b.add_component<Button>([&] { ++clicks; });
        Object& cover = s.create("cover");
        cover.position = {2, 0};
        cover.collider = Vec2{1, 1};
    });
    e.load_scene("s");
    e.apply_scene_changes();
    e.frame();
    e.inject_tap(e.world_to_screen({0, 0}));
    e.frame();
    e.inject_tap(e.world_to_screen({2, 0}));
    e.frame();
    EXPECT_EQ(clicks, 1);
}

WorkerBody sleep_and_note(Worker::Waits w, Clock& clock, std::vector<Nanos>& wakes, std::atomic<int>& count) {
    for (;;) {
        const bool slept = co_await w.sleep(seconds_to_nanos(0.9));
        if (!slept) co_return;
        wakes.push_back(clock.now());
        ++count;
    }
}

TEST(Clock, WorkersRunInStepWithVirtualFrames) {
    // The worker first runs in the first frame, and sleeps from its time.
    auto run = [] {
        Clock clock(true);
        std::vector<Nanos> wakes;
        std::atomic<int> count{0};
        Worker worker;
        worker.start(clock, [&](Worker::Waits w) { return sleep_and_note(w, clock, wakes, count); });
        std::vector<int> count_after_frame;
        for (int f = 0; f < 60 * 3; ++f) {
            clock.begin_frame();
            count_after_frame.push_back(count.load());
        }
        worker.stop();
        EXPECT_FALSE(worker.started());
        clock.begin_frame();   // nothing of a stopped worker runs
        EXPECT_EQ(count.load(), count_after_frame.back());
        return std::make_pair(wakes, count_after_frame);
    };
    const auto [wakes, counts] = run();
    // Each wake is on the first frame at or after 0.9 s from the last wait,
    // and has run to its next wait before the frame goes on.
    const std::vector<Nanos> expected{55 * kSecond / 60, 109 * kSecond / 60, 163 * kSecond / 60};
    EXPECT_EQ(wakes, expected);
    EXPECT_EQ(counts[54], 1);   // frame 55
    EXPECT_EQ(counts[53], 0);
    EXPECT_EQ(run(), std::make_pair(wakes, counts));
}

// A worker waits for a condition tested as frames begin, then hands a task to
// the frame loop's thread: under the virtual clock it runs within the frame
// that woke the worker, before that frame goes on; under the real clock at
// the start of a later frame.
struct Handed {
    std::atomic<bool> go{false}, returned{false};
    std::atomic<std::uint64_t> woke_in{0}, ran_in_frame{0};
    std::thread::id ran_on;
};

WorkerBody wait_then_hand_over(Worker::Waits w, Clock& clock, Handed& h) {
    const std::function<bool()> go = [&h] { return h.go.load(); };
    const std::function<void()> task = [&] {
        h.ran_on = std::this_thread::get_id();
        h.ran_in_frame = clock.frame();
    };
    const bool going = co_await w.until(go);
    if (!going) co_return;
    h.woke_in = clock.frame();
    const bool ran = co_await w.on_frame_thread(task);
    h.returned = ran;
}

TEST(Clock, AWorkersTaskRunsOnTheFrameThreadBetweenFrames) {
    for (const bool virtual_time : {true, false}) {
        SCOPED_TRACE(virtual_time ? "virtual clock" : "real clock");
        Clock clock(virtual_time);
        Handed h;
        Worker worker;
        worker.start(clock, [&](Worker::Waits w) { return wait_then_hand_over(w, clock, h); });
        for (int f = 0; f < 3; ++f) clock.begin_frame();
        EXPECT_FALSE(h.returned);
        h.go = true;
        std::uint64_t frame_returned = 0;
        // Under the real clock the worker polls its condition every 20 ms, so
        // frames are begun until it has returned: bounded by 30 s, not by a
        // count of frames a loaded machine can run through before one poll.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!h.returned && std::chrono::steady_clock::now() < give_up) {
            clock.begin_frame();
            if (h.returned) frame_returned = clock.frame();
        }
        worker.stop();
        EXPECT_TRUE(h.returned);
        EXPECT_EQ(h.ran_on, std::this_thread::get_id());
        if (virtual_time) {
            EXPECT_EQ(h.woke_in.load(), 4u);                     // the first frame begun after `go`
            EXPECT_EQ(h.ran_in_frame.load(), h.woke_in.load());   // within the frame that woke the worker
            EXPECT_EQ(frame_returned, h.woke_in.load());          // and done before that frame went on
        }
    }
}

// Stopped while its task waits for a frame that does not come: the task is
// taken back and never runs; stopped while it waits on the virtual clock: the
// wait yields false and the body ends at once.
WorkerBody hand_over(Worker::Waits w, const std::function<void()>& task, std::atomic<int>& answer) {
    const bool ran = co_await w.on_frame_thread(task);
    answer = ran ? 1 : 0;
}

WorkerBody sleep_long(Worker::Waits w, std::atomic<int>& answer) {
    const bool slept = co_await w.sleep(kSecond * 3600);
    answer = slept ? 1 : 0;
}

TEST(Clock, AStoppedWorkerEndsWithoutItsWait) {
    Clock real(false);
    bool ran = false;
    const std::function<void()> task = [&] { ran = true; };
    std::atomic<int> answer{-1};
    Worker worker;
    worker.start(real, [&](Worker::Waits w) { return hand_over(w, task, answer); });
    worker.stop();
    real.begin_frame();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(ran);

    Clock virtual_clock(true);
    answer = -1;
    worker.start(virtual_clock, [&](Worker::Waits w) { return sleep_long(w, answer); });
    virtual_clock.begin_frame();
    Nanos deadline = 0;
    ASSERT_TRUE(virtual_clock.has_worker_deadline(&deadline));
    EXPECT_EQ(deadline, kSecond / 60 + kSecond * 3600);
    worker.stop();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(virtual_clock.has_worker_deadline(&deadline));
}

TEST(TextInput, KeepsWholeCharactersUpToItsLimit) {
    EXPECT_EQ(utf8_prefix("aé😀b", 3), "aé😀");
    EXPECT_EQ(utf8_length("aé😀b"), 4u);
    EXPECT_EQ(utf8_prefix("ab", 5), "ab");
}

// Only https:, http: and mailto: addresses of one line reach the system's
// opener (xdg-open on a desktop); anything else is refused with a log line
// and never recorded as opened.
TEST(Links, OnlyWebAndMailAddressesOfOneLineAreOpened) {
    const std::pair<std::string, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.ludo", true},
        {"http://example.org/how-to-play", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:support@example.com", true},
        {"mailto:support@example.com?subject=Ludo%20help", true},
        {"--help", false},
        {"--version https://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https:example.org", false},
        {" https://example.org", false},
        {"https://example.org\n--help", false},
        {"https://example.org\r", false},
        {"mailto:a@example.com\tb", false},
        {std::string("https://example.org\0file:///etc", 31), false},
    };
    Platform platform(true);
    LogCapture log;
    int refused = 0;
    for (const auto& [url, opened] : cases) {
        EXPECT_EQ(is_openable_link(url), opened) << url;
        EXPECT_EQ(platform.open_url(url), opened) << url;
        refused += !opened;
    }
    std::vector<std::string> expected;
    for (const auto& [url, opened] : cases)
        if (opened) expected.push_back(url);
    EXPECT_EQ(platform.opened_urls(), expected);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Refused to open the link", 0) == 0; }),
              refused);
    EXPECT_TRUE(log.contains("Refused to open the link \"https://example.org\\x0a--help\": it is not one line "
                             "(it holds a control character)"));
    EXPECT_TRUE(log.contains("Refused to open the link \"file:///etc/passwd\": only https:, http: and mailto: "
                             "addresses are opened"));
}

// A folder's lock is held by one holder at a time (two locks in one process
// are two holders, as two processes are) and is free again when its holder
// goes; a folder where the lock file cannot be made says why.
TEST(FolderLock, OneHolderAtATimeAndFreeWhenItGoes) {
    const std::string folder = ::testing::TempDir() + "/folder-lock-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        FolderLock first(folder, "test.lock");
        EXPECT_EQ(first.state(), FolderLock::State::held) << first.error();
        EXPECT_EQ(FolderLock(folder, "test.lock").state(), FolderLock::State::taken);
        EXPECT_EQ(FolderLock(folder, "other.lock").state(), FolderLock::State::held);
    }
    EXPECT_EQ(FolderLock(folder, "test.lock").state(), FolderLock::State::held);
    const FolderLock nowhere(folder + "/no/such/folder", "test.lock");
    EXPECT_EQ(nowhere.state(), FolderLock::State::failed);
    EXPECT_EQ(nowhere.error(), "No such file or directory");
    std::filesystem::remove_all(folder);
}

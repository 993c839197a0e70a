/*
 * Checks the pause value of PauseController without a JVM, as a table of event sequences. A case
 * builds a fresh controller, starts it, replays its events in order and compares only the final
 * value.
 */
#include "device/pause_controller.h"

#include <gtest/gtest.h>

#include <vector>


namespace device_test {
namespace {

using device::PauseController;

enum class Event { AppPaused, AppResumed, Destroyed, OutsideAction };

struct PauseCase {
    const char* name;
    std::vector<Event> events;
    bool should_pause;
};

TEST(PauseController, PauseValueFollowsTheScreensLife) {
    const PauseCase cases[] = {
        {"just started", {}, false},
        {"went to the background", {Event::AppPaused}, false},
        {"came back", {Event::AppPaused, Event::AppResumed}, true},
        {"came back and went again", {Event::AppPaused, Event::AppResumed, Event::AppPaused}, false},
        {"destroyed", {Event::Destroyed}, true},
        {"destroyed while in the background", {Event::AppPaused, Event::Destroyed}, true},
        {"outside action after coming back", {Event::AppPaused, Event::AppResumed, Event::OutsideAction}, false},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        PauseController controller;
        // Sent before start on purpose: a resume after start gives true, yet the case without
        // events expects false, so this one must not carry over.
        controller.application_pause(false);
        controller.start();
        for (Event e : c.events) {
            switch (e) {
                case Event::AppPaused: controller.application_pause(true); break;
                case Event::AppResumed: controller.application_pause(false); break;
                case Event::Destroyed: controller.destroy(); break;
                case Event::OutsideAction: controller.thisMethodTriggersOutsideActionYouDontWantToBePaused(); break;
            }
        }
        // For "came back and went again" the events would give false, true, false, and the last
        // one is compared.
        EXPECT_EQ(controller.handler().shouldPause(), c.should_pause);
    }
}

}  // namespace
}  // namespace device_test

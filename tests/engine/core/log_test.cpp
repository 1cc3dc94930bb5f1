#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

using namespace engine;

// Crash reporters and debug consoles listen to the log and may log themselves
// (a sink that fails to write reports it): that must neither hang nor loop.
TEST(Log, AListenerThatLogsOrRemovesItselfNeitherHangsNorLoops) {
    Log::setConsoleOutput(false);
    LogCapture capture;
    std::vector<std::string> heard;
    int id = 0;
    id = Log::addListener([&](const LogMessage& m) {
        heard.push_back(m.text);
        Log::warning("forwarding failed: " + m.text);  // said inside a listener
        if (m.text == "last") Log::removeListener(id);
    });
    int late = 0;
    int adder = Log::addListener([&](const LogMessage&) {
        if (late == 0) late = Log::addListener([](const LogMessage&) {});
    });
    Log::log("first");
    Log::log("last");
    Log::log("after");
    Log::removeListener(adder);
    Log::removeListener(late);
    Log::setConsoleOutput(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "last"}));
    // Lines said by listeners are printed only; the capture sees the three lines logged.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first", "last", "after"}));
    EXPECT_NE(late, 0);
}

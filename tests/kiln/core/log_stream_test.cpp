/*
 * Checks what a log listener is told about each message and how the log copes with listeners that
 * log or throw themselves. Listeners are called before the logging call returns, so a test can log
 * and then look straight at what its lambda has gathered. Subscribe hands back a key, and
 * Unsubscribe uses it to end delivery to that one listener.
 */
#include "kiln/core/log_stream.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Owns its strings because the listener receives views, which need not outlast the call.
struct Heard {
    std::string message, stack;
    kiln::LogType type;
};

// A function with a known name, so that the recorded stack can be searched for it.
void Place() {
    kiln::debug::Warning("from a named place");
}

TEST(LogStream, ListenersHearEachMessageWithItsLevelAndPlace) {
    std::vector<Heard> heard;
    const int key = kiln::debug::Subscribe(
        [&heard](std::string_view message, std::string_view stack, kiln::LogType type) {
            heard.push_back({std::string(message), std::string(stack), type});
        });
    Place();
    kiln::debug::Exception(std::runtime_error("broke"));
    kiln::debug::Unsubscribe(key);
    kiln::debug::Log("unheard");

    // Two, not three: the message logged after Unsubscribe must not arrive.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, kiln::LogType::Warning);
    EXPECT_NE(heard[0].stack.find("Place ()"), std::string::npos) << heard[0].stack;
    EXPECT_NE(heard[0].stack.find("log_stream_test.cpp:"), std::string::npos) << heard[0].stack;
    EXPECT_EQ(heard[1].type, kiln::LogType::Exception);
    EXPECT_EQ(heard[1].message, "std::runtime_error: broke");
}

TEST(LogStream, AListenerThatLogsDoesNotRecurseWithoutEnd) {
    int calls = 0;
    kiln::debug::Subscribe([&calls](std::string_view, std::string_view, kiln::LogType) {
        ++calls;
        kiln::debug::Error("again");
    });
    kiln::debug::Error("first");
    // The inner message does reach the listener again, but the nesting is cut off. Any count from
    // 2 to 9 passes, so the exact limit is left open.
    EXPECT_GT(calls, 1);
    EXPECT_LT(calls, 10);
}

TEST(LogStream, AFailingListenerNeitherStopsTheMessageNorTheOthers) {
    int heard = 0;
    const int failing = kiln::debug::Subscribe([](std::string_view, std::string_view, kiln::LogType) {
        // An int slips past a handler for std::exception, so only a catch-all keeps it from the
        // code that logs.
        throw 7;  // Not even a std::exception.
    });
    const int counting =
        kiln::debug::Subscribe([&heard](std::string_view, std::string_view, kiln::LogType) { ++heard; });
    for (int i = 0; i < 6; ++i) EXPECT_NO_THROW(kiln::debug::Log("message"));
    kiln::debug::Unsubscribe(failing);
    kiln::debug::Unsubscribe(counting);
    EXPECT_EQ(heard, 6);
}

TEST(LogStream, LevelsKeepTheirStoredNames) {
    const std::pair<kiln::LogType, const char*> cases[] = {{kiln::LogType::Error, "Error"},
                                                           {kiln::LogType::Assert, "Assert"},
                                                           {kiln::LogType::Warning, "Warning"},
                                                           {kiln::LogType::Log, "Log"},
                                                           {kiln::LogType::Exception, "Exception"}};
    for (const auto& [type, name] : cases) EXPECT_EQ(kiln::LogTypeName(type), name);
}

}  // namespace

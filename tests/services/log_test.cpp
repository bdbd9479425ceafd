/*
 * Logs into files in a temporary folder and compares the bytes that arrive there. Tests of the
 * record format push ready-made records into an AsyncLog of their own, whose destruction completes
 * the file before it is read. Most others go through the process-wide Log: home path, Init,
 * logging calls, then CloseAndRead, which must end the writer before the file can be judged. Home
 * path, event handlers and the state of the first-error event belong to the process, so the
 * fixture drops them after a test. Tests with worker threads join them before they look at the
 * results.
 */
#include "services/log.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/process_state.h"

namespace hbr {
namespace {

std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Overlapping matches count too, because the search resumes one character after the last match:
// "aa" is found twice in "aaa". An empty part is found at each position and at the end, so it
// gives the text's length plus one.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

/// Each test logs into a fresh persistent data folder of its own.
class LogFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "hbr-log-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name only after the call. If it fails, the assertion
        // leaves SetUp with folder still empty and the test body is not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        Log::SetHomePath(folder);
    }
    void TearDown() override {
        // The state goes first: this ends the log writer before its folder is deleted, and the
        // next test starts without this one's handlers.
        kiln::ProcessStates::DropAll();
        std::filesystem::remove_all(folder);
    }

    /// Closes the log, waits until the writer has ended and returns the file.
    std::string CloseAndRead() {
        Log::Close();
        kiln::ProcessStates::DropAll();
        return Read(folder + "/log.txt");
    }

    /// Writes `records` through a writer of its own into "direct.txt" and returns the file.
    std::string WriteDirect(std::vector<AsyncLog::Info::Ptr> records) {
        {
            // The inner scope is needed: the writer's destructor completes the file, and reading
            // earlier could miss queued records. The writer also adds a closing record of its own,
            // so the file holds more than was pushed.
            AsyncLog writer(folder + "/direct.txt");
            for (auto& record : records) writer.push(std::move(record));
        }
        return Read(folder + "/direct.txt");
    }

    std::string folder;
};

// Builds the time from local calendar fields, as the log prints local time; the expected text then
// holds in whatever time zone the test runs.
AsyncLog::Info::Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies; 0 would claim that it
    // does not and could shift a summer time by an hour.
    local.tm_isdst = -1;
    // mktime knows whole seconds only, so the milliseconds are added afterwards.
    return AsyncLog::Info::Clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millisecond);
}

// A line break inside a record becomes "\r\n|\t", and the record itself ends in "\r\n\n". The
// second record shows the edge cases: the empty line between "one" and "two" vanishes, a further
// part starts on a new continuation line, and the newline after "at y" leaves an empty
// continuation. A record without parts becomes a fixed text with no time or level.
TEST_F(LogFile, ARecordIsTimeLevelAndMessageWithContinuationLines) {
    const auto time = LocalTime(2024, 5, 6, 7, 8, 9, 10);
    std::vector<AsyncLog::Info::Ptr> records;
    records.push_back(AsyncLog::Info::Make(LogLevel::Warning, time, {"a\nb"}));
    records.push_back(AsyncLog::Info::Make(LogLevel::Exception, time, {"one\r\n\r\ntwo", "at x\nat y\n"}));
    records.push_back(AsyncLog::Info::Make(LogLevel::Log, time, {}));
    const std::string file = WriteDirect(std::move(records));

    const std::string expected =
        "2024-05-06 07:08:09.010\tWarning\ta\r\n|\tb\r\n\n"
        "2024-05-06 07:08:09.010\tException\tone\r\n|\ttwo\r\n|\tat x\r\n|\tat y\r\n|\t\r\n\n"
        "Log ToString Error";
    // Only the start is compared exactly, because the closing record that follows carries the
    // current time.
    EXPECT_EQ(file.substr(0, expected.size()), expected);
    EXPECT_NE(file.find("\tLog\tLog service close\r\n\n"), std::string::npos) << file;
}

// The date may be written year first or year last, and a tab may follow the time. A date further
// inside the text stays, as does one with nothing after it, so a message is not reduced to
// nothing. "12 apples" merely starts with digits and is kept.
TEST_F(LogFile, ALeadingDateAndTimeIsDroppedWithALowerCaseMarkerOnly) {
    const struct {
        const char* message;
        const char* written;
    } cases[] = {
        {"2024/05/06 07:08:09 pm hello", "hello"},
        {"2024/05/06 07:08:09 am hello", "hello"},
        {"2024/05/06 07:08:09 AM hello", "AM hello"},
        {"5/6/2024 7:08:09\t[log] path: x", "[log] path: x"},
        {"2024/05/06 07:08:09 two\nlines", "two\r\n|\tlines"},
        {"at 2024/05/06 07:08:09 hello", "at 2024/05/06 07:08:09 hello"},
        {"12 apples", "12 apples"},
        {"2024/05/06 07:08:09", "2024/05/06 07:08:09"},
    };
    std::vector<AsyncLog::Info::Ptr> records;
    for (const auto& c : cases)
        records.push_back(AsyncLog::Info::Make(LogLevel::Log, AsyncLog::Info::Clock::now(), {c.message}));
    const std::string file = WriteDirect(std::move(records));
    // The searched text runs from the level to the end of the record, so a leftover piece of the
    // date would break the match.
    for (const auto& c : cases)
        EXPECT_NE(file.find(std::string("\tLog\t") + c.written + "\r\n\n"), std::string::npos) << c.message;
}

// The lines are 1 << 20, or 1,048,576, characters long. The words are expected twice because the
// second record loses its date and then equals the first. The digits start as a date might but
// must survive whole, and "after" shows that the writer carries on behind such lines.
TEST_F(LogFile, AMegabyteLineIsWrittenLikeAnyOther) {
    const std::string words(1 << 20, 'w');
    const std::string digits(1 << 20, '7');
    std::vector<AsyncLog::Info::Ptr> records;
    records.push_back(AsyncLog::Info::Make(LogLevel::Log, AsyncLog::Info::Clock::now(), {words}));
    records.push_back(
        AsyncLog::Info::Make(LogLevel::Log, AsyncLog::Info::Clock::now(), {"2024/05/06 07:08:09 " + words}));
    records.push_back(AsyncLog::Info::Make(LogLevel::Log, AsyncLog::Info::Clock::now(), {digits}));
    records.push_back(AsyncLog::Info::Make(LogLevel::Log, AsyncLog::Info::Clock::now(), {"after"}));
    const std::string file = WriteDirect(std::move(records));
    EXPECT_EQ(Count(file, "\tLog\t" + words + "\r\n\n"), 2u);
    EXPECT_EQ(Count(file, "\tLog\t" + digits + "\r\n\n"), 1u);
    EXPECT_NE(file.find("\tLog\tafter\r\n\n"), std::string::npos);
}

TEST_F(LogFile, AWriteErrorEndsTheWriterWhileCallersGoOnLogging) {
    // A device that is always full fails the first write, in the middle of a batch.
    AsyncLog writer("/dev/full");
    // The array holds a view of this string, not a copy, so both have to outlive the two loops
    // below.
    const std::string line(180, 'x');
    const std::string_view lines[] = {line};
    // One round is 3000 messages of 180 characters, 540,000 bytes before the prefixes. The second
    // round logs after the flush, when a write has already failed. There is nothing to compare:
    // the test passes if push, flush and the writer's destructor all return.
    for (int i = 0; i < 3000; ++i)
        writer.push(writer.MakeRecord(LogLevel::Log, AsyncLog::Info::Clock::now(), lines));
    writer.flush();
    for (int i = 0; i < 3000; ++i)
        writer.push(writer.MakeRecord(LogLevel::Log, AsyncLog::Info::Clock::now(), lines));
}

// The older backup is replaced, not appended to: log.bak must equal the last run's file exactly,
// and the new log.txt must start without its text.
TEST_F(LogFile, OpeningMovesTheLastRunsFileToTheBackup) {
    Write(folder + "/log.txt", "last run\n");
    Write(folder + "/log.bak", "the run before\n");
    Log::Init();
    Log::Line("this run");
    const std::string file = CloseAndRead();
    EXPECT_EQ(Read(folder + "/log.bak"), "last run\n");
    EXPECT_EQ(file.find("last run"), std::string::npos);
    EXPECT_NE(file.find("\tLog\tthis run\r\n\n"), std::string::npos);
    // The opening lines lose their date stamp on the way into the file.
    EXPECT_NE(file.find("\tLog\t[log] path: " + folder + "/log.txt\r\n\n"), std::string::npos) << file;
    // The match ends in a continuation mark, so this opening line has to carry at least one more
    // line below it.
    EXPECT_NE(file.find("\tLog\t--->>> add to kiln log callback\r\n|\t"), std::string::npos) << file;
}

// Placeholders are not filled in: "value {0}" reaches the file unchanged although arguments are
// passed. The two Ex calls write the message alone, while LineTrace and the engine's warning are
// followed by continuation lines.
TEST_F(LogFile, ChannelsWriteTheirLevelAndTheTextAsItStands) {
    Log::Init();
    Log::Line("value {0}", 5, "five");
    Log::Line(LogLevel::Warning, "warn {0}", 1);
    Log::KilnWarningEx("careful", nullptr);
    Log::KilnLineEx("plain", nullptr);
    Log::LineTrace(LogLevel::Assert, "traced");
    kiln::debug::Warning("from the engine");
    const std::string file = CloseAndRead();
    EXPECT_NE(file.find("\tLog\tvalue {0}\r\n\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\tWarning\twarn {0}\r\n\n"), std::string::npos);
    EXPECT_NE(file.find("\tWarning\tcareful\r\n\n"), std::string::npos);
    EXPECT_NE(file.find("\tLog\tplain\r\n\n"), std::string::npos);
    // The stack names this very test through the class that gtest generates, fixture_name_Test,
    // with dots between the scopes. Renaming the test or the fixture means changing this text as
    // well.
    EXPECT_NE(file.find("\tAssert\ttraced\r\n|\thbr.{anonymous}.LogFile_"
                        "ChannelsWriteTheirLevelAndTheTextAsItStands_Test.TestBody () (at "),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("log_test.cpp:"), std::string::npos);
    EXPECT_NE(file.find("\tWarning\tfrom the engine\r\n|\t"), std::string::npos);
}

// The assert and the warning leave the event unused, so the error from LineError is still the
// first one. It arrives with "no stack" in place of a stack. The later error and exception are
// written to the file but raise nothing.
TEST_F(LogFile, OnlyTheFirstErrorOrExceptionRaisesTheErrorEvent) {
    Log::Init();
    std::vector<std::string> raised;
    Log::ErrorEvent().Add([&](std::string_view text, std::string_view stack, LogLevel level) {
        raised.push_back(std::string(kiln::LogTypeName(level)) + ":" + std::string(text) + ":" +
                         std::string(stack));
    });
    kiln::debug::Assert("an assert");
    kiln::debug::Warning("a warning");
    EXPECT_TRUE(raised.empty());
    Log::LineError("x");
    kiln::debug::Error("second");
    kiln::debug::Exception("third");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], "Error:x:no stack");
    const std::string file = CloseAndRead();
    EXPECT_NE(file.find("\tError\tx\r\n\n"), std::string::npos);
    EXPECT_NE(file.find("\tError\tsecond\r\n|\t"), std::string::npos);
    EXPECT_NE(file.find("\tException\tthird\r\n|\t"), std::string::npos);
}

// The two cases differ only in their stack. The one that names a file below Assets goes to the
// reporter, formatted by FormatData, and to the OnKilnError handlers, and "boom" is written once.
// The other reaches neither and gets a second record.
TEST_F(LogFile, AGameCodeErrorIsReportedAndPassedOnOthersAreWrittenAgain) {
    struct Case {
        const char* stack;
        bool gameCode;
    };
    for (const Case& c :
         {Case{"Game.Run () (at Assets/res/game.cpp:3)", true}, Case{"kiln.Frame ()", false}}) {
        // CloseAndRead dropped the process state of the previous round, so path, reporter and
        // handler are set again, and "boom" counts as a first error once more.
        Log::SetHomePath(folder);
        Log::Init();
        std::vector<std::string> reports, passedOn;
        Log::SetRuntimeErrorReporter([&](std::string_view report) { reports.emplace_back(report); });
        Log::OnKilnError().Add([&](std::string_view text, std::string_view stack) {
            passedOn.push_back(std::string(text) + "|" + std::string(stack));
        });
        kiln::debug::Write(LogLevel::Error, "boom", c.stack);
        const std::string file = CloseAndRead();
        if (c.gameCode) {
            EXPECT_EQ(reports, std::vector<std::string>{Log::FormatData("boom", c.stack, LogLevel::Error)});
            EXPECT_EQ(passedOn, std::vector<std::string>{std::string("boom|") + c.stack});
            EXPECT_EQ(Count(file, "boom"), 1u);
        } else {
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(passedOn.empty());
            // The extra record has "Error" as its message, with the original text and the stack as
            // continuation lines and an empty one at the end.
            EXPECT_NE(file.find(std::string("\tError\tError\r\n|\tboom\r\n|\t") + c.stack + "\r\n|\t\r\n\n"),
                      std::string::npos)
                << file;
        }
    }
}

// The handler logs through both routes while the first error is still being handled. A plain mutex
// held across the handler call would block here, and an event still armed would call the handler
// again without end.
TEST_F(LogFile, AHandlerThatLogsAnErrorNeitherHangsNorRaisesAgain) {
    Log::Init();
    int raised = 0;
    Log::OnKilnError().Add([&](std::string_view, std::string_view) {
        ++raised;
        Log::LineError("from the handler");
        kiln::debug::Error("from the handler, through the engine");
    });
    kiln::debug::Write(LogLevel::Exception, "first", "at Assets/x.cpp:1");
    kiln::debug::Error("later");
    EXPECT_EQ(raised, 1);
    const std::string file = CloseAndRead();
    EXPECT_NE(file.find("\tError\tfrom the handler\r\n\n"), std::string::npos);
    EXPECT_NE(file.find("\tError\tfrom the handler, through the engine\r\n"), std::string::npos);
}

// The event is used up only when its handlers return normally. Call 1 throws an int, which the
// engine's caller does not see; call 2 throws through LineError to its caller; call 3 returns. The
// fourth error then raises nothing, which leaves calls at 3.
TEST_F(LogFile, AFailingHandlerLeavesTheEventArmed) {
    Log::Init();
    int calls = 0;
    Log::ErrorEvent().Add([&](std::string_view, std::string_view, LogLevel) {
        if (++calls == 1) throw 7;  // Not even a std::exception.
        if (calls < 3) throw std::runtime_error("handler broke");
    });
    kiln::debug::Error("swallowed for the engine");
    EXPECT_THROW(Log::LineError("passed on to the caller"), std::runtime_error);
    Log::LineError("raises once more");
    Log::LineError("no longer raises");
    EXPECT_EQ(calls, 3);
}

// Lines, engine errors and a flush are all accepted after Close but leave no trace. CloseAndRead
// closes a second time, and the closing record must still be there just once, at the very end.
TEST_F(LogFile, NothingLoggedAfterCloseReachesTheFile) {
    Log::Init();
    Log::Line("before");
    Log::Close();
    Log::Line("after");
    kiln::debug::Error("after, from the engine");
    Log::Flush();
    const std::string file = CloseAndRead();
    EXPECT_NE(file.find("before"), std::string::npos);
    EXPECT_EQ(file.find("after"), std::string::npos);
    const std::string last = "\tLog\tLog service close\r\n\n";
    ASSERT_GE(file.size(), last.size());
    EXPECT_EQ(file.substr(file.size() - last.size()), last);
    EXPECT_EQ(Count(file, "Log service close"), 1u);
}

// With an empty home path Init opens nothing, and a line logged then is lost, not kept for later.
// A second Init after the path is set opens the log.
TEST_F(LogFile, TheLogOpensOnceTheFolderIsKnown) {
    Log::SetHomePath("");
    Log::Init();
    Log::Line("before the folder is known");
    Log::SetHomePath(folder);
    Log::Init();
    Log::Line("after");
    const std::string file = CloseAndRead();
    EXPECT_EQ(file.find("before the folder is known"), std::string::npos);
    EXPECT_NE(file.find("\tLog\tafter\r\n\n"), std::string::npos);
}

// --- threads ---

class LogFileThreads : public LogFile {};

// Four workers log eight errors between them. The event waits for DispatchOnMainThread, called
// here on the test's own thread, and the second dispatch finds nothing left to raise.
TEST_F(LogFileThreads, AFirstErrorOnAnotherThreadIsRaisedOnTheMainThread) {
    Log::Init();
    std::vector<std::thread::id> raisedOn;
    Log::ErrorEvent().Add([&](std::string_view, std::string_view, LogLevel) {
        raisedOn.push_back(std::this_thread::get_id());
    });
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([i] {
            Log::LineError("worker " + std::to_string(i));
            kiln::debug::Error("worker engine error");
        });
    // Joining first also makes raisedOn readable without a lock, should a handler have run on a
    // worker.
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(raisedOn.empty());
    Log::DispatchOnMainThread();
    Log::DispatchOnMainThread();
    ASSERT_EQ(raisedOn.size(), 1u);
    EXPECT_EQ(raisedOn[0], std::this_thread::get_id());
    kiln::debug::Error("main thread, later");
    EXPECT_EQ(raisedOn.size(), 1u);
}

// The 4 x 5000 records may interleave between threads, but not within one. Flush runs alongside
// the workers to disturb the writer.
TEST_F(LogFileThreads, RecordsFromManyThreadsAreAllWrittenInEachThreadsOrder) {
    Log::Init();
    constexpr int threads = 4, lines = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i) Log::Line("t" + std::to_string(t) + " #" + std::to_string(i));
        });
    for (int i = 0; i < 20; ++i) Log::Flush();
    for (auto& worker : workers) worker.join();
    const std::string file = CloseAndRead();
    for (int t = 0; t < threads; ++t) {
        std::size_t at = 0;
        for (int i = 0; i < lines; ++i) {
            // The search continues from the previous match, so a record written too early is not
            // found. The line end in the pattern keeps "#1" from matching "#10".
            at = file.find("\tLog\tt" + std::to_string(t) + " #" + std::to_string(i) + "\r\n", at);
            ASSERT_NE(at, std::string::npos) << t << " " << i;
        }
    }
}

TEST_F(LogFileThreads, TheClosingRecordIsLastWhileOtherThreadsGoOnLogging) {
    Log::Init();
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop.load()) {
                Log::Line("busy");
                logged.fetch_add(1);
            }
        });
    while (logged.load() < 20000) std::this_thread::yield();
    // Closing waits for 20,000 logged lines, so it falls into steady traffic. The pause after it
    // lets the workers log on against a closed log before they are stopped.
    Log::Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& worker : workers) worker.join();
    const std::string file = CloseAndRead();
    const std::string last = "\tLog\tLog service close\r\n\n";
    ASSERT_GE(file.size(), last.size());
    EXPECT_EQ(file.substr(file.size() - last.size()), last);
    EXPECT_EQ(Count(file, "Log service close"), 1u);
}

// Four threads add and remove empty handlers, 200 times each, while the event is raised 1000
// times. The kept handler must run exactly once per raise: a sum below 1000 means it was skipped,
// one above means it ran twice.
TEST(MulticastEventThreads, HandlersAddedAndRemovedWhileRaisingAreSeenWhole) {
    MulticastEvent<int> event;
    std::atomic<int> sum{0};
    const int kept = event.Add([&](int value) { sum += value; });
    std::vector<std::thread> changers;
    for (int t = 0; t < 4; ++t)
        changers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) event.Remove(event.Add([](int) {}));
        });
    for (int i = 0; i < 1000; ++i) event.Raise(1);
    for (auto& changer : changers) changer.join();
    EXPECT_EQ(sum.load(), 1000);
    // With the kept handler gone the event must be empty, which also shows that the 800
    // short-lived ones were removed.
    event.Remove(kept);
    EXPECT_FALSE(event.HasHandler());
}

}  // namespace
}  // namespace hbr

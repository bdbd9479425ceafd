// The download engine against a loopback server that serves, refuses, cuts, corrupts and holds back.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core_fixture.h"
#include "download_bytes.h"
#include "on_demand_server.h"
#include "res/dlc/dlt.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

using namespace std::chrono_literals;
using Way = OnDemandServer::Way;
using Clock = std::chrono::steady_clock;

// Runs a real engine with three workers against a local server and watches it through its public
// outlets. ApplyDownload queues a task, SignalWork lets one start, and results are polled as
// finished sessions or errors, while log lines are drained from a queue of their own. Read reports
// arrive through a callback instead and share `reads` with the test body, so both sides take
// `readsLock`. That callback uses the fixture, which is why TearDown stops the engine and why
// `dlt` is declared last: it is destroyed before the members it writes to.
class DownloadEngineThreads : public ::test::CoreTest {
protected:
    // One call of the read callback. The time is taken on arrival, which lets a test measure the
    // pause between two reads as well as their order.
    struct Read {
        std::int32_t session;
        std::int32_t count;
        Clock::time_point at;
    };

    void SetUp() override {
        CoreTest::SetUp();
        dlt.Init(3, [this](std::int32_t session, std::int32_t count) {
            std::lock_guard lock(readsLock);
            reads.push_back({session, count, Clock::now()});
        });
    }
    void TearDown() override {
        dlt.Stop();
        CoreTest::TearDown();
    }

    std::string Target(const std::string& name) const { return (folder / name).string(); }
    void Apply(const std::string& name, std::int32_t session, const std::string& hash) {
        dlt.ApplyDownload(server.Base() + "/" + name, Target(name), session, hash);
    }
    // Hands out a copy made under the lock, so tests can walk through it while the engine goes on
    // reporting.
    std::vector<Read> Reads() {
        std::lock_guard lock(readsLock);
        return reads;
    }
    /// Takes the engine's log lines.
    void TakeLog() {
        while (std::optional<std::string> line = dlt.GetLogMsg()) log.push_back(*line);
    }
    // Drains the engine's queue first and counts over everything kept since the test began, so
    // counts add up and never start again from zero.
    int Logged(const std::string& text) {
        TakeLog();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    /// Signals the engine once a "frame" until `count` results have come, for at most 15 s.
    void Collect(std::size_t count) {
        const auto limit = Clock::now() + 15s;
        while (finished.size() + errors.size() < count && Clock::now() < limit) {
            // Signalling once is not enough: one signal starts at most one task, and a task that
            // found no free worker needs a later one.
            dlt.SignalWork();
            if (const std::int32_t session = dlt.GetFinishSession(); session != -1)
                finished.push_back(session);
            // Errors are keyed by session, so a second error for the same session would overwrite
            // the first and not raise the total.
            if (std::optional<DLT::DLError> error = dlt.GetErrorSession()) errors[error->session] = *error;
            std::this_thread::sleep_for(2ms);
        }
        // The total covers the whole test, so a later call has to include earlier results. A
        // failed assertion here leaves this helper but not the calling test.
        ASSERT_EQ(finished.size() + errors.size(), count);
    }
    /// Signals until the log holds `count` lines with `text`, for at most 5 s.
    bool SignalUntilLogged(const std::string& text, int count) {
        const auto limit = Clock::now() + 5s;
        // Signals once and then just waits, so a call can account for one new start; more matching
        // lines than `count` make it return false.
        dlt.SignalWork();
        while (Logged(text) < count && Clock::now() < limit) std::this_thread::sleep_for(1ms);
        return Logged(text) == count;
    }

    TempFolder folder;
    OnDemandServer server;
    std::mutex readsLock;
    std::vector<Read> reads;
    std::vector<std::string> log;
    std::vector<std::int32_t> finished;
    std::map<std::int32_t, DLT::DLError> errors;
    DLT dlt;
};

TEST_F(DownloadEngineThreads, OnlyABodyWithTheExpectedMd5TakesTheTargetsName) {
    // Three whole buffers plus 5 bytes, so the body does not end on a buffer boundary.
    const std::string big = Bytes(3 * DLT::BUFF_SIZE + 5), small = Bytes(20000, 2);
    server.Put("big.j", big);
    server.Put("empty.j", "");
    server.Put("wrong.j", small);
    server.Put("corrupt.j", small, Way::Corrupt);
    server.Put("cut.j", small, Way::Cut);
    server.Put("stalled.j", small, Way::HoldHead);
    server.Put("free.j", small);
    std::ofstream(folder / "wrong.j", std::ios::binary) << "the good copy";
    const struct {
        const char* name;
        std::string hash;
        const char* err;  ///< Part of the error text; none for a finished download.
        std::int32_t webStatus;
    } cases[] = {
        {"big.j", Md5(big), nullptr, 0},
        {"empty.j", Md5(""), nullptr, 0},
        {"wrong.j", Md5("something else"), "MD5ERROR", 0},
        {"corrupt.j", Md5(small), "MD5ERROR", 0},
        {"missing.j", Md5(small), "404", 7},
        {"cut.j", Md5(small), "", 8},
        {"stalled.j", Md5(small), "", 14},
        {"free.j", "", "no published md5", 0},
    };
    dlt.SetBackGround(false);
    std::int32_t session = 0;
    // Sessions follow the order of the table, 1 to 8; the two addresses below become 9 and 10, the
    // keys used for `errors` further down.
    for (const auto& c : cases) Apply(c.name, ++session, c.hash);
    dlt.ApplyDownload("ftp://127.0.0.1/x.j", Target("ftp.j"), ++session, Md5(small));
    dlt.ApplyDownload("http://127.0.0.1:1/x.j", Target("refused.j"), ++session, Md5(small));
    Collect(static_cast<std::size_t>(session));

    session = 0;
    for (const auto& c : cases) {
        ++session;
        SCOPED_TRACE(c.name);
        if (!c.err) {
            EXPECT_NE(std::find(finished.begin(), finished.end(), session), finished.end());
            EXPECT_EQ(Md5(ReadFile(folder / c.name)), c.hash);
            continue;
        }
        // Has to stop the test when the entry is absent, because operator[] on the next lines
        // would insert a blank error and compare that.
        ASSERT_TRUE(errors.contains(session));
        EXPECT_NE(errors[session].err.find(c.err), std::string::npos) << errors[session].err;
        EXPECT_EQ(errors[session].webStatus, c.webStatus);
        if (std::string(c.name) != "wrong.j") {
            EXPECT_FALSE(std::filesystem::exists(folder / c.name));
        }
    }
    EXPECT_EQ(ReadFile(folder / "wrong.j"), "the good copy") << "a mismatch replaces nothing";
    EXPECT_EQ(server.Asked("free.j"), 0) << "nothing is fetched that cannot be checked";
    EXPECT_NE(errors[9].err.find("not an http(s) address"), std::string::npos);
    EXPECT_EQ(errors[9].webStatus, 0);
    EXPECT_EQ(errors[10].webStatus, 2);
    EXPECT_EQ(Logged("StartTask ftp://127.0.0.1/x.j ERROR not an http(s) address"), 1);
    EXPECT_EQ(Logged("ReadResponseStream " + server.Base() + "/corrupt.j error MD5ERROR"), 1);
    EXPECT_EQ(
        Logged("GetRequestStreamCallback " + server.Base() + "/big.j" + Target("big.j") + " " + Md5(big)), 1);

    // Every read is at most READ_SIZE bytes and they add up to the body; nothing else is left behind.
    std::size_t bigBytes = 0;
    // Session 1 is big.j, so its reads alone are summed and compared with the body's size; the two
    // size limits apply to the reads of all sessions.
    for (const Read& read : Reads()) {
        EXPECT_LE(read.count, static_cast<std::int32_t>(DLT::READ_SIZE));
        EXPECT_GT(read.count, 0);
        if (read.session == 1) bigBytes += static_cast<std::size_t>(read.count);
    }
    EXPECT_EQ(bigBytes, big.size());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with the list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"big.j", "empty.j", "wrong.j"}));
    EXPECT_EQ(dlt.WorkerCount(), 3u);
}

TEST_F(DownloadEngineThreads, OneTaskStartsPerSignalAndAFourthWaitsForAFreeWorker) {
    // With their answers held back, started tasks keep their workers busy, so the number of starts
    // shows how many workers there are.
    for (const char* name : {"a.j", "b.j", "c.j", "d.j"}) server.Put(name, Bytes(100), Way::HoldHead);
    for (std::int32_t session = 1; session <= 4; ++session)
        Apply(std::string(1, static_cast<char>('a' + session - 1)) + ".j", session, Md5(Bytes(100)));
    EXPECT_EQ(Logged("ApplyDownload " + server.Base() + "/a.j" + Target("a.j") + "  1"), 1);
    for (int started = 1; started <= 3; ++started) {
        ASSERT_TRUE(SignalUntilLogged("StartTask1 ", started));
        // Leaves time for a surplus start to reach the log; without the wait the next check could
        // pass too early.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(Logged("StartTask1 "), started) << "one task a signal";
    }
    for (int i = 0; i < 5; ++i) {
        dlt.SignalWork();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(Logged("StartTask1 "), 3) << "three workers wait for their answers";
    // Frees the three workers; the signals sent inside Collect then start the fourth task.
    server.Release();
    Collect(4);
    EXPECT_EQ(finished.size(), 4u);
}

TEST_F(DownloadEngineThreads, BodiesAreReadOneAfterTheOtherAndPausedInBackground) {
    const std::string first = Bytes(6 * DLT::READ_SIZE, 3), second = Bytes(6 * DLT::READ_SIZE, 4);
    server.Put("one.j", first, Way::HoldHead);
    server.Put("two.j", second, Way::HoldHead);
    dlt.SetBackGround(false);
    Apply("one.j", 1, Md5(first));
    Apply("two.j", 2, Md5(second));
    ASSERT_TRUE(SignalUntilLogged("StartTask1 ", 1));
    ASSERT_TRUE(SignalUntilLogged("StartTask1 ", 2));
    server.Release();  // Both answers come together.
    Collect(2);
    std::vector<Read> seen = Reads();
    ASSERT_FALSE(seen.empty());
    int switches = 0;
    // Counts changes of session between neighbouring reads: 1 1 2 2 gives 1, while 1 2 1 2 would
    // give 3.
    for (std::size_t i = 1; i < seen.size(); ++i) switches += seen[i].session != seen[i - 1].session;
    EXPECT_EQ(switches, 1) << "the reads of two bodies do not interleave";

    {
        std::lock_guard lock(readsLock);
        // Drops the reads of the first two bodies, so the gaps measured below belong to paced.j
        // alone.
        reads.clear();
    }
    const std::string paced = Bytes(4 * DLT::READ_SIZE, 5);
    server.Put("paced.j", paced);
    dlt.SetBackGround(true);
    Apply("paced.j", 3, Md5(paced));
    // Three, not one: the two results collected earlier are still in `finished` and count towards
    // the total.
    Collect(3);
    seen = Reads();
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].at - seen[i - 1].at, DLT::BackGroundPause - 1ms) << "read " << i;
}

TEST_F(DownloadEngineThreads, StoppingEndsHeldRequestsAndJoinsAtOnce) {
    server.Put("head.j", Bytes(100), Way::HoldHead);
    server.Put("body.j", Bytes(64 * 1024), Way::HoldBody);
    dlt.SetBackGround(false);
    Apply("head.j", 1, Md5(Bytes(100)));
    Apply("body.j", 2, Md5(Bytes(64 * 1024)));
    ASSERT_TRUE(SignalUntilLogged("StartTask1 ", 1));
    ASSERT_TRUE(SignalUntilLogged("StartTask1 ", 2));
    const auto limit = Clock::now() + 5s;
    while (Reads().empty() && Clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(Reads().empty()) << "the held body has begun";
    // The server holds both until the test ends: only the stop can end them.
    std::future<void> stopping = std::async(std::launch::async, [&] { dlt.Stop(); });
    // Stop runs on another thread so that a hang shows up as a failed expectation after 5 s.
    // TearDown calls Stop again, so it has to bear being called twice.
    EXPECT_EQ(stopping.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(std::filesystem::exists(folder / "body.j"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0)
        << "no half-written file";
}

}  // namespace
}  // namespace hbr::test

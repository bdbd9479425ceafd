/*
 * Runs the job queue with coroutines that the tests hold open, and reads the order of their work
 * from a journal they share. A held job notes its start, yields until its flag is set and then
 * notes its end, so a test decides which worker comes free and when. Jobs start inside the
 * StartAsyncLoad or StartUnloadRes call if the queue lets them; what follows is driven by frames.
 * The tests then compare the journal with the counts of the one ResLoader instance. Journal and
 * flags are shared pointers, because the routines outlive the calls that make them.
 */
#include "res/res_loader.h"

#include <algorithm>
#include <stdexcept>

#include "res_fixture.h"

namespace hbr::test {
namespace {

using Journal = std::shared_ptr<std::vector<std::string>>;
using Flag = std::shared_ptr<bool>;

Flag NewFlag() {
    return std::make_shared<bool>(false);
}

/// Notes its start, runs until released, notes its end.
kiln::Routine Held(Journal journal, std::string name, Flag release) {
    journal->push_back("start " + name);
    while (!*release) co_yield nullptr;
    journal->push_back("end " + name);
}

/// Ends within its first step.
kiln::Routine Instant(Journal journal, std::string name) {
    journal->push_back("run " + name);
    // The co_return is what makes this a coroutine; it ends the routine without a yield.
    co_return;
}

// Yields once before it throws, so the failure comes in a later frame and not from the call that
// starts the job.
kiln::Routine Broken(Journal journal, std::string name) {
    journal->push_back("start " + name);
    co_yield nullptr;
    throw std::runtime_error(name + " broke");
}

/// Fails inside a routine that it waits for.
kiln::Routine BrokenInside(Journal journal, std::string name) {
    kiln::Routine inner = Broken(journal, name + " inside");
    co_yield std::move(inner);
    journal->push_back("after " + name);
}

// A missing line is reported but does not stop the test; the result is then the journal's size.
std::size_t At(const std::vector<std::string>& journal, const std::string& line) {
    const auto found = std::find(journal.begin(), journal.end(), line);
    EXPECT_NE(found, journal.end()) << line;
    return static_cast<std::size_t>(found - journal.begin());
}

ResLoader& Runner() {
    return *ResLoader::Instance();
}

TEST_F(ResTest, TwentyJobsRunAtOnceAndTheNextWaitsForTheFirstWorkerThatIsFree) {
    auto journal = std::make_shared<std::vector<std::string>>();
    std::vector<Flag> release;
    for (int i = 1; i <= 21; ++i) {
        release.push_back(NewFlag());
        ResLoader::StartAsyncLoad(Held(journal, std::to_string(i), release.back()),
                                  "job " + std::to_string(i));
    }
    // No frame has run: the first 20 jobs began inside their calls and the 21st is queued.
    EXPECT_EQ(journal->size(), 20u);
    EXPECT_EQ(Runner().inLoad, 20);
    EXPECT_EQ(Runner().workerCnt, 20);

    *release[6] = true;
    Frames(1);
    // release[6] belongs to job 7. Its worker picks up job 21 in the same step, so nothing comes
    // between the two lines.
    EXPECT_EQ(At(*journal, "start 21"), At(*journal, "end 7") + 1);
    EXPECT_EQ(Runner().inLoad, 20);

    for (const Flag& flag : release) *flag = true;
    Frames(2);
    EXPECT_EQ(Runner().inLoad, 0);
    EXPECT_EQ(Runner().workerCnt, 0);
    EXPECT_FALSE(ResLoader::HasLoadTask());
}

TEST_F(ResTest, UnloadsWaitForEveryLoadAndAnUnloadsWorkerTakesTheNextLoadBeforeTheNextUnload) {
    auto journal = std::make_shared<std::vector<std::string>>();
    std::vector<Flag> release;
    for (int i = 1; i <= 20; ++i) {
        release.push_back(NewFlag());
        ResLoader::StartAsyncLoad(Held(journal, "load " + std::to_string(i), release.back()), "load");
    }
    ResLoader::StartUnloadRes(Instant(journal, "unload 1"), "unload 1");
    ResLoader::StartUnloadRes(Instant(journal, "unload 2"), "unload 2");
    const Flag lastLoad = NewFlag();
    ResLoader::StartAsyncLoad(Held(journal, "load 21", lastLoad), "load 21");
    EXPECT_TRUE(ResLoader::HasUnLoadTask());

    Frames(2);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "run unload 1"), 0) << "a load still runs";

    for (const Flag& flag : release) *flag = true;
    Frames(2);
    // With an unload queued, load 21 does not take the first worker that comes free, as job 21
    // does in the test above. It starts after unload 1, and unload 2 then has to wait for it.
    const std::size_t unload1 = At(*journal, "run unload 1");
    EXPECT_GT(unload1, At(*journal, "end load 20"));
    EXPECT_EQ(At(*journal, "start load 21"), unload1 + 1);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "run unload 2"), 0) << "load 21 runs";

    *lastLoad = true;
    Frames(3);
    EXPECT_GT(At(*journal, "run unload 2"), At(*journal, "end load 21"));
    EXPECT_FALSE(ResLoader::HasUnLoadTask());
    EXPECT_EQ(Runner().workerCnt, 0);
}

TEST_F(ResTest, AJobThatThrowsGivesBackItsWorkerAndItsCountAndTheQueueGoesOn) {
    auto journal = std::make_shared<std::vector<std::string>>();
    ResLoader::StartAsyncLoad(Broken(journal, "a"), "the broken one");
    ResLoader::StartAsyncLoad(BrokenInside(journal, "b"), "the one broken inside");
    Frames(2);
    // Counts that stayed up after a failure would block unloads for good, since these wait until
    // no load runs.
    EXPECT_EQ(Runner().inLoad, 0);
    EXPECT_EQ(Runner().workerCnt, 0);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "after b"), 0);
    EXPECT_EQ(Logged("ResLoader: the job the broken one failed: a broke"), 1);
    EXPECT_EQ(Logged("ResLoader: the job the one broken inside failed: b inside broke"), 1);

    // Unloads, which wait for loads, still run.
    ResLoader::StartUnloadRes(Instant(journal, "unload"), "unload");
    EXPECT_EQ(journal->back(), "run unload");
    EXPECT_FALSE(ResLoader::HasUnLoadTask());
}

TEST_F(ResTest, ClosingAllJobsDropsTheQueuedOnesAndTheRunningOneStillGivesItsCountBack) {
    auto journal = std::make_shared<std::vector<std::string>>();
    const Flag release = NewFlag();
    ResLoader::StartAsyncLoad(Held(journal, "running", release), "running");
    ResLoader::StartUnloadRes(Instant(journal, "dropped"), "the dropped unload");
    ResLoader::DiagnoseJobQueue();
    EXPECT_EQ(Logged("ResLoader: Has--[LOAD]--Task : inLoad 1 loadTask.Count 0"), 1);
    EXPECT_EQ(Logged("ResLoader: Has--[UN-load]--Task : inUnLoad 0 unloadTask.Count 1"), 1);
    EXPECT_EQ(Logged("unloadTask loading :the dropped unload"), 1);

    ResLoader::CloseAllJob();
    EXPECT_FALSE(ResLoader::HasUnLoadTask());
    // The running job is not cut off: its count keeps HasLoadTask() true until it ends by itself.
    EXPECT_TRUE(ResLoader::HasLoadTask());
    *release = true;
    Frames(3);
    EXPECT_FALSE(ResLoader::HasLoadTask());
    EXPECT_EQ(Runner().workerCnt, 0);
    EXPECT_EQ(*journal, (std::vector<std::string>{"start running", "end running"}));
}

TEST_F(ResTest, TheLoaderTickRunsEveryFrame) {
    int ticks = 0;
    ResLoader::SetCheckFunc([&] { ++ticks; });
    Frames(3);
    EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace hbr::test

// The on-demand content checker over a loopback server: sessions, checks, the pre-scan and time-outs.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core_fixture.h"
#include "download_bytes.h"
#include "kiln/core/log_stream.h"
#include "kiln/io/paths.h"
#include "on_demand_server.h"
#include "res/dlc/dlc.h"
#include "services/global/hbr_global.h"
#include "services/manifest/bundle_location.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

using namespace std::chrono_literals;
using Way = OnDemandServer::Way;

// Puts a checker between a local server, which holds the published bundles, and a temporary data
// folder, where patches land. Publish feeds the server, the manifest and the `listed` map alike;
// Place writes straight to disk, as if an earlier run had left the file. Start then builds a
// checker from `listed`, so files and records it should know from the beginning must be in place
// by then. Downloads run on the engine's threads, but their results reach the checker's lists
// through Update, which the tests step like frames.
class OnDemandThreads : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        std::filesystem::create_directories(package / "assets");
        kiln::io::SetPackage(package.Path());
        kiln::io::SetDataFolder(data.Path());
        HbrGlobal::State().dlcSvr = server.Base();
        // The global state shares this manifest object with the fixture, so records that Publish
        // appends later are visible through it as well.
        HbrGlobal::State().bundleCfg = manifest;
        listener = kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType) {
            messages.emplace_back(message);
        });
    }
    void TearDown() override {
        // The checker goes first, while the log listener, the server and the folders it works with
        // still exist.
        dlc.reset();
        kiln::debug::Unsubscribe(listener);
        CoreTest::TearDown();
    }

    /// Publishes a bundle and lists it, with the md5 of `bytes`, in the manifest's on-demand list.
    void Publish(const std::string& name, const std::string& bytes, Way way = Way::Serve) {
        server.Put(name, bytes, way);
        // The record's size is in whole units of 1024 bytes, rounded down: 30000 bytes are listed
        // as 29.
        const DLCBundles record{name, Md5(bytes), static_cast<std::int32_t>(bytes.size() / 1024)};
        manifest->DLCList.push_back(record);
        listed[name] = record;
    }
    static std::filesystem::path Patches(const std::string& name) {
        return std::filesystem::path(res::BundleLoaderPaths::Get().PatchPath) / name;
    }
    static void Place(const std::string& name, const std::string& bytes) {
        // Names may contain a folder, as in sub/gift.j, and an output stream does not create
        // folders by itself.
        std::filesystem::create_directories(Patches(name).parent_path());
        std::ofstream(Patches(name), std::ios::binary) << bytes;
    }
    DLC& Start() {
        // On a second Start the new checker is constructed before the assignment destroys the old
        // one, so for a moment two exist.
        dlc = std::make_unique<DLC>();
        dlc->Init(listed);
        dlc->SetBackGround(false);
        return *dlc;
    }
    /// Steps the checker a frame at a time until `done` holds, for at most 10 s; whether it held.
    template <class Done>
    bool UpdateUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            dlc->Update();
            std::this_thread::sleep_for(1ms);
        }
        // Evaluates the condition once more after the loop, so a condition with side effects must
        // give the same answer when it is run again without an Update in between.
        return done();
    }
    int Logged(const std::string& text) const {
        int count = 0;
        for (const std::string& message : messages) count += message.find(text) != std::string::npos;
        return count;
    }

    TempFolder package, data;
    OnDemandServer server;
    std::shared_ptr<SerBundles> manifest = std::make_shared<SerBundles>();
    DLC::Bundles listed;
    std::unique_ptr<DLC> dlc;
    std::vector<std::string> messages;
    int listener = 0;
};

TEST_F(OnDemandThreads, SessionsAreNumberedOnceAndAFinishedBundleIsPresentWithoutAnotherLook) {
    const std::string a = Bytes(30000, 1), b = Bytes(20000, 2), c = Bytes(10000, 3);
    Publish("a.j", a);
    Publish("b.j", b);
    Publish("c.j", c);
    Start();
    EXPECT_EQ(DLC::Inst(), dlc.get());
    EXPECT_FALSE(dlc->CheckBundle("a.j"));
    EXPECT_EQ(dlc->ApplyDlBundle("a.j"), 1);
    EXPECT_EQ(dlc->ApplyDlBundle("a.j"), 1) << "no second download while one runs";
    EXPECT_EQ(dlc->ApplyDlBundle("b.j"), 2);
    EXPECT_EQ(dlc->ApplyDlBundle("c.j"), 3);
    EXPECT_FALSE(dlc->CheckBundle("b.j")) << "a running download is not present";

    std::size_t before = 0;
    bool oneAFrame = true;
    ASSERT_TRUE(UpdateUntil([&] {
        // Compares the list with its length after the previous frame; growth by two in a single
        // Update would clear the flag for good.
        oneAFrame &= dlc->FinishSession().size() <= before + 1;
        before = dlc->FinishSession().size();
        return before == 3;
    }));
    EXPECT_TRUE(oneAFrame) << "finished sessions reach the list one a frame";
    EXPECT_EQ(ReadFile(Patches("a.j")), a);
    EXPECT_EQ(ReadFile(Patches("c.j")), c);
    EXPECT_EQ(server.Asked("a.j"), 1);
    EXPECT_EQ(Logged("ProcessDlSuc " + Patches("a.j").string() + "  1"), 1);

    // With the file gone, a true answer can only come from what the checker remembers, and
    // applying again yields -1 instead of a new session.
    std::filesystem::remove(Patches("a.j"));
    EXPECT_TRUE(dlc->CheckBundle("a.j")) << "present is final";
    EXPECT_EQ(dlc->ApplyDlBundle("a.j"), -1);

    // Reads travel as records of one read each, five a frame, while sessions run.
    std::int64_t bytes = 0;
    // The held answer keeps a session running while the records are collected, and it adds no
    // bytes of its own, so the sum must come to 30000 + 20000 + 10000 = 60000.
    Publish("d.j", Bytes(100, 4), Way::HoldHead);
    const std::int32_t held = dlc->ApplyDlBundle("d.j");
    EXPECT_EQ(held, 4);
    ASSERT_TRUE(UpdateUntil([&] {
        for (const DLC::DLCReadData& read : dlc->ReadCountMsg()) bytes += read.count;
        // The records are the test's to remove; left in the list, they would be added again on the
        // next pass.
        dlc->ReadCountMsg().clear();
        return bytes == static_cast<std::int64_t>(a.size() + b.size() + c.size());
    }));
}

TEST_F(OnDemandThreads, AFailedDownloadLeavesTheOldFileIsNamedByItsFileAndIsTriedAgain) {
    const std::string gift = Bytes(40000, 5);
    Publish("sub/gift.j", gift);
    Place("sub/gift.j", "an older copy");
    Start();
    EXPECT_FALSE(dlc->CheckBundle("sub/gift.j"));
    const struct {
        Way way;
        const char* err;
        std::int32_t webStatus;
    } failures[] = {{Way::Corrupt, "MD5ERROR", 0}, {Way::Cut, "", 8}, {Way::Missing, "404", 7}};
    std::int32_t session = 0;
    for (const auto& failure : failures) {
        server.Behave("sub/gift.j", failure.way);
        const std::int32_t started = dlc->ApplyDlBundle("sub/gift.j");
        // Failed attempts use up their numbers: the three rounds get 1, 2 and 3, and the
        // successful attempt after them gets 4.
        EXPECT_EQ(started, ++session) << failure.err;
        ASSERT_TRUE(UpdateUntil([&] { return !dlc->ErrMSg().empty(); }));
        ASSERT_EQ(dlc->ErrMSg().size(), 1u);
        const DLC::DLCError& error = dlc->ErrMSg()[0];
        // The error carries the last part of the path, without the folder "sub/".
        EXPECT_EQ(error.name, "gift.j");
        EXPECT_EQ(error.session, session);
        EXPECT_NE(error.err.find(failure.err), std::string::npos) << error.err;
        EXPECT_EQ(error.webStatus, failure.webStatus);
        // Emptied in each round, because the wait above ends as soon as the list holds something
        // and an old error would end it at once.
        dlc->ErrMSg().clear();
        EXPECT_EQ(dlc->StateOf("sub/gift.j"), 0);
        EXPECT_FALSE(dlc->CheckBundle("sub/gift.j"));
        EXPECT_EQ(ReadFile(Patches("sub/gift.j")), "an older copy");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Patches("sub")), {}), 1)
            << "no leftovers";
    }
    server.Behave("sub/gift.j", Way::Serve);
    EXPECT_EQ(dlc->ApplyDlBundle("sub/gift.j"), 4);
    ASSERT_TRUE(UpdateUntil([&] { return !dlc->FinishSession().empty(); }));
    EXPECT_EQ(ReadFile(Patches("sub/gift.j")), gift);
    EXPECT_TRUE(dlc->CheckBundle("sub/gift.j"));

    // A bundle that the list does not name is present when its file is there, and is never downloaded
    // unchecked.
    Place("free.j", "anything");
    EXPECT_TRUE(dlc->CheckBundle("free.j"));
    EXPECT_FALSE(dlc->CheckBundle("gone.j"));
    EXPECT_EQ(dlc->ApplyDlBundle("gone.j"), 5);
    ASSERT_TRUE(UpdateUntil([&] { return !dlc->ErrMSg().empty(); }));
    EXPECT_NE(dlc->ErrMSg()[0].err.find("no published md5"), std::string::npos);
    // Names that lead out of the patch folder are refused by both calls. In the last one, "a/.."
    // comes back to the folder itself and the second ".." leaves it.
    for (const char* name : {"../gift.j", "/tmp/gift.j", "a/../../gift.j"}) {
        EXPECT_THROW(dlc->ApplyDlBundle(name), std::invalid_argument) << name;
        EXPECT_THROW(dlc->CheckBundle(name), std::invalid_argument) << name;
    }
}

TEST_F(OnDemandThreads, TheNextStartSweepsTheUnfinishedBodiesThatAKilledRunLeftAndNothingElse) {
    Publish("sub/gift.j", Bytes(4000, 6));
    Publish("sub/gift.j.kept01", Bytes(3000, 7));  // A listed bundle whose name looks like a body's.
    Publish("maps.j", Bytes(2000, 8));
    // A leftover is a listed name, a dot and exactly six letters or digits. "bak" is too short,
    // "Ab3xY9z" too long and "Ab-xY9" has a hyphen; other.j and a gift.j outside "sub" are not
    // listed, and the last name lacks the dot. "kept01" has the right form but is a listed bundle
    // itself, so it stays.
    const struct {
        const char* file;
        bool swept;
    } files[] = {
        {"sub/gift.j.Ab3xY9", true},  {"maps.j.000000", true},       {"sub/gift.j", false},
        {"sub/gift.j.kept01", false}, {"sub/gift.j.bak", false},     {"sub/gift.j.Ab3xY9z", false},
        {"sub/gift.j.Ab-xY9", false}, {"sub/other.j.Ab3xY9", false}, {"gift.j.Ab3xY9", false},
        {"sub/gift.jAb3xY9x", false},
    };
    for (const auto& file : files) Place(file.file, "what a run left");
    // The folder's name fits the pattern too, with six letters after the dot, but the sweep must
    // leave directories alone.
    std::filesystem::create_directories(Patches("maps.j.folder"));
    Start();
    // Checked without a single Update, so the sweep has to be finished when Init returns.
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(Patches(file.file)), !file.swept) << file.file;
    EXPECT_TRUE(std::filesystem::is_directory(Patches("maps.j.folder")));
}

TEST_F(OnDemandThreads, ATimedOutSessionIsAbandonedAndHoldsUpNoOther) {
    const std::string stalled = Bytes(64 * 1024, 6), next = Bytes(5000, 7);
    Publish("stall.j", stalled, Way::HoldBody);
    Publish("next.j", next);
    Publish("last.j", next);
    Start();
    const std::int32_t first = dlc->ApplyDlBundle("stall.j");
    ASSERT_TRUE(UpdateUntil([&] { return !dlc->ReadCountMsg().empty(); })) << "the body has begun";
    // The error is in the list as soon as this call returns; no frame is needed to deliver it.
    dlc->SetTimeOut(first);
    ASSERT_EQ(dlc->ErrMSg().size(), 1u);
    EXPECT_EQ(dlc->ErrMSg()[0].name, "stall.j");
    EXPECT_EQ(dlc->ErrMSg()[0].err, "TIMEOUT");
    EXPECT_EQ(dlc->ErrMSg()[0].webStatus, 0);
    EXPECT_EQ(dlc->Engine().WorkerCount(), 4u);
    EXPECT_EQ(Logged("OnTimeOut " + std::to_string(first)), 1);
    dlc->ErrMSg().clear();

    // The body stalls on the one thread that reads bodies; the next download still finishes.
    const std::int32_t second = dlc->ApplyDlBundle("next.j");
    ASSERT_TRUE(UpdateUntil([&] { return !dlc->FinishSession().empty(); }));
    EXPECT_EQ(dlc->FinishSession()[0], second);
    // This session has already finished, so timing it out must add neither an error nor a worker:
    // the count stays at 4.
    dlc->SetTimeOut(second);
    EXPECT_TRUE(dlc->ErrMSg().empty()) << "a session that does not run only logs";
    EXPECT_EQ(dlc->Engine().WorkerCount(), 4u);

    // The abandoned request's own end changes nothing but the log.
    dlc->ApplyDlBundle("last.j");
    ASSERT_TRUE(UpdateUntil([&] {
        // Waits for the late end of the abandoned request as well, since the checks below mean
        // something only after it has been handled.
        return dlc->FinishSession().size() == 2 && Logged("ProcessDlError   " + std::to_string(first)) == 1;
    }));
    EXPECT_TRUE(dlc->ErrMSg().empty());
    EXPECT_EQ(dlc->StateOf("stall.j"), 0);
    EXPECT_FALSE(std::filesystem::exists(Patches("stall.j")));
}

TEST_F(OnDemandThreads, ThePreScanFindsWhatIsOnDiskAndChecksAnswerAsWithoutIt) {
    const std::string good = Bytes(300000, 8), other = Bytes(1000, 9);
    Publish("good.j", good);
    Publish("bad.j", other);
    Publish("absent.j", other);
    Place("good.j", good);
    Place("bad.j", "not it");
    Start();
    // Looks at `dlc` when it is called, so after the second Start the same lambda questions the
    // new checker.
    const auto answers = [&] {
        return std::vector<bool>{dlc->CheckBundle("good.j"), dlc->CheckBundle("bad.j"),
                                 dlc->CheckBundle("absent.j")};
    };
    // Asked straight after Start, when the pre-scan may still be running; the answers must not
    // depend on how far it has come.
    const std::vector<bool> early = answers();
    EXPECT_EQ(early, (std::vector<bool>{true, false, false}));

    // A second controller, as after a restart, remembers nothing of the first but its session count.
    EXPECT_EQ(dlc->ApplyDlBundle("absent.j"), 1);
    Start();
    // The old checker was destroyed after the new one had been constructed, and its end must not
    // clear the instance that is now current.
    EXPECT_EQ(DLC::Inst(), dlc.get());
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!dlc->IsReady() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(dlc->IsReady());
    // What the pre-scan found answers now, without another look at the file.
    Place("good.j", "changed since");
    EXPECT_EQ(answers(), early);
    // The first checker handed out session 1, so numbering goes on at 2 although this is another
    // object.
    EXPECT_EQ(dlc->ApplyDlBundle("absent.j"), 2);
}

TEST_F(OnDemandThreads, DestroyingTheCheckerEndsItsDownloadsAndThreadsAtOnce) {
    Publish("head.j", Bytes(100, 10), Way::HoldHead);
    Publish("body.j", Bytes(64 * 1024, 11), Way::HoldBody);
    // Gives the pre-scan a long file to hash: 8 << 20 bytes are 8 MiB, which matches the 8192 in
    // the record, while the listed md5 belongs to other content.
    Place("big.j", Bytes(8 << 20, 12));
    manifest->DLCList.push_back({"big.j", Md5("x"), 8192});
    Start();
    dlc->ApplyDlBundle("head.j");
    dlc->ApplyDlBundle("body.j");
    ASSERT_TRUE(UpdateUntil([&] { return !dlc->ReadCountMsg().empty(); }));
    // Destroyed on another thread so that a hang is reported after 5 s. TearDown resets the
    // pointer again, which does nothing once it is null.
    std::future<void> ending = std::async(std::launch::async, [&] { dlc.reset(); });
    EXPECT_EQ(ending.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(DLC::Inst(), nullptr);
}

}  // namespace
}  // namespace hbr::test

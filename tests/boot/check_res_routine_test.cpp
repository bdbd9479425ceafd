// The refresh of the bootstrap document that the scripts ask for, against a real server on loopback.

#include "boot/check_res_routine.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"
#include "kiln/net/web_request.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "services/global/hbr_global.h"

namespace hbr::test {
namespace {

/// A stage manager that keeps what it is told.
class Stage final : public NotifyHost {
public:
    void Notify(const ScriptArgs& args) override { told.push_back(args); }
    std::vector<ScriptArgs> told;
};

class BootstrapRefresh : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The component type has to be registered before AddComponent can be used with it.
        kiln::Types::Register<Stage, kiln::ScriptComponent>();
        stage = (new kiln::Sceno("StageMgr"))->AddComponent<Stage>();
        // The refresh reports its outcome to the host stored here, so `told` records what the
        // scripts would hear.
        HbrGlobal::State().stageMgr = kiln::Ref<NotifyHost>(stage);
        server.Routes().Get("/bad.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html>maintenance</html>", "text/html");
        });
        server.Routes().Get(
            "/good.json", [this](const httplib::Request& request, httplib::Response& response) {
                askedWithTimestamp = request.has_param("timestamp");
                response.set_content(R"({"patch_url": ["http://mirror"], "product_id": "fresh"})",
                                     "application/json");
            });
        server.Start();
    }
    /// A frame as the player runs it: the network first.
    static void Frame() {
        // Pumping first lets an answer that has just arrived be seen by routines in the same
        // frame.
        kiln::net::Pump();
        Frames();
    }
    /// Frames until the stage manager is told something, for ten seconds at most.
    void UntilTold() {
        // The limit is in real time because the answers come over a real socket. Running out of
        // time is not reported here; the caller's comparison of `told` then fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stage->told.empty() && std::chrono::steady_clock::now() < end) Frame();
    }
    static ScriptArgs Outcome(const char* text) { return {NotifyType::CHECKRES_EVENT, text}; }

    LogCapture log;
    LoopbackServer server;
    Stage* stage = nullptr;
    bool askedWithTimestamp = false;
};

TEST_F(BootstrapRefresh, TheFirstDocumentThatParsesReplacesTheRecordAfterTheOnesThatFail) {
    // One URL for each outcome, in the order they are tried: no route and so a 404, a reply that
    // arrives but is not JSON, a valid document, and one that must not be reached.
    HbrGlobal::State().bootstrapUrls = {server.Url("/missing.json"), server.Url("/bad.json"),
                                        server.Url("/good.json"), server.Url("/never.json")};
    HbrGlobal::UpdateBootstrap();
    UntilTold();
    // Comparing the whole list also proves that the two failures on the way were not reported one
    // by one.
    ASSERT_EQ(stage->told, std::vector<ScriptArgs>{Outcome("BOOTSTRAP_UPDATE_SUC")});
    EXPECT_EQ(HbrGlobal::GetProductId(), "fresh");
    // The mirror from the document is only the base; the region, channel and platform path is
    // appended to it.
    EXPECT_EQ(HbrGlobal::State().patchSvr, "http://mirror/tw/release/android");
    EXPECT_TRUE(askedWithTimestamp);

    const std::string text = log.Text();
    EXPECT_NE(text.find("Request Update Bootstrap"), std::string::npos);
    // The search stops at the equals sign because the number after it changes from run to run.
    EXPECT_NE(text.find("Request bootstrap : " + server.Url("/missing.json?timestamp=")), std::string::npos);
    EXPECT_NE(text.find("Failed to get " + server.Url("/missing.json?timestamp=")), std::string::npos);
    EXPECT_NE(text.find("Parse bootstrap string failed: "), std::string::npos);
    EXPECT_NE(text.find(" | <html>maintenance</html>"), std::string::npos);
    EXPECT_EQ(text.find("never.json"), std::string::npos) << "no URL is tried after the first success";
}

TEST_F(BootstrapRefresh, WhenNoUrlGivesARecordTheOldOneStaysAndTheScriptsHearOfTheFailure) {
    // A known record is put in place first, so that the check after the failed refresh can tell a
    // kept record from a cleared one.
    HbrGlobal::SetBootCfg(
        std::make_shared<const Bootstrap>(Bootstrap::CreateFromJson(R"({"product_id": "old"})", "1.0")));
    HbrGlobal::State().bootstrapUrls = {server.Url("/bad.json")};
    HbrGlobal::UpdateBootstrap();
    UntilTold();
    EXPECT_EQ(stage->told, std::vector<ScriptArgs>{Outcome("BOOTSTRAP_UPDATE_FAIL")});
    EXPECT_EQ(HbrGlobal::GetProductId(), "old");

    // Notifications accumulate, so the first outcome is removed before the second is awaited.
    stage->told.clear();
    HbrGlobal::State().bootstrapUrls.clear();
    HbrGlobal::UpdateBootstrap();
    // No frame runs between the call and this check, so the failure has to be reported inside
    // UpdateBootstrap itself.
    EXPECT_EQ(stage->told, std::vector<ScriptArgs>{Outcome("BOOTSTRAP_UPDATE_FAIL")})
        << "at once, without URLs";
}

TEST_F(BootstrapRefresh, ARefreshEndsQuietlyWithTheStageManagerThatRunsIt) {
    HbrGlobal::State().bootstrapUrls = {server.Url("/good.json")};
    HbrGlobal::UpdateBootstrap();
    // Destroyed before any frame has run, so the request is still unanswered when its routine
    // loses its object.
    kiln::DestroyImmediate(&stage->sceno());
    stage = nullptr;
    // Long enough for the answer to arrive on loopback, had the routine outlived its object.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) Frame();
    // No record was set in this test, so the check is only that the served one did not take
    // effect.
    EXPECT_NE(HbrGlobal::GetProductId(), "fresh");
}

}  // namespace
}  // namespace hbr::test

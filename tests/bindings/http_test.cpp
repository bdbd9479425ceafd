/*
 * Sends requests from scripts to a loopback server and checks what they drain through
 * HttpSrv.GetEvents. A start returns the request's number at once, but the transfer advances only
 * while frames run, because SetUp makes kiln::net::Pump a frame step. Finished results wait in
 * HttpSrv::events() until a script drains them, three table slots for each: number, type (0 for a
 * body, 1 for an error) and text. Stage() must come before a request that is meant to start.
 */
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"
#include "kiln/net/web_request.h"
#include "loopback_server.h"
#include "script_fixture.h"
#include "services/global/hbr_global.h"
#include "services/http/http_srv.h"

namespace hbr::test {
namespace {

using Service::HttpSrv;

/// The scene host that the requests' routines run on.
class StageHost : public NotifyHost {
public:
    void Notify(const ScriptArgs&) override {}
};

class HttpBinding : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::Types::Register<StageHost, NotifyHost>();
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        // The engine waits in seconds and the network layer in whole milliseconds, so 0.25 becomes
        // 250 and fractions of a millisecond are cut off.
        kiln::Engine::AddWaiter(
            [](float seconds) { return kiln::net::WaitForActivity(static_cast<int>(seconds * 1000)); });
        server.Routes().Get("/three", [this](const httplib::Request& request, httplib::Response& response) {
            // The server can answer on a thread of its own, so headers is touched only under the
            // lock, here and in the test that reads it.
            std::lock_guard guard(lock);
            headers.push_back(request.get_header_value("X-Token"));
            // The explicit length of 3 keeps the zero byte; built from the bare literal, the text
            // would end after "a".
            response.set_content(std::string("a\0b", 3), "application/octet-stream");
        });
        server.Routes().Get(
            "/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        server.Start();
    }
    void TearDown() override {
        kiln::ProcessStates::DropAll();  // Closes the client's kept-alive connections before the server goes.
        ScriptTest::TearDown();
    }

    void Stage() { HbrGlobal::State().stageMgr = (new kiln::Sceno("StageMgr"))->AddComponent<StageHost>(); }
    /// Runs frames until `count` results are listed, for five seconds at most.
    static bool Results(std::size_t count) {
        // The deadline turns a request that never finishes into a failed assertion instead of a
        // hanging test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (HttpSrv::events().size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames();
        }
        return true;
    }
    // The quotes make the address a script string literal, ready to be joined into a chunk.
    std::string Url(const char* path) const { return "'" + server.Url(path) + "'"; }

    LoopbackServer server;
    std::mutex lock;
    std::vector<std::string> headers;
};

TEST_F(HttpBinding, AGetIsNumberedAtOnceAndItsBodyDrainedOnALaterFrame) {
    Stage();
    EXPECT_EQ(Run("return hbr.Service.HttpSrv.Get(" + Url("/three") + ")"), "0");
    EXPECT_EQ(Run("return hbr.Service.HttpSrv.GetWithHeader(" + Url("/three") + ", {'X-Token', 7})"), "1");
    // No frame has run since the two starts, so neither can have finished.
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.GetEvents({}))"), "0") << "nothing has finished";
    ASSERT_TRUE(Results(2));

    // The two requests may finish in either order, so each triple is checked by itself and the
    // numbers are compared as smallest and largest. A wrong body or type puts 'other' in place of
    // a number, and math.min then fails.
    EXPECT_EQ(Run("local t = {} local n = hbr.Service.HttpSrv.GetEvents(t) "
                  "local first = t[3] == 'a\\0b' and t[2] == 0 and t[1] or 'other' "
                  "local second = t[6] == 'a\\0b' and t[5] == 0 and t[4] or 'other' "
                  "return n, math.min(first, second), math.max(first, second)"),
              "6 0 1")
        << "number, type and the body byte for byte";
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.GetEvents({}))"), "0");
    std::lock_guard guard(lock);
    EXPECT_EQ(headers.size(), 2u);
    // The order of arrival is open here too, so the value is searched for. The plain Get sent no
    // X-Token and recorded an empty text.
    EXPECT_NE(std::find(headers.begin(), headers.end(), "7"), headers.end()) << "a number is its text";
}

TEST_F(HttpBinding, AFailedRequestDrainsItsErrorText) {
    Stage();
    EXPECT_EQ(Run("return hbr.Service.HttpSrv.Get(" + Url("/missing") + ")"), "0");
    ASSERT_TRUE(Results(1));
    // An HTTP error status counts as a failure: type 1, with the status line in place of a body.
    EXPECT_EQ(Run("local t = {} return hbr.Service.HttpSrv.GetEvents(t), t[1], t[2], t[3]"),
              "3 0 1 HTTP/1.1 404 Not Found");
}

TEST_F(HttpBinding, FailedStartsAndBadArraysReturnNothing) {
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.Get(" + Url("/three") + "))"), "0") << "no stage";
    Stage();
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.Post(" + Url("/three") + ", 5))"), "0");
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.PostToXuanxuan(" + Url("/three") + ", {'hi'}))"),
              "0");
    // The start without a stage used number 0. The two calls with bad arrays were refused before
    // numbering, so PostBytes gets 1.
    EXPECT_EQ(HttpSrv::session(), 1) << "only the start without a stage used a number";
    EXPECT_EQ(Run("return hbr.Service.HttpSrv.PostBytes(" + Url("/three") + ", 'body', nil)"), "1");

    // The request just started has had no frame to finish in, so the list is empty and the missing
    // table is not even looked at.
    EXPECT_EQ(Run("return select('#', hbr.Service.HttpSrv.GetEvents())"), "0");
    EXPECT_EQ(Logged("arg 2 is not a text array but LUA_TNUMBER"), 1);
    EXPECT_EQ(Logged("GetEvents expects a table to fill at 0, but gets LUA_TNONE"), 0)
        << "an empty list needs no table";
}

}  // namespace
}  // namespace hbr::test

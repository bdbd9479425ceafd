/*
 * Drives the HTTP service against a real server on the loopback interface and checks what was
 * sent, which results were listed and what the log holds. A request runs as a routine that
 * advances with engine frames, while the server answers on its own thread, so the tests run frames
 * until a condition holds instead of expecting an immediate result. The usual order is to create
 * the stage manager, add routes, start the server, send, run frames, and then read the events and
 * the received requests. The log is read last, because reading it closes it. The upload tests at
 * the end reuse the same fixture for multipart forms.
 */
#include "services/http/http_srv.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core_fixture.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/net/web_request.h"
#include "loopback_server.h"
#include "services/global/hbr_global.h"
#include "services/http/zone_mgr.h"
#include "services/log.h"
#include "services/register_types.h"
#include "temp_folder.h"

namespace hbr {
namespace {

using Service::HttpSrv;
using Type = HttpSrv::HttpEventType;

/// The scene host that the service's routines run on.
class StageHost : public NotifyHost {
public:
    // Ignores notifications, because the tests need the host only as something to run routines on.
    void Notify(const ScriptArgs&) override {}
};

/// What the loopback server was sent, copied out of its thread.
struct Received {
    std::string path;
    std::string body;
    // Header lookup in httplib ignores case, and a name can occur more than once, which is why one
    // test counts Content-Type.
    httplib::Headers headers;
    // Holds the query of a GET as well as the fields of a URL-encoded form body.
    httplib::Params params;
    // Parts of a multipart form, keyed by field name. It is filled only if the server could split
    // the body at its boundary.
    httplib::MultipartFormDataMap files;
};

// Connects the engine, the network layer, the log and a local server. Tests call Stage()
// themselves, since some check what happens without a stage manager.
class HttpService : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        kiln::Types::Register<StageHost, NotifyHost>();
        // The home path is set before Init so that the log is written into the temporary folder.
        Log::SetHomePath(home.Path().string());
        Log::Init();
        // Finished transfers reach the routines only through Pump, so it is made a step of each
        // frame. Without it, the waits below would run into their deadline.
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        // Lets the engine's wait between frames end early on network activity. Seconds become
        // whole milliseconds, with the fraction cut off: 0.0167 gives 16.
        kiln::Engine::AddWaiter(
            [](float seconds) { return kiln::net::WaitForActivity(static_cast<int>(seconds * 1000)); });
    }

    /// A running stage manager, as the game scene has.
    void Stage() {
        auto* object = new kiln::Sceno("StageMgr");
        HbrGlobal::State().stageMgr = object->AddComponent<StageHost>();
    }

    /// Records every request at `path` and answers `status` with `answer`.
    void Record(const std::string& path, int status = 200, std::string answer = "ok") {
        // Status and answer are captured by value because the handler runs long after Record has
        // returned. It runs on a server thread, so the list is changed only under the lock.
        auto handler = [this, status, answer](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(lock);
            received.push_back({request.path, request.body, request.headers, request.params, request.files});
            response.status = status;
            response.set_content(answer, "text/plain");
        };
        // The same handler serves both methods, so a test can send GET and POST to one path and
        // tell them apart by their content.
        server.Routes().Get(path, handler);
        server.Routes().Post(path, handler);
    }

    // Returns a copy made under the lock, so callers can search it while the server goes on adding
    // requests. Each call is a new snapshot, which is why tests keep one in a local before taking
    // iterators.
    std::vector<Received> Seen() {
        std::lock_guard guard(lock);
        return received;
    }

    /// Runs frames until `done` holds, for five seconds at most.
    static bool RunUntil(const std::function<bool()>& done) {
        // The condition is tested before the deadline, so a result that is already there succeeds
        // without running a frame. A steady clock keeps the limit independent of changes to the
        // system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames();
        }
        return true;
    }
    // Waits for at least this many records, successes and errors alike. Tests that need an exact
    // number check the size afterwards.
    static bool Results(std::size_t count) {
        return RunUntil([count] { return HttpSrv::events().size() >= count; });
    }
    /// Runs frames until the server has seen `count` requests and the client has taken their answers.
    bool Requests(std::size_t count) {
        // Reports and chat messages add no event, so their arrival has to be watched on the server
        // side. The second wait comes first in the return expression so that it runs even when the
        // first one timed out, and transfers are not left open needlessly.
        const bool seen = RunUntil([&] { return Seen().size() >= count; });
        return RunUntil([] { return kiln::net::RequestsInFlight() == 0; }) && seen;
    }

    /// Closes the log and returns the file once the writer has written its last record.
    std::string CloseLog() {
        // Closing returns before the writer has finished, so the file is read again every 5 ms
        // until the closing record appears. After five seconds the text read so far is returned,
        // possibly empty, and a test that looks for a line in it then fails.
        Log::Close();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string text;
        while (text.find("Log service close") == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Binary mode keeps the \r\n line ends that the expected log lines contain.
            std::ifstream file(Log::LogPath(), std::ios::binary);
            std::stringstream read;
            read << file.rdbuf();
            text = read.str();
        }
        return text;
    }

    // Returns the first match, or null if there is none. The pointer leads into the service's own
    // list and not into a copy, so use it before more requests can add to that list.
    static const HttpSrv::HttpEvent* Find(int session, Type type) {
        for (const auto& event : HttpSrv::events())
            if (event.session == session && event.type == type) return &event;
        return nullptr;
    }

    test::TempFolder home;
    hbr::test::LoopbackServer server;
    // Guards received, which the server's threads write and the test thread reads.
    std::mutex lock;
    std::vector<Received> received;
};

TEST_F(HttpService, RequestsAreNumberedAndTheirResultsListedAsTheyFinish) {
    Stage();
    // The delay makes the first request finish last, which is what separates completion order from
    // request order below.
    server.Routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content("late", "text/plain");
    });
    Record("/form", 200, "posted");
    Record("/missing", 404, "gone");
    server.Start();

    const int slow = HttpSrv::http_get(server.Url("/slow"));
    // The list alternates names and values, so these four strings become two fields,
    // user=bob&password=hunter2.
    const int post = HttpSrv::http_post(server.Url("/form"), {"user", "bob", "password", "hunter2"});
    const int missing = HttpSrv::http_get(server.Url("/missing"));
    EXPECT_EQ(slow, 0);
    EXPECT_EQ(post, 1);
    EXPECT_EQ(missing, 2);
    // The counter holds the next number to give out, so it is 3 after requests 0, 1 and 2.
    EXPECT_EQ(HttpSrv::session(), 3);
    ASSERT_TRUE(Results(3));

    const auto& events = HttpSrv::events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().session, slow);  // Completion order, not request order.
    const auto* late = Find(slow, Type::Succeed);
    ASSERT_NE(late, nullptr);
    // A success carries 100 and the answer's body. An error carries -1 and the status line, so the
    // body "gone" of the 404 does not show up.
    EXPECT_EQ(late->data1, 100);
    EXPECT_EQ(late->data2, "late");
    const auto* posted = Find(post, Type::Succeed);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->data2, "posted");
    const auto* gone = Find(missing, Type::Error);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->data1, -1);
    EXPECT_EQ(gone->data2, "HTTP/1.1 404 Not Found");

    const auto seen = Seen();
    // Requests may reach the server in a different order from the calls, so the form is found by
    // its path.
    const auto form =
        std::find_if(seen.begin(), seen.end(), [](const Received& r) { return r.path == "/form"; });
    ASSERT_NE(form, seen.end());
    EXPECT_EQ(form->body, "user=bob&password=hunter2");

    const std::string log = CloseLog();
    for (const std::string& line :
         std::vector<std::string>{"\tHTTP GET\r\n", "\tGET URL" + server.Url("/missing") + "\r\n",
                                  "\tWarning\t<color=red>http got err: HTTP/1.1 404 Not Found</color>\r\n",
                                  "\tSUC GET URL" + server.Url("/missing") + "\r\n", "\tHTTP POST\r\n",
                                  "\tPOST URL" + server.Url("/form") + "\r\n", "\tPOST PARAMETER:\r\n",
                                  "\tuser\r\n", "\tbob\r\n", "\tpassword\r\n", "\t***\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The field name password is logged but its value is replaced by ***. This check covers the
    // whole file, not just the parameter lines.
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

TEST_F(HttpService, HeadersGoOverTheFormTypeAndSecretValuesStayOutOfTheLog) {
    Stage();
    Record("/headers");
    server.Start();

    // The log also holds the data folder's path ("hbr-test-" and random digits) and the times of its
    // lines: a secret of a letter, a dash and digits could turn up there by chance ("t-333"), so every
    // secret is a word that neither can hold.
    const struct {
        const char* name;
        const char* value;
        // Tells whether the log must show *** in place of the value. X-Api-KEY is among the secret
        // ones, so the name has to be recognised in upper case too.
        bool secret;
    } headers[] = {{"Content-Type", "text/plain", false}, {"Authorization", "Bearer alpha", true},
                   {"X-Api-KEY", "key-bravo", true},      {"X-Session-Id", "session-charlie", true},
                   {"Cookie", "c=delta", true},           {"X-Passcode", "pass-echo", true},
                   {"X-Signature", "sig-foxtrot", true},  {"X-Client-Secret", "secret-golf", true},
                   {"X-Token", "token-hotel", true},      {"Accept", "text/html", false}};
    // Flattens the table into name, value, name, value, the form the service takes: ten headers
    // give twenty strings.
    std::vector<std::string> pairs;
    for (const auto& header : headers) {
        pairs.push_back(header.name);
        pairs.push_back(header.value);
    }
    HttpSrv::http_get_with_header(server.Url("/headers"), pairs);
    // These 22 characters are what the log reports below as "22 bytes"; the content itself must
    // not be logged.
    const std::string body = "{\"password\":\"hunter2\"}";
    HttpSrv::http_post_bytes(server.Url("/headers"), body, {"X-Auth", "bearer-xyz"});
    ASSERT_TRUE(Results(2));
    for (const auto& event : HttpSrv::events()) EXPECT_EQ(event.type, Type::Succeed);

    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    // The two requests can arrive in either order, and only the GET has an empty body.
    const Received& get = seen[0].body.empty() ? seen[0] : seen[1];
    const Received& post = seen[0].body.empty() ? seen[1] : seen[0];
    for (const auto& header : headers) {
        const auto at = get.headers.find(header.name);
        ASSERT_NE(at, get.headers.end()) << header.name;
        EXPECT_EQ(at->second, header.value);
    }
    // The caller's text/plain must replace the default form type. If it were added beside it, the
    // count would be 2.
    EXPECT_EQ(get.headers.count("Content-Type"), 1u);
    EXPECT_EQ(post.body, body);
    // The post of a body starts from the form's content type too.
    EXPECT_EQ(post.headers.find("Content-Type")->second, "application/x-www-form-urlencoded");

    const std::string log = CloseLog();
    EXPECT_NE(log.find("\tHTTP GET WITH HEADER\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tGET HEADER:\r\n"), std::string::npos);
    for (const auto& header : headers) {
        const std::string line = "\tHEADER:key = " + std::string(header.name) +
                                 "  value = " + (header.secret ? "***" : header.value) + "\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << line;
        // Seeing *** on the header's own line is not enough: the value must not occur anywhere
        // else in the log either.
        if (header.secret) {
            EXPECT_EQ(log.find(header.value), std::string::npos) << header.name;
        }
    }
    EXPECT_NE(log.find("\tHTTP POST WITH HEADER\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tHEADER:key = X-Auth  value = ***\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tPOST BODY:22 bytes\r\n"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("bearer-xyz"), std::string::npos);
}

TEST_F(HttpService, CallerErrorsStopTheRequestBeforeAnythingIsSent) {
    Stage();
    Record("/never");
    server.Start();
    const std::string url = server.Url("/never");

    // Three strings leave X-Two without a value, so the list is refused as odd. The call still
    // returns its number and does not throw.
    EXPECT_EQ(HttpSrv::http_get_with_header(url, {"X-One", "1", "X-Two"}), 0);
    EXPECT_EQ(HttpSrv::http_post(url, {"name"}), 1);
    // A line break inside a value would end the header and start a second one, X-Injected. The
    // next call does the same with a break in the name.
    EXPECT_EQ(HttpSrv::http_post_bytes(url, "body", {"X-Evil", "a\r\nX-Injected: yes"}), 2);
    EXPECT_EQ(HttpSrv::http_post_custom_form(url, kiln::net::Form(), {{"X-Evil\n", "b"}}), 3);
    // Gives a request that was started by mistake a few frames to show up before the checks for
    // nothing sent.
    Frames(5);
    EXPECT_TRUE(HttpSrv::events().empty());
    EXPECT_EQ(kiln::net::RequestsInFlight(), 0u);

    // The numbers stay used up; the next request is served as usual.
    EXPECT_EQ(HttpSrv::http_get(url), 4);
    ASSERT_TRUE(Results(1));
    EXPECT_EQ(HttpSrv::events()[0].session, 4);
    // Exactly one request arrived, which also shows that the four refused calls never reached the
    // server.
    EXPECT_EQ(Seen().size(), 1u);

    const std::string log = CloseLog();
    EXPECT_NE(log.find("odd length"), std::string::npos);
    // Not even the refused value may be copied into the log, where its line break could pass for a
    // separate entry.
    EXPECT_EQ(log.find("X-Injected"), std::string::npos);
}

TEST_F(HttpService, WithoutAStageManagerRequestsFailAndReportsAreDropped) {
    Record("/dl/P9/create");
    server.Start();
    // The address ends in a slash here, while the report test passes one without it. Both have to
    // give a single slash before dl.
    HttpSrv::SetTraceServer(server.Url("/"));
    EXPECT_EQ(HttpSrv::error_srv_url2(), server.Url("/dl/P9/create"));

    // An ordinary request needs the stage manager to run on and throws without one, but its number
    // is taken first. A report in the same situation is dropped silently, as the call below shows.
    EXPECT_THROW(HttpSrv::http_get(server.Url("/")), std::runtime_error);
    EXPECT_EQ(HttpSrv::session(), 1);  // The number is used up without a record.
    HttpSrv::SendSthToSvr("checkres2_failed", "no stage yet");

    // With a stage manager but no trace server, reports are dropped too.
    Stage();
    HttpSrv::SetTraceServer("");
    EXPECT_EQ(HttpSrv::error_srv_url2(), "");
    HttpSrv::SendSthToSvr("RUNTIME_ERROR", "no server");
    Frames(10);
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(HttpSrv::events().empty());
    // Reports take no number, so the counter still stands at 1 from the request that threw.
    EXPECT_EQ(HttpSrv::session(), 1);
    EXPECT_EQ(CloseLog().find("post sth"), std::string::npos);
}

TEST_F(HttpService, AStillRunningRequestAddsAProgressRecordEveryThousandResumptions) {
    // Atomic because the test sets it while a server thread polls it.
    std::atomic<bool> release{false};
    server.Routes().Get("/stream", [&](const httplib::Request&, httplib::Response& response) {
        // The provider is called repeatedly with the number of bytes sent so far. At offset 0 it
        // sends "abc"; the next call holds the transfer open until release is set, so the client
        // sees a request that is partly answered. The five second limit keeps a failed test from
        // blocking the server thread for good.
        response.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("abc", 3);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sink.write("def", 3);
            sink.done();
            return true;
        });
    });
    server.Start();

    // Advanced by hand, as the engine would if it resumed the routine every frame.
    kiln::Routine routine =
        HttpSrv::Exchange(7, {HttpSrv::Request::Kind::Get, server.Url("/stream"), {}, {}});
    int batches = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        kiln::net::WaitForActivity(10);
        kiln::net::Pump();
        // Each batch resumes the routine exactly NOT_DONE_CNT times and must therefore add exactly
        // one record. MoveNext has to stay true throughout, because the server is still holding
        // the answer back.
        for (int i = 0; i < HttpSrv::NOT_DONE_CNT; ++i) ASSERT_TRUE(routine.MoveNext());
        ++batches;
        ASSERT_EQ(HttpSrv::events().size(), static_cast<std::size_t>(batches));
        // On a progress record, data1 is the number of bytes received. Batches may report less
        // until "abc" has arrived, so the loop ends at 3.
        if (HttpSrv::events().back().data1 == 3) break;
    }
    for (const auto& event : HttpSrv::events()) {
        EXPECT_EQ(event.session, 7);
        EXPECT_EQ(event.type, Type::Progress);
        EXPECT_EQ(event.data2, std::nullopt);
    }
    ASSERT_EQ(HttpSrv::events().back().data1, 3);

    release = true;
    // These frames finish the transfer but do not advance the routine. The single MoveNext after
    // them sees the end, adds the final record and returns false, which makes batches + 1 records
    // in total.
    ASSERT_TRUE(RunUntil([] { return kiln::net::RequestsInFlight() == 0; }));
    EXPECT_FALSE(routine.MoveNext());
    ASSERT_EQ(HttpSrv::events().size(), static_cast<std::size_t>(batches + 1));
    EXPECT_EQ(HttpSrv::events().back().type, Type::Succeed);
    EXPECT_EQ(HttpSrv::events().back().data2, "abcdef");
}

TEST_F(HttpService, AnErrorReportIsTheRecordFormWithTheDigestOfItsAsciiForm) {
    Stage();
    Record("/dl/P9/create");
    server.Start();
    HttpSrv::SetTraceServer(server.Url(""));
    HbrGlobal::SetPlayerInfo("uuid-1", "玩家");
    HbrGlobal::State().scriptID = "s-42";
    kiln::Application::SetVersion("1.2.3");

    const std::string content = "boom 錯誤 at Assets/x.cpp";
    HttpSrv::SendSthToSvr("RUNTIME_ERROR", content);
    // Waits on the server side because a report neither adds an event nor takes a session number,
    // as the next two checks confirm.
    ASSERT_TRUE(Requests(1));
    EXPECT_EQ(HttpSrv::session(), 0);
    EXPECT_TRUE(HttpSrv::events().empty());

    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].params.count("data"), 1u);
    const std::string data = seen[0].params.find("data")->second;
    // An ordered parse keeps the fields as they were written, so the loop below can compare their
    // order as well as their values.
    const auto record = nlohmann::ordered_json::parse(data);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"user_id", "uuid-1"},
        {"user_name", "玩家"},
        {"platform", "android"},
        // Base64 of the hex MD5 of "boom ?? at Assets/x.cpp".
        {"crashid", "YzY0ODFiNDkwOTk2NjgxMDk3NTAwYjBkZTRjMmVkNjY="},
        {"type", "RUNTIME_ERROR"},
        {"content", content},
        {"branch", "tw"},
        {"scriptID", "s-42"},
        {"appVersion", "2"},
        {"clientVersion", "1.2.3"}};
    ASSERT_EQ(record.size(), expected.size());
    std::size_t i = 0;
    for (const auto& [key, value] : record.items()) {
        EXPECT_EQ(key, expected[i].first);
        EXPECT_EQ(value, expected[i].second) << key;
        ++i;
    }
    EXPECT_EQ(data.find(' '), data.find("boom") + 4);  // Compact: the only blanks are the content's.

    EXPECT_NE(CloseLog().find("\t[Log] post sth to debug svr\r\n"), std::string::npos);
}

TEST_F(HttpService, AChatMessageArrivesIntactAsJson) {
    Record("/robot");
    Record("/broken", 500, "no");
    server.Start();

    // Quotes, a backslash, a line break and a tab all need escaping in JSON, so an unescaped copy
    // would either fail to parse or come back changed.
    const std::string text = "he said \"hi\" \\ then\nleft\t";
    // Only the first string of the list becomes the message. No stage manager exists in this test,
    // so the call has to work without one, unlike http_get.
    HttpSrv::http_post_to_xuanxuan(server.Url("/robot"), {text, "ignored"});
    HttpSrv::http_post_to_xuanxuan(server.Url("/broken"), {"x"});
    ASSERT_TRUE(Requests(2));
    EXPECT_EQ(HttpSrv::session(), 0);

    const auto seen = Seen();
    // Either post can arrive first, so the one to inspect is picked by path.
    const auto robot = seen[0].path == "/robot" ? seen[0] : seen[1];
    EXPECT_EQ(robot.headers.find("Content-Type")->second, "application/json");
    const auto message = nlohmann::json::parse(robot.body);
    EXPECT_EQ(message["msgtype"], "text");
    EXPECT_EQ(message["text"]["content"], text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the exact spacing of the text, which the parsed comparison above cannot see.
    EXPECT_EQ(robot.body.rfind("{\"msgtype\": \"text\",\"text\": {\"content\": \"", 0), 0u);

    const std::string log = CloseLog();
    // The log is the only place where the outcome shows: the 500 answer adds no event and is just
    // written as a failure with its status line.
    EXPECT_NE(log.find("\t[Log] post sth to dingding succeed\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tFailed to post to dingding:HTTP/1.1 500 Internal Server Error\r\n"),
              std::string::npos);
}

/// The social uploads: multipart forms through the service.
class ZoneUploads : public HttpService {
protected:
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // the path is returned. Binary mode keeps the bytes unchanged.
    std::string Picture(const std::string& name, const std::string& bytes) {
        const std::string path = (home / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(ZoneUploads, TheFormsCarryTheirBoundaryTheTokenAndNumberedPictures) {
    Stage();
    Record("/zone", 200, "{\"ok\":1}");
    server.Start();
    // The explicit length of 7 keeps the zero byte and what follows it, which a plain literal
    // would cut off. Comparing the same bytes at the server shows that pictures are not handled as
    // C strings.
    const std::string jpeg = Picture("face.jpeg", std::string("\xFF\xD8\x00jpeg", 7));
    const std::string first = Picture("a.jpg", "first");
    const std::string second = Picture("b.png", std::string("\x89PNG\r\n\x00", 7));
    const std::string third = Picture("c.png", "third");

    const int avatar = ZoneMgr::uploadAvatar(server.Url("/zone"), "tok-1", jpeg);
    const int moment =
        ZoneMgr::sendMoment(server.Url("/zone"), "tok-2", "今天 & more", {first, second, third});
    EXPECT_EQ(avatar, 0);
    EXPECT_EQ(moment, 1);
    ASSERT_TRUE(Results(2));
    for (const auto& event : HttpSrv::events()) {
        EXPECT_EQ(event.type, Type::Succeed);
        EXPECT_EQ(event.data2, "{\"ok\":1}");
    }

    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    // Only the avatar form has a part named photo, so that part tells the two requests apart
    // whatever their order of arrival.
    const Received& photo = seen[0].files.count("photo") ? seen[0] : seen[1];
    const Received& post = seen[0].files.count("photo") ? seen[1] : seen[0];
    EXPECT_EQ(photo.headers.find("moment-token")->second, "tok-1");
    EXPECT_EQ(photo.headers.find("Content-Type")->second.rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_EQ(photo.files.count("photo"), 1u);  // Only a body whose boundary is known can be read.
    const auto& face = photo.files.find("photo")->second;
    // The part's name is fixed and not taken from the source: face.jpeg is sent as photo.jpg.
    EXPECT_EQ(face.filename, "photo.jpg");
    EXPECT_EQ(face.content_type, "image/jpeg");
    EXPECT_EQ(face.content, std::string("\xFF\xD8\x00jpeg", 7));

    EXPECT_EQ(post.headers.find("moment-token")->second, "tok-2");
    ASSERT_EQ(post.files.count("content"), 1u);
    EXPECT_EQ(post.files.find("content")->second.content, "今天 & more");
    // Numbering starts at 1 and follows the order of the list, while extension and type follow
    // each source file. So b.png, the second picture, becomes photo-2.png with type image/png.
    const struct {
        const char* field;
        const char* fileName;
        const char* type;
        std::string bytes;
    } pictures[] = {{"photo-1", "photo-1.jpg", "image/jpeg", "first"},
                    {"photo-2", "photo-2.png", "image/png", std::string("\x89PNG\r\n\x00", 7)},
                    {"photo-3", "photo-3.png", "image/png", "third"}};
    for (const auto& picture : pictures) {
        const auto at = post.files.find(picture.field);
        ASSERT_NE(at, post.files.end()) << picture.field;
        EXPECT_EQ(at->second.filename, picture.fileName);
        EXPECT_EQ(at->second.content_type, picture.type);
        EXPECT_EQ(at->second.content, picture.bytes);
    }
}

TEST_F(ZoneUploads, MissingOrUnsupportedPicturesAreRefusedAndNothingIsSent) {
    Stage();
    Record("/zone");
    server.Start();
    const std::string good = Picture("good.png", "png");
    const std::string url = server.Url("/zone");

    // Four reasons for refusal: no such file, an extension in upper case, an unsupported type, and
    // a directory whose name ends in .jpg.
    for (const std::string& bad :
         std::vector<std::string>{(home / "absent.png").string(), Picture("LOUD.PNG", "png"),
                                  Picture("pic.gif", "gif"), (home / "").string() + "folder.jpg"}) {
        // The directory must exist before the upload is tried, otherwise this case would only
        // repeat the one of the missing file.
        if (bad.ends_with("folder.jpg")) std::filesystem::create_directories(bad);
        EXPECT_EQ(ZoneMgr::uploadAvatar(url, "t", bad), -1) << bad;
        // The valid picture comes first, so one bad entry later in the list has to refuse the
        // whole message and not just be skipped.
        EXPECT_EQ(ZoneMgr::sendMoment(url, "t", "text", {good, bad}), -1) << bad;
    }
    Frames(5);
    // Refusal returns -1 before a number is taken, unlike the caller errors of the plain requests,
    // so the next message gets 0.
    EXPECT_EQ(HttpSrv::session(), 0);
    EXPECT_TRUE(Seen().empty());

    // A moment without pictures is its text alone.
    EXPECT_EQ(ZoneMgr::sendMoment(url, "t", "just words", {}), 0);
    ASSERT_TRUE(Results(1));
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    // With no pictures the text arrives as an ordinary form field, and the server sees no
    // multipart parts at all.
    EXPECT_EQ(seen[0].params.find("content")->second, "just words");
    EXPECT_TRUE(seen[0].files.empty());
}

}  // namespace
}  // namespace hbr

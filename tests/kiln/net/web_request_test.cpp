/*
 * Exercises web requests end to end, against an HTTP server inside the test process and against
 * files, folders and a zip on disk. The test thread plays the frame loop: Send starts a request,
 * then WaitForActivity and Pump alternate until IsDone, and only then are the results checked.
 * Most server routes send back something about what they received, so a test judges the outgoing
 * request by the text that returns. Limits, headers and callbacks are set on a request before it
 * is sent.
 */
#include "kiln/net/web_request.h"

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "kiln/core/process_state.h"
#include "kiln/io/paths.h"
#include "loopback_server.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace kiln::net {
namespace {

using namespace std::chrono_literals;

/// Runs the frame loop's part until the request is done (or ten seconds have passed).
void Await(const std::shared_ptr<WebRequest>& request) {
    auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!request->IsDone() && std::chrono::steady_clock::now() < give_up) {
        WaitForActivity(20);
        Pump();
    }
    // ASSERT_TRUE leaves only this function, so after a timeout Fetch still returns the unfinished
    // request and the caller's own expectations run too.
    ASSERT_TRUE(request->IsDone()) << request->Url();
}

// Handing the same pointer back lets a test create, send and finish a request in one expression.
std::shared_ptr<WebRequest> Fetch(std::shared_ptr<WebRequest> request) {
    request->Send();
    Await(request);
    return request;
}

// Each test gets a fresh server. The handlers run on the server's threads and capture nothing, so
// they share no state with the test body.
class WebRequestTest : public testing::Test {
protected:
    WebRequestTest() {
        auto& routes = server.Routes();
        routes.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Echo", request.get_header_value("X-Token"));
            response.set_content("hello", "text/plain");
        });
        // The port is that of the client's end of the connection, so two equal answers mean that
        // both requests came over the same one.
        routes.Get("/port", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.remote_port), "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        routes.Get("/to-hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        routes.Get("/stall", [](const httplib::Request&, httplib::Response& response) {
            // Longer than both the 300 ms limit and the 1400 ms bound of the stall test, so a
            // request that ends in time cannot have waited for this answer.
            std::this_thread::sleep_for(1500ms);
            response.set_content("late", "text/plain");
        });
        routes.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
            // Announces 1000 bytes and delivers 10, so the client can tell that the body ended
            // early.
            response.set_content_provider(1000, "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write("only ten b", 10);
                                              return false;  // Drops the connection.
                                          });
        });
        routes.Get("/chunks", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(4 * 1000, "application/octet-stream",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              std::this_thread::sleep_for(100ms);
                                              // The offset grows by what was written: 0, 1000,
                                              // 2000 and 3000 give blocks of 'a', 'b', 'c' and
                                              // 'd', about 100 ms apart.
                                              std::string piece(1000, static_cast<char>('a' + offset / 1000));
                                              sink.write(piece.data(), piece.size());
                                              return true;
                                          });
        });
        routes.Post("/form", [](const httplib::Request& request, httplib::Response& response) {
            std::string seen = request.get_header_value("Content-Type") + "|";
            // The parameters are kept sorted by name, so the text lists them alphabetically and
            // not in the order they were sent.
            for (const auto& [name, value] : request.params) seen += name + "=" + value + ";";
            response.set_content(seen, "text/plain");
        });
        routes.Post("/multipart", [](const httplib::Request& request, httplib::Response& response) {
            std::string seen = request.is_multipart_form_data() ? "multipart|" : "plain|";
            for (const auto& [name, file] : request.files)
                seen += name + "[" + file.filename + "," + file.content_type + "]=" + file.content + ";";
            response.set_content(seen, "text/plain");
        });
        routes.Post("/raw", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
        });
        // Comes last, so that no request is served while routes are still being added.
        server.Start();
    }
    ~WebRequestTest() override {
        // A destructor's body runs before the members are destroyed, so the server is still up at
        // this point.
        ProcessStates::DropAll();
    }  // Closes our connections before the server stops.

    hbr::test::LoopbackServer server;
};

TEST_F(WebRequestTest, AGetDeliversBodyCodeAndHeadersAtAPump) {
    auto request = WebRequest::Get(server.Url("/hello"));
    request->SetHeader("X-Token", "abc 123");
    int completions = 0;
    // Counts calls instead of setting a flag, so a callback that ran twice would show.
    request->OnCompleted([&] { ++completions; });
    request->Send();
    Await(request);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->FailureKind(), Failure::None);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), "hello");
    // This name and the next differ in case from what the server sent, because header lookup has
    // to ignore case.
    EXPECT_EQ(request->ResponseHeader("content-type"), "text/plain");
    EXPECT_EQ(request->ResponseHeader("X-ECHO"), "abc 123");
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(RequestsInFlight(), 0u);
}

TEST_F(WebRequestTest, ConnectionsAreReused) {
    // Finished before the second request starts, which leaves its connection idle and free to be
    // taken again.
    auto first = Fetch(WebRequest::Get(server.Url("/port")));
    auto second = Fetch(WebRequest::Get(server.Url("/port")));
    EXPECT_EQ(first->Text(), second->Text());
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
    auto request = WebRequest::Get(server.Url("/hello"));
    // Breaks in the name, a break in the value that would begin a header of its own, a lone
    // newline, an empty name, and a colon, which would end the name early.
    const std::pair<const char*, const char*> bad[] = {
        {"X-A\r\nX-B", "v"}, {"X-A", "v\r\nX-Injected: 1"}, {"X-A", "v\n"}, {"", "v"}, {"X:A", "v"}};
    for (const auto& [name, value] : bad)
        EXPECT_THROW(request->SetHeader(name, value), std::invalid_argument) << name;
}

// The exchange itself succeeds here, yet the status makes it a failure: Error holds the status
// line and the body stays readable.
TEST_F(WebRequestTest, AnErrorStatusIsAnErrorWithItsBody) {
    auto request = Fetch(WebRequest::Get(server.Url("/missing")));
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->FailureKind(), Failure::HttpStatus);
    EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request->Text(), "no such page");
}

TEST_F(WebRequestTest, RedirectsAreFollowedToHttpOnly) {
    auto followed = Fetch(WebRequest::Get(server.Url("/to-hello")));
    EXPECT_EQ(followed->Text(), "hello");
    EXPECT_EQ(followed->ResponseCode(), 200);
    auto refused = Fetch(WebRequest::Get(server.Url("/to-file")));
    EXPECT_EQ(refused->FailureKind(), Failure::ProtocolViolation);
    EXPECT_NE(refused->Error(), "");
    // The password file of a Unix system normally has a line starting with "root:", so finding
    // none shows that the redirect did not read it.
    EXPECT_EQ(refused->Text().find("root:"), std::string::npos);
}

TEST_F(WebRequestTest, StallsAndCutBodiesFailWithTheirKind) {
    auto stalled = WebRequest::Get(server.Url("/stall"));
    Timeouts limits;
    limits.response = 300ms;
    stalled->SetTimeouts(limits);
    auto started = std::chrono::steady_clock::now();
    Fetch(stalled);
    EXPECT_EQ(stalled->FailureKind(), Failure::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);

    auto cut = Fetch(WebRequest::Get(server.Url("/cut")));
    EXPECT_EQ(cut->FailureKind(), Failure::ConnectionClosed);
    EXPECT_NE(cut->Error(), "");

    // Normally nothing listens on port 1, so the connection is refused at once and no timeout is
    // involved.
    auto refused = Fetch(WebRequest::Get("http://127.0.0.1:1/nothing"));
    EXPECT_EQ(refused->FailureKind(), Failure::ConnectFailed);
}

TEST_F(WebRequestTest, ProgressCountsTheBytesAsTheyArrive) {
    auto request = WebRequest::Get(server.Url("/chunks"));
    request->Send();
    std::set<std::uint64_t> seen;
    float midway = 0;
    auto give_up = std::chrono::steady_clock::now() + 10s;
    // Does the work of Await by hand, because the byte count has to be sampled between pumps.
    while (!request->IsDone() && std::chrono::steady_clock::now() < give_up) {
        WaitForActivity(10);
        Pump();
        if (!request->IsDone()) {
            seen.insert(request->BytesReceived());
            // Sampled only once bytes have arrived and before the end, so the value must lie
            // strictly between 0 and 1.
            if (request->BytesReceived() > 0) midway = request->Progress();
        }
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text().size(), 4000u);
    EXPECT_EQ(request->Text().substr(3000, 3), "ddd");
    // Zero may be one of the counts, so three distinct ones prove at least two separate steps
    // within the body.
    EXPECT_GE(seen.size(), 3u) << "progress came in one piece";
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
}

TEST_F(WebRequestTest, FormsArriveAsTheServerParsesThem) {
    Form plain;
    // The value holds characters with a meaning in the encoding: a bare & would start another
    // parameter and a bare + would be read as a space.
    plain.AddField("name", "a b&c=d/é+");
    plain.AddField("id", "7");
    auto encoded = Fetch(WebRequest::Post(server.Url("/form"), plain));
    EXPECT_EQ(encoded->Text(), "application/x-www-form-urlencoded|id=7;name=a b&c=d/é+;");

    Form multipart;
    multipart.AddField("content", "my post");
    // The explicit length keeps the two zero bytes; without it the string would end after eight
    // bytes.
    std::string picture("\x89PNG\r\n\x1a\n\0\0--", 12);
    multipart.AddBinaryData("photo-1", picture, "photo-1.png", "image/png");
    auto sent = Fetch(WebRequest::Post(server.Url("/multipart"), multipart));
    EXPECT_EQ(sent->Text(),
              "multipart|content[,text/plain; charset=utf-8]=my post;photo-1[photo-1.png,image/png]=" +
                  picture + ";");

    auto raw = Fetch(WebRequest::Post(server.Url("/raw"), "{\"a\":1}", "application/json"));
    EXPECT_EQ(raw->Text(), "application/json|{\"a\":1}");
}

TEST_F(WebRequestTest, AbortEndsARequestInFlight) {
    auto request = WebRequest::Get(server.Url("/stall"));
    request->Send();
    // The handler is still asleep after this single pump, so the abort meets an open request.
    Pump();
    request->Abort();
    Await(request);
    EXPECT_EQ(request->FailureKind(), Failure::Cancelled);
    EXPECT_EQ(request->Error(), "Request aborted");
}

TEST(WebRequestFiles, FileAndPackageAddressesReadFromDiskFolderAndZip) {
    hbr::test::TempFolder temp;
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // anything reads it.
    std::ofstream(temp / "local.png", std::ios::binary) << "picture";
    std::filesystem::create_directories(temp / "folder" / "assets" / "extra_patch");
    std::ofstream(temp / "folder" / "assets" / "extra_patch" / "a.txt") << "from folder";
    // Same inner path as in the folder but different text, so the result tells which source was
    // read.
    hbr::test::WriteZip(temp / "app.zip", {{"assets/extra_patch/a.txt", "from zip"}});
    io::SetPackage(temp / "app.zip");

    EXPECT_EQ(Fetch(WebRequest::Get("file:///" + (temp / "local.png").string()))->Text(), "picture");
    EXPECT_EQ(Fetch(WebRequest::Get(io::StreamingAssetsPath() + "/extra_patch/a.txt"))->Text(), "from zip");
    auto folder = "jar:file://" + (temp / "folder").string();
    EXPECT_EQ(Fetch(WebRequest::Get(folder + "!/assets/extra_patch/a.txt"))->Text(), "from folder");
    // The slash after the exclamation mark is optional.
    EXPECT_EQ(Fetch(WebRequest::Get(folder + "!assets/extra_patch/a.txt"))->Text(), "from folder");

    // A missing file, a missing entry, a path climbing out of the folder and an unsupported
    // scheme: each must finish with an error and no text.
    for (const std::string& bad : {"file://" + (temp / "none.png").string(), folder + "!/assets/none.txt",
                                   folder + "!/assets/../../etc/passwd", std::string("ftp://127.0.0.1/x")}) {
        auto request = Fetch(WebRequest::Get(bad));
        EXPECT_NE(request->Error(), "") << bad;
        EXPECT_EQ(request->Text(), "") << bad;
    }
}

TEST(WebRequestFiles, AnIdlePumpDoesNothing) {
    Pump();
    // With nothing in flight, the wait reports no activity.
    EXPECT_FALSE(WaitForActivity(1000));
    EXPECT_EQ(RequestsInFlight(), 0u);
}

}  // namespace
}  // namespace kiln::net

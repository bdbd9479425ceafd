/*
 * Runs HttpStream against a real HTTP server on the loopback interface. The fixture registers
 * routes that answer properly, late, partly or not at all, and the tests open streams on them and
 * check the bytes read or the kind of failure raised. Body bytes are computed from their position,
 * so server and reader agree without sharing a buffer. Two routes wait on a flag that the
 * fixture's destructor sets, which lets the thread tests show that a stop request alone ends a
 * wait.
 */
#include "kiln/net/http_stream.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "kiln/core/process_state.h"
#include "loopback_server.h"

namespace kiln::net {
namespace {

using namespace std::chrono_literals;

/// Byte `i` of every body the server sends.
char BodyByte(size_t i) {
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is (1792 + 1) & 0xff = 1. A block that is lost or moved by 256 therefore shows up.
    return static_cast<char>((i * 7 + i / 251) & 0xff);
}

class StreamServer : public testing::Test {
protected:
    StreamServer() {
        auto& routes = server.Routes();
        routes.Get(R"(/body/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            size_t length = std::stoul(request.matches[1]);
            // A provider of no bytes would leave the length unsaid; an empty body says it.
            if (length == 0) return response.set_content("", "application/octet-stream");
            response.set_content_provider(length, "application/octet-stream",
                                          [](size_t offset, size_t length, httplib::DataSink& sink) {
                                              // The inner length is what remains from the offset
                                              // on, and the provider is called again until all is
                                              // sent. A body of 3145728 bytes takes 157 pieces of
                                              // 20000 and a last one of 5728.
                                              std::string piece(std::min<size_t>(length, 20000), '\0');
                                              for (size_t i = 0; i < piece.size(); ++i)
                                                  piece[i] = BodyByte(offset + i);
                                              sink.write(piece.data(), piece.size());
                                              return true;
                                          });
        });
        routes.Get("/missing",
                   [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        routes.Get("/slow-head", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(800ms);
            response.set_content("late", "text/plain");
        });
        routes.Get("/stall-body", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(2000, "application/octet-stream",
                                          [](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The first 1000 bytes leave at once and only the
                                              // second half is late, so the head and the first
                                              // read succeed before the stall.
                                              if (offset > 0) std::this_thread::sleep_for(800ms);
                                              sink.write(std::string(1000, 'x').data(), 1000);
                                              return true;
                                          });
        });
        // Holds the head or the rest of the body back until the test lets it go.
        routes.Get("/held-head", [this](const httplib::Request&, httplib::Response& response) {
            Hold();
            response.set_content("late", "text/plain");
        });
        routes.Get("/held-body", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(2000, "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset > 0) Hold();
                                              sink.write(std::string(1000, 'x').data(), 1000);
                                              return true;
                                          });
        });
        routes.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(5000, "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write("0123456789", 10);
                                              // Returning false drops the connection after 10 of
                                              // the 5000 announced bytes.
                                              return false;
                                          });
        });
        routes.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/file");
        });
        server.Start();
    }
    // Release has to come before the members are destroyed: a handler still waiting in Hold would
    // otherwise keep its server thread busy for up to 10 seconds.
    ~StreamServer() override {
        Release();
        ProcessStates::DropAll();
    }

    void Hold() {
        std::unique_lock lock(holdLock);
        // The predicate lets a handler that arrives after Release pass straight through, and it
        // absorbs spurious wakeups. The 10 second limit keeps a test that never releases from
        // hanging.
        held.wait_for(lock, 10s, [this] { return released; });
    }
    void Release() {
        std::lock_guard lock(holdLock);
        // Set under the lock, so a waiter between its check and its sleep cannot miss the
        // notification. Nothing sets it back, so later holds do not wait.
        released = true;
        held.notify_all();
    }

    /// The whole body of `url`, read in pieces of at most `piece` bytes; checks every byte.
    static size_t ReadChecked(const std::string& url, size_t piece) {
        auto stream = HttpStream::Open(url);
        std::vector<char> buffer(piece);
        size_t total = 0;
        bool intact = true;
        // A count of 0 marks the end of the body.
        while (size_t count = stream->Read(buffer)) {
            // The position runs on across pieces, and one flag gathers the result, so a bad body
            // gives one failure instead of one for every byte.
            for (size_t i = 0; i < count; ++i) intact &= buffer[i] == BodyByte(total + i);
            total += count;
        }
        EXPECT_TRUE(intact) << url;
        return total;
    }

    // Reads to the end because some failures appear only after Open has succeeded, as with a body
    // that is cut off. Exceptions other than HttpError pass through and fail the test.
    static Failure FailureOf(const std::string& url, const Timeouts& timeouts = {}) {
        try {
            auto stream = HttpStream::Open(url, timeouts);
            std::vector<char> buffer(8192);
            while (stream->Read(buffer)) {
            }
        } catch (const HttpError& error) {
            EXPECT_STRNE(error.what(), "");
            return error.Kind();
        }
        return Failure::None;
    }

    std::mutex holdLock;
    std::condition_variable held;
    bool released = false;
    // Declared last, so it is destroyed first, while the lock and condition its handlers use still
    // exist.
    hbr::test::LoopbackServer server;
};

TEST_F(StreamServer, TheBodyArrivesWholeInPieces) {
    auto stream = HttpStream::Open(server.Url("/body/3000"));
    EXPECT_EQ(stream->Status(), 200);
    EXPECT_EQ(stream->ContentLength(), 3000u);
    EXPECT_EQ(stream->Header("content-type"), "application/octet-stream");
    EXPECT_EQ(ReadChecked(server.Url("/body/0"), 8192), 0u);
    EXPECT_EQ(ReadChecked(server.Url("/body/3145728"), 8192), 3145728u);
    // 100000 is 14285 * 7 + 5, so the last read fills just part of the buffer.
    EXPECT_EQ(ReadChecked(server.Url("/body/100000"), 7), 100000u);
}

TEST_F(StreamServer, FailuresAreTold) {
    Timeouts quick;
    // Both limits lie well under the 800 ms that the slow routes wait.
    quick.response = 300ms;
    quick.read = 300ms;
    EXPECT_EQ(FailureOf(server.Url("/slow-head"), quick), Failure::Timeout);
    EXPECT_EQ(FailureOf(server.Url("/stall-body"), quick), Failure::Timeout);
    // The same stall passes under the default timeouts, so the failure above comes from the
    // shorter limit and not from the route.
    EXPECT_EQ(FailureOf(server.Url("/stall-body")), Failure::None);
    EXPECT_EQ(FailureOf(server.Url("/cut")), Failure::ConnectionClosed);
    EXPECT_EQ(FailureOf(server.Url("/to-ftp")), Failure::ProtocolViolation);
    EXPECT_EQ(FailureOf("http://127.0.0.1:1/"), Failure::ConnectFailed);
    // The .invalid domain is reserved and never resolves.
    EXPECT_EQ(FailureOf("http://no-such-host.invalid/"), Failure::NameNotResolved);
    try {
        HttpStream::Open(server.Url("/missing"));
        ADD_FAILURE() << "an error status opened";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Kind(), Failure::HttpStatus);
        EXPECT_EQ(error.Status(), 404);
    }
    // An address that is not HTTP is a caller's error, told apart from the network failures by its
    // exception type.
    EXPECT_THROW(HttpStream::Open("file:///etc/passwd"), std::invalid_argument);
}

// Adds nothing to the fixture, but gives the threaded tests a suite name by which they can be
// filtered.
class HttpStreamThreads : public StreamServer {};

TEST_F(HttpStreamThreads, AStopFromAnotherThreadEndsAWaitingOpenOrRead) {
    // The server holds back until the end of the test, so only the stop can end these waits.
    const auto cancelled = [](auto&& wait) {
        try {
            wait();
        } catch (const HttpError& error) {
            return error.Kind() == Failure::Cancelled;
        }
        return false;
    };
    std::stop_source head;
    // The pause gives the main thread time to be waiting inside Open when the stop arrives.
    std::jthread stopHead([&] {
        std::this_thread::sleep_for(50ms);
        head.request_stop();
    });
    EXPECT_TRUE(cancelled([&] { HttpStream::Open(server.Url("/held-head"), {}, head.get_token()); }));

    std::stop_source body;
    auto stream = HttpStream::Open(server.Url("/held-body"), {}, body.get_token());
    std::vector<char> buffer(8192);
    // Read hands over what has arrived and does not wait to fill its 8192 bytes. The next call
    // then meets the held second half.
    EXPECT_EQ(stream->Read(buffer), 1000u);
    std::jthread stopBody([&] {
        std::this_thread::sleep_for(50ms);
        body.request_stop();
    });
    EXPECT_TRUE(cancelled([&] { stream->Read(buffer); }));
    EXPECT_TRUE(cancelled([&] { stream->Read(buffer); })) << "a stopped stream stays stopped";
}

TEST_F(HttpStreamThreads, ManyThreadsReadTheirOwnStreamsAtOnce) {
    constexpr int kThreads = 6;
    constexpr int kStreamsEach = 4;
    // Sized before the threads start, with one slot for each, so they can add to it without a
    // lock.
    std::vector<size_t> totals(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int s = 0; s < kStreamsEach; ++s)
                totals[t] += ReadChecked(server.Url("/body/" + std::to_string(200000 + t * 1000 + s)), 8192);
        });
    }
    for (auto& thread : threads) thread.join();
    // Every stream has a different length, so mixed-up streams would spoil the sums. Thread 2
    // reads 202000 to 202003 bytes, 808006 in all.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(totals[t], static_cast<size_t>(kStreamsEach * (200000 + t * 1000) + 0 + 1 + 2 + 3)) << t;
}

}  // namespace
}  // namespace kiln::net

/*
 * Exercises a stream cipher, a polled TCP socket and a web request factory, the latter two against
 * servers on the loopback interface. The socket tests run both ends in one process: Peer uses
 * plain blocking calls, while the socket under test advances when Update is called, which
 * PumpUntil repeats until a condition holds. Callbacks append to local vectors, so a test can
 * check how often they fired as well as with what. The web test lets the server echo request
 * headers back, which shows what was really sent.
 */
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kiln/core/process_state.h"
#include "loopback_server.h"
#include "services/package_socket.h"
#include "services/rc4.h"
#include "services/web_request_helper.h"

namespace hbr {
namespace {

using namespace std::chrono_literals;

// Goes by the view's length, so it copies the characters without a closing zero.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(RC4, MatchesThePublishedVectorsAndUndoesItself) {
    const struct {
        const char* key;
        const char* plain;
        std::vector<std::uint8_t> cipher;
    } cases[] = {
        {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
        {"Secret",
         "Attack at dawn",
         {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
    };
    for (const auto& c : cases) {
        auto key = Bytes(c.key);
        auto plain = Bytes(c.plain);
        EXPECT_EQ(RC4::Encrypt(key, plain), c.cipher) << c.key;
        EXPECT_EQ(RC4::Decrypt(key, c.cipher), plain) << c.key;
        // Compared with a fresh copy, since a cipher that worked in place would alter the caller's
        // buffer.
        EXPECT_EQ(plain, Bytes(c.plain)) << "the input changed";
    }
    EXPECT_TRUE(RC4::Encrypt(Bytes("k"), {}).empty());
    // RC4's key schedule takes indexes modulo the key length, so an empty key has no meaning and
    // must be refused, while empty data simply gives empty output.
    EXPECT_THROW(RC4::Encrypt({}, Bytes("data")), std::invalid_argument);
}

/// A TCP peer on 127.0.0.1 at a free port.
class Peer {
public:
    // The port stays 0 in the address, which makes the system pick a free one at bind; getsockname
    // then tells which. Connects can complete as soon as listen has run, even before Accept is
    // called.
    explicit Peer(int backlog = 4) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, backlog);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Peer() {
        // -1 means that nothing was accepted or that Hangup already closed it.
        if (accepted >= 0) close(accepted);
        close(listener);
    }
    void Accept() { accepted = accept(listener, nullptr, nullptr); }
    // Blocks until `count` bytes have come, as one recv may return fewer. If the other side closes
    // or the call fails, the result is shorter than asked.
    std::string Receive(size_t count) {
        std::string bytes;
        char chunk[4096];
        while (bytes.size() < count) {
            ssize_t got = recv(accepted, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (got <= 0) break;
            bytes.append(chunk, static_cast<size_t>(got));
        }
        return bytes;
    }
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the whole
    // test process.
    void Send(std::string_view bytes) { send(accepted, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Hangup() {
        close(accepted);
        // Keeps the destructor from closing the same descriptor number a second time.
        accepted = -1;
    }

    int listener = -1;
    int accepted = -1;
    int port = 0;
};

/// Pumps until `done` holds or two seconds have passed.
template <class Done>
bool PumpUntil(PackageSocket& socket, Done done) {
    // The condition is tested before every Update, so pumping stops at the first state that
    // satisfies it and short-lived states can be observed. It is tested once more on return, so
    // that the last Update counts even if time ran out.
    auto give_up = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < give_up) {
        socket.Update();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

TEST(PackageSocket, ConnectsSendsReadsAndReportsThePeerLeaving) {
    Peer peer;
    PackageSocket socket;
    std::vector<bool> connects;
    std::vector<std::pair<int, PackageSocketError>> disconnects;
    socket.OnConnect = [&](bool connected) { connects.push_back(connected); };
    socket.OnDisconnect = [&](int system, PackageSocketError error) {
        disconnects.emplace_back(system, error);
    };
    socket.Connect("127.0.0.1", peer.port);
    EXPECT_EQ(socket.CurState(), PackageSocket::State::Connecting);
    // The system finishes the handshake by itself, so this blocking call returns although the
    // socket has not been pumped yet.
    peer.Accept();
    ASSERT_TRUE(PumpUntil(socket, [&] { return socket.CurState() == PackageSocket::State::Connected; }));
    EXPECT_EQ(connects, std::vector<bool>{true});

    // 10000 bytes go out over several pumps (4096 a send) and arrive whole and in order.
    std::vector<std::uint8_t> message(10010);
    // The pattern repeats every 253 bytes, which does not divide 4096: bytes one send apart differ
    // by 48 modulo 253, so swapped or repeated blocks would show.
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i % 253);
    socket.Send(message, 10, 10000);
    // Send only queues the message; the bytes leave during later updates.
    EXPECT_EQ(socket.ToString(), "State:Connected SendQueue:1");
    std::string received;
    // Receive blocks, so it needs a thread of its own while this one pumps. `received` may be read
    // only after the join.
    std::thread reader([&] { received = peer.Receive(10000); });
    PumpUntil(socket, [&] { return socket.ToString() == "State:Connected SendQueue:0"; });
    reader.join();
    EXPECT_EQ(received, std::string(message.begin() + 10, message.end()));
    // 10005 + 10 runs past the 10010 bytes of the message.
    EXPECT_THROW(socket.Send(message, 10005, 10), std::out_of_range);

    peer.Send("abcd");
    ASSERT_TRUE(PumpUntil(socket, [&] { return socket.Unread() == 4; }));
    // Asking for more than is there returns what has arrived, and with nothing unread the result
    // is nullopt, not an empty vector.
    EXPECT_EQ(socket.Read(10), Bytes("abcd"));
    EXPECT_EQ(socket.Unread(), 0);
    EXPECT_EQ(socket.Read(10), std::nullopt);
    peer.Send("efgh");
    ASSERT_TRUE(PumpUntil(socket, [&] { return socket.Unread() == 4; }));
    std::vector<std::uint8_t> into(5, '.');
    // Takes two of the four bytes and stores them from index 2 on, leaving the dots around them
    // alone. The rejected read that follows (4 + 2 > 5) must consume nothing, since "gh" is still
    // there afterwards.
    EXPECT_EQ(socket.Read(into, 2, 2), 2);
    EXPECT_EQ(into, Bytes("..ef."));
    EXPECT_THROW(socket.Read(into, 4, 2), std::out_of_range);
    char rest[4] = {};
    EXPECT_EQ(socket.Read(rest, 4), 2);
    EXPECT_EQ(std::string(rest, 2), "gh");

    peer.Hangup();
    ASSERT_TRUE(PumpUntil(socket, [&] { return socket.CurState() == PackageSocket::State::Error; }));
    // An orderly close by the peer is no system error, so that code stays 0 and the package error
    // carries the reason.
    EXPECT_EQ(socket.LastSystemSocketError(), 0);
    EXPECT_EQ(socket.LastPackageSocketError(), PackageSocketError::SocketShutdown);
    // The Update that notices the loss only sets the Error state. The next one reports it through
    // OnDisconnect and moves on to Closed.
    EXPECT_TRUE(disconnects.empty());
    socket.Update();
    EXPECT_EQ(socket.CurState(), PackageSocket::State::Closed);
    EXPECT_EQ(disconnects,
              (std::vector<std::pair<int, PackageSocketError>>{{0, PackageSocketError::SocketShutdown}}));
}

TEST(PackageSocket, AConnectThatHangsGivesUpAfterItsTimeout) {
    // A listener whose queue is full leaves further connects unanswered.
    Peer peer(0);
    std::vector<PackageSocket> fillers(3);
    for (auto& filler : fillers) filler.Connect("127.0.0.1", peer.port);
    // Gives the fillers time to occupy the queue before the connect that is measured.
    std::this_thread::sleep_for(50ms);
    PackageSocket socket;
    socket.ConnectTimeoutSetting = 300;
    std::vector<bool> connects;
    socket.OnConnect = [&](bool connected) { connects.push_back(connected); };
    socket.Connect("127.0.0.1", peer.port);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(socket, [&] { return !connects.empty(); }));
    // The clock starts after Connect, so 50 ms of slack are allowed below the 300 ms setting. A
    // much earlier end would mean that the connect was refused and did not hang.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
    EXPECT_EQ(connects, std::vector<bool>{false});
    EXPECT_EQ(socket.CurState(), PackageSocket::State::Closed);
}

TEST(PackageSocket, ARefusedConnectIsNeverTakenForAConnection) {
    // A port that nothing listens on: the system refuses the connect at once, and later polls of the
    // failed socket show it writable with no pending error.
    int port = 0;
    {
        // Leaving this scope closes the listener, which frees a port number that was valid a
        // moment ago.
        Peer closed;
        port = closed.port;
    }
    PackageSocket socket;
    socket.ConnectTimeoutSetting = 200;
    std::vector<bool> connects;
    socket.OnConnect = [&](bool connected) { connects.push_back(connected); };
    socket.Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil(socket, [&] { return !connects.empty(); }));
    // Exactly one false: a true before or after it would mean the failed socket had been taken for
    // connected.
    EXPECT_EQ(connects, std::vector<bool>{false});
    EXPECT_EQ(socket.CurState(), PackageSocket::State::Closed);
}

TEST(PackageSocket, CloseResetsAtTheNextUpdateAndNamesResolve) {
    Peer peer;
    PackageSocket socket;
    socket.Connect("localhost", peer.port);
    // Close comes before any Update, so it also covers giving up a connect still under way.
    socket.Close();
    EXPECT_EQ(socket.CurState(), PackageSocket::State::UserClosed);
    socket.Update();
    EXPECT_EQ(socket.CurState(), PackageSocket::State::Closed);
    EXPECT_EQ(PackageSocket::GetIPAddress("localhost"), "127.0.0.1");
    // The .invalid domain is reserved and never resolves, whatever network the test runs on.
    EXPECT_EQ(PackageSocket::GetIPAddress("no-such-host.invalid"), std::nullopt);
}

TEST(WebRequestHelper, RequestsCarryTheFixedAgentCachingAndTimeouts) {
    test::LoopbackServer server;
    server.Routes().Get("/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(
            request.get_header_value("User-Agent") + "|" + request.get_header_value("Cache-Control"),
            "text/plain");
    });
    server.Routes().Post("/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
    });
    server.Routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(700ms);
        response.set_content("late", "text/plain");
    });
    server.Start();
    // Sends and then pumps on this thread until the request is done. The loop has no deadline of
    // its own and relies on the request's timeouts to end it.
    auto run = [](std::shared_ptr<kiln::net::WebRequest> request) {
        request->Send();
        while (!request->IsDone()) {
            kiln::net::WaitForActivity(20);
            kiln::net::Pump();
        }
        return request;
    };
    auto get = WebRequestHelper::CreateGet(server.Url("/"));
    EXPECT_FALSE(get->IsDone());
    EXPECT_EQ(get->Method(), "GET");
    EXPECT_EQ(get->RequestTimeouts().response, 10000ms);
    EXPECT_EQ(run(get)->Text(), "Project Q4|no-cache, no-store");
    auto post = WebRequestHelper::CreatePost(server.Url("/"));
    post->SetBody("a=1");
    EXPECT_EQ(run(post)->Text(), "application/x-www-form-urlencoded;charset=utf-8|a=1");
    // The handler sleeps for 700 ms, well past the 200 given here, so the failure must be a
    // timeout.
    auto slow = run(WebRequestHelper::CreateGet(server.Url("/slow"), 200, 200));
    EXPECT_EQ(slow->FailureKind(), kiln::net::Failure::Timeout);
    kiln::ProcessStates::DropAll();
}

}  // namespace
}  // namespace hbr

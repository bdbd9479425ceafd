#pragma once
// A real HTTP server on 127.0.0.1 at a free port, running on its own thread for the life of the object.
// Tests add their routes to Routes() before Start().

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

namespace hbr::test {

class LoopbackServer {
public:
    /// An idle kept-alive connection holds up stop() for the keep-alive time-out, so keep it short; tests
    /// that keep connections open should close them (drop the process states) before the server goes.
    LoopbackServer() {
        server.set_keep_alive_timeout(1);
        // Headers and body go out as they are written, as a real server sends them.
        server.set_tcp_nodelay(true);
    }
    ~LoopbackServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return server; }

    void Start() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The socket listens already; wait until the accept loop runs, so that stop() reaches it.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Port() const { return port; }
    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace hbr::test

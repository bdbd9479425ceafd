#pragma once
// A loopback server of on-demand files that can misbehave file by file: serve it, answer 404, cut the
// body short, corrupt a byte, or hold the head or the rest of the body back until the test lets go.
// Files are served below "/dlc/<name>"; the behaviour of a name may change while the server runs.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "loopback_server.h"

namespace hbr::test {

class OnDemandServer {
public:
    enum class Way { Serve, Missing, Cut, Corrupt, HoldHead, HoldBody };

    OnDemandServer() {
        server.Routes().Get("/dlc/(.*)",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                const std::string name = request.matches[1];
                                std::string bytes;
                                Way way = Way::Missing;
                                {
                                    std::lock_guard lock(mutex);
                                    ++asked[name];
                                    if (const auto found = files.find(name); found != files.end()) {
                                        bytes = found->second.bytes;
                                        way = found->second.way;
                                    }
                                }
                                Answer(way, std::move(bytes), response);
                            });
        server.Start();
    }
    ~OnDemandServer() { Release(); }

    /// Publishes a file, served as `way` says.
    void Put(const std::string& name, std::string bytes, Way way = Way::Serve) {
        std::lock_guard lock(mutex);
        files[name] = {std::move(bytes), way};
    }
    void Behave(const std::string& name, Way way) {
        std::lock_guard lock(mutex);
        files[name].way = way;
    }
    /// Lets every held answer go on, now and from now on.
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    /// How often the name was asked for.
    int Asked(const std::string& name) {
        std::lock_guard lock(mutex);
        return asked[name];
    }
    /// The server's own address, and the base that on-demand names are joined to.
    std::string Root() const { return server.Url(""); }
    std::string Base() const { return server.Url("/dlc"); }

private:
    struct File {
        std::string bytes;
        Way way = Way::Serve;
    };

    void Hold() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
    }

    void Answer(Way way, std::string bytes, httplib::Response& response) {
        switch (way) {
            case Way::Missing: response.status = 404; return;
            case Way::Corrupt:
                if (!bytes.empty()) bytes[bytes.size() / 2] ^= 0x5a;
                break;
            case Way::HoldHead: Hold(); break;
            default: break;
        }
        if (bytes.empty()) return response.set_content("", "application/octet-stream");
        const std::size_t length = bytes.size();
        response.set_content_provider(
            length, "application/octet-stream",
            [this, way, bytes = std::move(bytes)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first half goes at once; a cut or held body stops there.
                const std::size_t half = (bytes.size() + 1) / 2;
                if (offset >= half && way == Way::Cut) return false;
                if (offset >= half && way == Way::HoldBody) Hold();
                const std::size_t end = offset < half ? half : bytes.size();
                sink.write(bytes.data() + offset, end - offset);
                return true;
            });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::map<std::string, File> files;
    std::map<std::string, int> asked;
    LoopbackServer server;
};

}  // namespace hbr::test

// One 64 MiB on-demand bundle from a loopback server through the download engine, in foreground mode:
// fetched, hashed, written under a temporary name and renamed, while the engine holds no more than its
// workers' buffers. The reference reads the same answer with one stream into one buffer of the same
// size, hashes it and writes it the same way, with nothing between the reads, on a thread of the
// engine's own low priority.

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

#include "harness.h"
#include "kiln/core/process_state.h"
#include "kiln/io/file_writer.h"
#include "kiln/net/http_stream.h"
#include "memory.h"
#include "res/dlc/background_thread.h"
#include "res/dlc/dlt.h"
#include "services/md5_digest.h"

namespace hbr::bench {
namespace {

constexpr std::size_t bundleSize = 64u << 20;

/// The bundle, served from memory on a port of its own for the whole run.
struct Server {
    std::string bundle;
    std::string md5;
    httplib::Server http;
    std::thread thread;
    int port = 0;

    Server() : bundle(bundleSize, '\0') {
        std::mt19937 random(7);
        for (std::size_t i = 0; i + 4 <= bundle.size(); i += 4) {
            const std::uint32_t word = random();
            bundle.replace(i, 4, reinterpret_cast<const char*>(&word), 4);
        }
        Md5Digest digest;
        digest.Update(bundle);
        md5 = digest.HexDigest();
        http.Get("/dlc/big.j", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                bundle.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    sink.write(bundle.data() + offset, std::min<std::size_t>(length, 1 << 16));
                    return true;
                });
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        http.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/dlc/big.j"; }
};

Server& Fixture() {
    static Server server;
    return server;
}

void Check(const std::string& path, const Server& server) {
    if (std::filesystem::file_size(path) != server.bundle.size())
        throw std::runtime_error("the downloaded bundle has the wrong size");
}

/// Reads, hashes and writes the bundle with one stream, on a thread of the engine's priority.
void OneStream(Stopwatch& watch) {
    Server& server = Fixture();
    TemporaryFolder folder;
    const std::string target = folder.Path() + "/big.j";
    watch.Start();
    std::thread reader([&] {
        EnterBackground("bench-stream");
        auto stream = kiln::net::HttpStream::Open(server.Url());
        kiln::io::FileWriter file(target);
        Md5Digest digest;
        std::string buffer(DLT::BUFF_SIZE, '\0');
        std::size_t buffered = 0;
        const auto put = [&] {
            const std::string_view bytes(buffer.data(), buffered);
            file.Write(bytes);
            digest.Update(bytes);
            buffered = 0;
        };
        while (const std::size_t count = stream->Read({buffer.data() + buffered, DLT::READ_SIZE})) {
            buffered += count;
            if (buffered + DLT::READ_SIZE > buffer.size()) put();
        }
        put();
        if (digest.HexDigest() == server.md5) file.Commit();
    });
    reader.join();
    watch.Stop();
    Check(target, server);
    kiln::ProcessStates::DropAll();
}

void ThroughTheEngine(Stopwatch& watch) {
    Server& server = Fixture();
    TemporaryFolder folder;
    const std::string target = folder.Path() + "/big.j";
    PeakMeter meter;
    watch.Start();
    {
        DLT dlt;
        dlt.Init(3, nullptr);
        dlt.SetBackGround(false);
        dlt.ApplyDownload(server.Url(), target, 1, server.md5);
        // The controller signals once a frame; here a frame is as short as the loop.
        for (;;) {
            dlt.SignalWork();
            if (dlt.GetFinishSession() == 1) break;
            if (std::optional<DLT::DLError> error = dlt.GetErrorSession())
                throw std::runtime_error(error->err);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    watch.Stop();
    watch.SetPeakBytes(meter.Peak());
    Check(target, server);
    kiln::ProcessStates::DropAll();
}

}  // namespace

void AddDlcBenchmarks(Harness& harness) {
    harness.Add({.name = "dlc: a 64 MiB on-demand bundle through the download engine, against one stream",
                 .limit = 1.5,
                 .reference = OneStream,
                 .subject = ThroughTheEngine,
                 .rounds = 3,
                 .memoryLimit = std::size_t(16) << 20});
}

}  // namespace hbr::bench

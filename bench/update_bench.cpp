// An update of 2,000 files of 20 kB from a server on loopback: the start component's whole pass, on the
// real clock, through the frames of the boot (documents, selection, one request a file, each body
// compared with its md5 and written beside its file, one flush before the md5 cache file), against
// fetching the same files over one kept connection, hashing them, writing them and syncing once.

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "boot/check_res2.h"
#include "boot_process.h"
#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/net/web_request.h"
#include "platform/grant.h"
#include "services/lua_utils.h"

namespace hbr::bench {
namespace {

constexpr int fileCount = 2000;
constexpr std::size_t fileSize = 20 << 10;
constexpr const char* resFolder = "/patches/tw/release/android/res/";

std::string FileName(int i) {
    return "asset_" + std::to_string(i) + ".bytes";
}

/// The server, its tree and an app package whose bootstrap URL list points at it.
struct Release {
    TemporaryFolder folder;
    std::map<std::string, std::string> tree;  ///< By request path.
    httplib::Server server;
    std::thread thread;
    int port = 0;

    Release() {
        server.set_tcp_nodelay(true);
        server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = tree.find(request.path);
            if (found == tree.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        const std::string base = "http://127.0.0.1:" + std::to_string(port);

        std::mt19937 random(7);
        nlohmann::json assets = nlohmann::json::array();
        for (int i = 0; i < fileCount; ++i) {
            std::string bytes(fileSize, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            assets.push_back({{"name", FileName(i)}, {"hash", LuaUtils::GetMD5(bytes)}, {"size", 20}});
            tree[resFolder + FileName(i)] = std::move(bytes);
        }
        const std::string manifest = nlohmann::json{{"assets", assets}, {"version", 2}}.dump();
        tree[std::string(resFolder) + "res_patch_p2p.json"] = manifest;
        tree["/patches/tw/release/android/cfg/cfg.json"] = R"({ "major_ver": "5", "version": 2 })";
        tree["/bootstrap.json"] =
            nlohmann::json{{"patch_url", {base + "/patches"}}, {"bundle_url", {base + "/bundle_patches"}}}
                .dump();
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const std::filesystem::path assetsFolder = std::filesystem::path(folder.Path()) / "package/assets";
        std::filesystem::create_directories(assetsFolder);
        std::ofstream(assetsFolder / "bootstrap.json")
            << R"({ "bootstrap": [ ")" << base << R"(/bootstrap.json" ] })";
        std::ofstream(assetsFolder / "channel_cfg.json") << R"({ "channel": "tw" })";
        std::ofstream(assetsFolder / "res_cfg.json") << R"({ "nodes": [], "infos": [] })";
    }
    ~Release() {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string Data() const { return folder.Path() + "/data"; }
};

Release& Fixture() {
    static Release release;
    return release;
}

void SyncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || ::syncfs(descriptor) != 0) throw std::runtime_error("cannot sync " + folder);
    ::close(descriptor);
}

void FetchOverOneConnection(Stopwatch& watch) {
    Release& release = Fixture();
    const std::string folder = release.Data() + "/reference";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    watch.Start();
    httplib::Client client("127.0.0.1", release.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (int i = 0; i < fileCount; ++i) {
        const httplib::Result result = client.Get(resFolder + FileName(i));
        if (!result || result->status != 200)
            throw std::runtime_error("the reference could not fetch " + FileName(i));
        if (LuaUtils::GetMD5(result->body) != LuaUtils::GetMD5(release.tree.at(resFolder + FileName(i))))
            throw std::runtime_error("the reference fetched other bytes");
        std::ofstream(folder + "/" + FileName(i), std::ios::binary) << result->body;
    }
    SyncFolder(folder);
    watch.Stop();
}

void UpdateThroughTheBoot(Stopwatch& watch) {
    Release& release = Fixture();
    std::filesystem::remove_all(release.Data());
    test::NewBootProcess(release.folder.Path() + "/package", release.Data());

    watch.Start();
    (new kiln::Sceno("PlatformUtil"))->AddComponent<PlatformUtil::Grant>();
    CheckRes2& start = *(new kiln::Sceno("CheckRes"))->AddComponent<CheckRes2>();
    // As the player runs the boot: no sleeping while a request is in flight.
    for (long frame = 0; CheckRes2::CurState() != CheckRes2::State::EnterScene; ++frame) {
        if (start.msgBox || frame > 1000L * fileCount) throw std::runtime_error("the update did not end");
        kiln::Engine::RunFrame();
        kiln::net::WaitForActivity(16);
    }
    watch.Stop();
    for (int i = 0; i < fileCount; i += 397)
        if (LuaUtils::GetFileMD5(release.Data() + "/patches/" + FileName(i)) !=
            LuaUtils::GetMD5(release.tree.at(resFolder + FileName(i))))
            throw std::runtime_error("the update left other bytes in " + FileName(i));
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

}  // namespace

void AddUpdateBenchmarks(Harness& harness) {
    harness.Add({.name = "update: 2,000 files of 20 kB through the boot's pass, against one kept connection, "
                         "hashing and one sync",
                 .limit = 2,
                 .reference = FetchOverOneConnection,
                 .subject = UpdateThroughTheBoot,
                 .rounds = 3,
                 .operations = fileCount,
                 .operation = "a file"});
}

}  // namespace hbr::bench

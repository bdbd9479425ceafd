#pragma once
// A whole start of the app against a real server on loopback: a small game packed by the packer's
// library into the app package, its next release as the server tree, served by a server that can
// corrupt, refuse or cut any file on any mirror, and the start component run through whole frames
// until it hands over to the game or a box waits for the player.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "boot/check_res2.h"
#include "boot/lang_mgr.h"
#include "boot_fixture.h"
#include "boot_process.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/net/web_request.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/text.h"
#include "loopback_server.h"
#include "platform/grant.h"
#include "services/global/hbr_global.h"
#include "services/manifest/patch_manifest.h"

namespace hbr::test {

class UpdateTest : public BootTest {
protected:
    /// What the server does to one file.
    enum class Fault { Corrupt, Missing, Cut };

    /// The first of the two mirrors is served below this prefix, the second at the root.
    static constexpr const char* firstMirror = "/first";
    static constexpr const char* patchRoot = "patches/tw/release/android/";

    void SetUp() override {
        BootTest::SetUp();
        server.Routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        });
        server.Start();

        const std::string bundles = R"("bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                                                    { "name": "mats.j", "assets": [ "resources/mats/" ] } ],
                                       "package": [ "resources/Start/", "channel_cfg.json" ])";
        Write("pack.json", R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles + R"(,
                                "scripts": { "folder": "scripts", "version": 1 },
                                "packs": [ { "key": "res_1", "bases": [ "mats.j" ] } ] })");
        Write("later.json", R"({ "tree": [ { "from": "game", "to": "" }, { "from": "later", "to": "" } ], )" +
                                bundles + R"(, "scripts": { "folder": "scripts", "version": 2 },
                                "packs": [ { "key": "res_1", "bases": [ "mats.j" ] } ],
                                "resourceVersion": 2 })");
        Write("game/channel_cfg.json", R"({ "channel": "tw" })");
        Write("game/resources/ui/a.txt", "the panel");
        Write("game/resources/mats/big.txt", Noise(60000, 1));
        Write("game/resources/mats/small.txt", "red");
        Write("game/scripts/main.lua", "return 'first release'");
        Write("later/resources/ui/a.txt", "the panel, renamed");
        Write("later/resources/mats/small.txt", "blue");
        Write("later/scripts/main.lua", "return 'second release'");

        package = pack::BuildPackage(ServerOptions("pack.json"));
        Install(package);
        tree = pack::BuildServerTree(ServerOptions("later.json"), ServerOptions("pack.json"));
        NewProcess();
    }
    void TearDown() override {
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
        BootTest::TearDown();
    }

    pack::PackOptions ServerOptions(const std::string& plan) const {
        pack::PackOptions options = Options(plan);
        options.server = server.Url("");
        options.extra = {{"resources/Start/MsgBox.template",
                          std::filesystem::path(HBR_CONTENT_DIR) / "start/resources/Start/MsgBox.template"}};
        return options;
    }

    /// A process image as the app has it when it starts: only what lies on disk remains.
    void NewProcess() {
        NewBootProcess(folder / "package", dataFolder);
        std::lock_guard lock(mutex);
        requests.clear();
    }

    /// The start scene: the loading screen's texts, the permission helper and the start component.
    CheckRes2& Start() {
        auto* screen = new kiln::Sceno("StartQuinode", true);
        auto* panel = new kiln::Sceno("Panel", true);
        panel->transform().SetParent(&screen->transform(), false);
        for (const char* name : {"Text", "MsgTitle", "MsgContent"}) {
            auto* line = new kiln::Sceno(name, true);
            line->transform().SetParent(&panel->transform(), false);
            line->AddComponent<kiln::ui::Text>();
        }
        (new kiln::Sceno("PlatformUtil"))->AddComponent<PlatformUtil::Grant>();
        return *(new kiln::Sceno("CheckRes"))->AddComponent<CheckRes2>();
    }

    /// Runs frames until the pass hands over to the game or a box waits; true for the hand-over.
    bool Run(CheckRes2& start) {
        for (long frame = 0; frame < 1'000'000; ++frame) {
            if (CheckRes2::CurState() == CheckRes2::State::EnterScene) return true;
            if (start.msgBox && start.msgBox->activeSelf()) return false;
            kiln::Engine::RunFrame();
            kiln::net::WaitForActivity(2);
        }
        ADD_FAILURE() << "the start neither ended nor showed a box";
        return false;
    }
    /// A start in a new process, run to its end.
    bool StartAgain() {
        NewProcess();
        return Run(Start());
    }

    /// The text of the box on screen; empty without one.
    static std::string BoxText(const CheckRes2& start) {
        if (!start.msgBox || !start.msgBox->activeSelf()) return {};
        for (const char* path : {"Panel/Text", "Text"})
            if (kiln::Transform* found = start.msgBox->transform().Find(path))
                if (auto* text = found->Owner()->GetComponent<kiln::ui::Text>()) return text->text();
        return "(a box without its text)";
    }
    /// Presses the box's button at `path` as a click would.
    static void Press(const CheckRes2& start, const char* button) {
        for (const std::string prefix : {"Panel/", ""})
            if (kiln::Transform* found = start.msgBox->transform().Find(prefix + button)) {
                found->Owner()->GetComponent<kiln::ui::Button>()->onClick.Invoke();
                return;
            }
        ADD_FAILURE() << "the box has no " << button;
    }
    static std::string Lang(LangMgr::LangTable index) { return std::string(LangMgr::GetLang(index)); }
    static std::string ConnectionBox(CheckRes2::DownloadType kind) {
        return fmt::format(fmt::runtime(Lang(LangMgr::LangTable::ErrMsg7)), static_cast<int>(kind));
    }

    // ---- the server ----

    /// Both mirrors in the bootstrap document that the server hands out, the first one first.
    void UseTwoMirrors() {
        nlohmann::json document = nlohmann::json::parse(tree.at("bootstrap.json"));
        document["formal"]["patch_url"] = {server.Url(std::string(firstMirror) + "/patches"),
                                           server.Url("/patches")};
        std::lock_guard lock(mutex);
        tree["bootstrap.json"] = document.dump();
    }
    /// `fault` on the next `times` requests of the file at tree path `path` (on any mirror), or on all
    /// of them.
    void Break(const std::string& path, Fault fault, int times = -1) {
        std::lock_guard lock(mutex);
        faults[path] = {fault, times};
    }
    /// Serves `files` as the whole tree, without faults.
    void PublishTree(pack::FileSet files) {
        std::lock_guard lock(mutex);
        tree = std::move(files);
        faults.clear();
    }
    void Publish(const std::string& path, std::string bytes) {
        std::lock_guard lock(mutex);
        tree[path] = std::move(bytes);
    }
    /// Publishes the launch configuration as `edit` leaves it.
    void EditCfg(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json cfg = nlohmann::json::parse(tree.at(Cfg("cfg.json")));
        edit(cfg);
        Publish(Cfg("cfg.json"), cfg.dump());
    }
    /// Publishes both patch manifests as `edit` leaves them.
    void EditPatchManifest(const std::function<void(SerPatchBundles&)>& edit) {
        SerPatchBundles manifest = SerPatchBundles::FromJson(tree.at(Res("res_patch_p2p.json")), "res_patch");
        edit(manifest);
        Publish(Res("res_patch_p2p.json"), manifest.ToJson());
        Publish(Res("res_patch.json"), manifest.ToJson());
    }
    /// Adds a file to a launch configuration list ("script", "cw" or "spb") and publishes it.
    void AddToCfg(const std::string& list, const std::string& name, const std::string& bytes) {
        EditCfg([&](nlohmann::json& cfg) {
            cfg[list].push_back(name);
            cfg[list + "_hash"].push_back(Md5(bytes));
            if (list != "spb") cfg[list + "_sz"].push_back(1);
        });
        Publish(Cfg(name), bytes);
    }

    /// The md5 cache file: path → md5.
    std::map<std::string, std::string> CacheFile() const {
        std::map<std::string, std::string> cache;
        std::istringstream lines(ReadFile(InPatches("patchCache.txt")));
        std::string path, md5;
        while (std::getline(lines, path) && std::getline(lines, md5)) cache[path] = md5;
        return cache;
    }
    /// Every file below `root`, by path from it.
    static std::vector<std::string> FilesIn(const std::filesystem::path& root) {
        std::vector<std::string> files;
        if (!std::filesystem::exists(root)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), root).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    /// What a start leaves in the data folder `data`, by path below it, with each file's md5. Left out:
    /// the md5 cache's file, since which files it vouches for depends on what the passes found, and the
    /// size of the last pass's downloads.
    static std::map<std::string, std::string> Installed(const std::filesystem::path& data) {
        std::map<std::string, std::string> files;
        for (const std::string& file : FilesIn(data))
            if (file != "patches/patchCache.txt" && file != "dw.txt")
                files[file] = Md5(ReadFile(data / file));
        return files;
    }

    /// The tree paths asked for since the process began, in order, without mirror prefix and query.
    std::vector<std::string> Requested() {
        std::lock_guard lock(mutex);
        return requests;
    }
    int TimesRequested(const std::string& path) {
        int count = 0;
        for (const std::string& asked : Requested()) count += asked == path;
        return count;
    }

    static std::string Res(const std::string& name) { return std::string(patchRoot) + "res/" + name; }
    static std::string Cfg(const std::string& name) { return std::string(patchRoot) + "cfg/" + name; }
    std::filesystem::path InPatches(const std::string& name) const { return PatchPath() + "/" + name; }

    pack::FileSet package;
    pack::FileSet tree;
    std::filesystem::path dataFolder = folder / "data";  ///< The persistent data folder of the next process.

private:
    void Serve(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        const std::string& path = request.path;
        const std::string prefix = std::string(firstMirror) + "/";
        const std::string file = path.starts_with(prefix) ? path.substr(prefix.size()) : path.substr(1);
        requests.push_back(file);
        const auto found = tree.find(file);
        if (found == tree.end()) {
            response.status = 404;
            return;
        }
        std::string body = found->second;
        const auto fault = faults.find(file);
        if (fault == faults.end() || fault->second.times == 0) {
            response.set_content(body, "application/octet-stream");
            return;
        }
        if (fault->second.times > 0) --fault->second.times;
        switch (fault->second.fault) {
            case Fault::Missing: response.status = 404; return;
            case Fault::Corrupt:
                body.back() = static_cast<char>(body.back() ^ 0x20);
                response.set_content(body, "application/octet-stream");
                return;
            case Fault::Cut:
                // Announces the whole length and closes the connection halfway.
                response.set_content_provider(body.size(), "application/octet-stream",
                                              [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                  sink.write(body.data(), body.size() / 2);
                                                  return false;
                                              });
                return;
        }
    }

    // Declared before the server, which stops first.
    std::mutex mutex;  ///< The server's thread reads what the test sets up.
    struct Broken {
        Fault fault;
        int times;  ///< Requests still to break; -1 for all.
    };
    std::map<std::string, Broken> faults;
    std::vector<std::string> requests;
    LoopbackServer server;
};

}  // namespace hbr::test

// The local start and the developer start, the latter against a developer server on loopback.

#include <filesystem>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "boot/check_res.h"
#include "boot/check_res3.h"
#include "kiln/core/application.h"
#include "loopback_server.h"
#include "services/lua_utils.h"
#include "services/manifest/bundle_location.h"
#include "start_fixture.h"

namespace hbr::test {
namespace {

// Adds to the start screen's package what a start reads from it: three protocol files and the
// channel configuration. It also counts loads of the game scene, which is how the tests know that
// a start has reached its end.
class Starts : public StartTest {
protected:
    void SetUp() override {
        // The base has to run first: it creates the package folder that Put writes into.
        StartTest::SetUp();
        for (const char* name : {"s2c", "c2s", "udp"})
            Put(std::string("spb/") + name + ".spb", std::string("packaged ") + name);
        Put("channel_cfg.json", R"({"channel": "tw_google", "store": "play"})");
    }
    void TearDown() override {
        kiln::ProcessStates::DropAll();
        StartTest::TearDown();
    }
    void Put(const std::string& path, const std::string& bytes) {
        const std::filesystem::path file = package / "assets" / path;
        // The parent folders are made on demand, so a nested path such as "spb/s2c.spb" needs no
        // preparation.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    /// Whether the game scene has been loaded since the test began (or since the last Forget).
    bool GameLoaded() const { return gameLoads > 0; }
    void Forget() { gameLoads = 0; }
    int gameLoads = 0;
    // Registered while the fixture is constructed, so it is in place before a test adds its start
    // component. It must stay declared after `gameLoads`, which the callback changes. The callback
    // receives only a handle, so the scene is looked up, and scenes of other names are not
    // counted.
    int loadKey = kiln::Scenes::OnSceneLoaded([this](int handle, kiln::LoadSceneMode) {
        if (const kiln::Scene* scene = kiln::Scenes::Find(handle); scene && scene->name == "StageMgr")
            ++gameLoads;
    });
    static std::string Patches(const std::string& name) {
        return res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, name);
    }
};

TEST_F(Starts, TheLocalStartReadsTheChannelCopiesMissingProtocolsOnceAndLoadsTheGame) {
    const std::filesystem::path persistent = data / "spb";
    std::filesystem::create_directories(persistent);
    // These bytes differ from the packaged ones, so the test can tell a kept file from one that
    // was copied over.
    std::ofstream(persistent / "udp.spb") << "kept from an earlier start";
    (new kiln::Sceno("CheckRes"))->AddComponent<CheckRes>();
    // The scene load is the last step of the start, so the files and the global state can be
    // checked once it has happened.
    ASSERT_TRUE(FramesUntil([this] { return GameLoaded(); }));
    EXPECT_EQ(HbrGlobal::GetChannelType(), "tw_google");
    EXPECT_EQ(HbrGlobal::State().channelCfg.at("store"), "play");
    EXPECT_EQ(kiln::io::ReadFile(persistent / "s2c.spb"), "packaged s2c");
    EXPECT_EQ(kiln::io::ReadFile(persistent / "c2s.spb"), "packaged c2s");
    EXPECT_EQ(kiln::io::ReadFile(persistent / "udp.spb"), "kept from an earlier start");
    EXPECT_FALSE(HbrGlobal::State().IsPackedScript);
    EXPECT_TRUE(kiln::Sceno::Find("EventSystem")) << "kept across the load";
}

// Runs the developer start against a loopback server that answers from the `files` map and records
// each path asked for. A test publishes its files first, then calls Start, and finally compares
// the folder on disk and the list of requests.
class DeveloperStart : public Starts {
protected:
    void SetUp() override {
        Starts::SetUp();
        // The captured group is the path below "/patches/", which is also the key into `files`.
        server.Routes().Get(R"(/patches/(.*))",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                // Recorded before the look-up, so a request that ends in 404 is
                                // listed too.
                                fetched.push_back(request.matches[1]);
                                const auto found = files.find(request.matches[1]);
                                if (found == files.end()) {
                                    response.status = 404;
                                    return;
                                }
                                response.set_content(found->second, "application/octet-stream");
                            });
        server.Start();
        HbrGlobal::State().Platform = "pc";
        HbrGlobal::SetDeveloperServer(server.Url(""));
    }
    /// Where the developer server "dev03" publishes its files, below "/patches/".
    std::string Folder() {
        // The configuration path depends on the global target server, so it is switched for this
        // one query. Whatever target was set before the call is lost, which is why a test that
        // checks the target must not call this in between.
        HbrGlobal::SetTargetServer("dev03");
        const std::string url = HbrGlobal::GetCfgPath("");
        HbrGlobal::SetTargetServer("");
        // Only the length of the prefix is used, so the configuration path has to begin with the
        // server's "/patches/" address. What remains is a key prefix for `files`.
        return url.substr(server.Url("/patches/").size());
    }
    /// Publishes a launch configuration with these scripts and protocol files on server "dev03".
    void Publish(const std::map<std::string, std::string>& scripts,
                 const std::map<std::string, std::string>& spbs, const std::string& override = {}) {
        // Writes the parallel lists that the launch configuration needs: entry n of the names
        // belongs to entry n of the hashes and sizes. The maps iterate in name order, so
        // "luascript.0.gnb" is listed before "luascript.1.gnb". A given override replaces the text
        // of cfg.json only; scripts and protocols passed along with it would still be served.
        const std::string folder = Folder();
        std::string names, hashes, sizes, spbNames, spbHashes;
        for (const auto& [name, bytes] : scripts) {
            files[folder + name] = bytes;
            // The first entry opens with a quote and later ones with a comma and a quote, so two
            // names give "a", "b". Names are not escaped, so they must not contain quotes or
            // backslashes.
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
            hashes += (hashes.empty() ? "\"" : ", \"") + LuaUtils::GetMD5(bytes) + "\"";
            // Each size is given as 1 whatever the length of the bytes; the start still accepts
            // the 13 bytes of "newer scripts", so here the md5 decides.
            sizes += sizes.empty() ? "1" : ", 1";
        }
        for (const auto& [name, bytes] : spbs) {
            // Protocol files lie in the "spb/" subfolder but are listed by their bare names.
            files[folder + "spb/" + name] = bytes;
            spbNames += (spbNames.empty() ? "\"" : ", \"") + name + "\"";
            spbHashes += (spbHashes.empty() ? "\"" : ", \"") + LuaUtils::GetMD5(bytes) + "\"";
        }
        files[folder + "cfg.json"] = override.empty() ? "{\"major_ver\": \"5\", \"script\": [" + names +
                                                            "], \"script_hash\": [" + hashes +
                                                            "], \"script_sz\": [" + sizes + "], \"spb\": [" +
                                                            spbNames + "], \"spb_hash\": [" + spbHashes + "]}"
                                                      : override;
    }
    void Start(int serverId) {
        // The start takes its server from this preference, so it has to be set before the
        // component is added.
        kiln::PlayerPrefs::SetInt(CheckRes3::LatestLoginServerKey, serverId);
        (new kiln::Sceno("CheckRes"))->AddComponent<CheckRes3>();
    }
    std::vector<std::string> Fetched() {
        // The server's handler appends to the list on a thread of its own, so the caller gets a
        // copy made under the same lock.
        std::lock_guard lock(mutex);
        return fetched;
    }

    LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> fetched;
};

TEST_F(DeveloperStart, AKnownServerBringsScriptsAndProtocolsUpToDateAndTheGameTakesThePackages) {
    Publish({{"luascript.0.gnb", "base scripts"}, {"luascript.1.gnb", "newer scripts"}},
            {{"s2c.spb", "new s2c"}});
    // A script from an earlier start needs the patches folder to exist before the start has had a
    // chance to make it.
    std::filesystem::create_directories(Patches(""));
    kiln::io::WriteFileAtomically(Patches("luascript.0.gnb"), "base scripts");  // Up to date: not fetched.
    Start(3003);
    ASSERT_TRUE(FramesUntil([this] { return GameLoaded(); }));
    EXPECT_EQ(kiln::io::ReadFile(Patches("luascript.1.gnb")), "newer scripts");
    EXPECT_EQ(kiln::io::ReadFile(Patches("spb/s2c.spb")), "new s2c");
    // Not published by the server, so the packaged copy fills the gap.
    EXPECT_EQ(kiln::io::ReadFile(Patches("spb/udp.spb")), "packaged udp");
    // The newer package comes first, although the configuration lists "luascript.0.gnb" first.
    EXPECT_EQ(HbrGlobal::State().scriptData,
              (std::vector<std::string>{Patches("luascript.1.gnb"), Patches("luascript.0.gnb")}));
    EXPECT_TRUE(HbrGlobal::State().IsPackedScript);
    EXPECT_TRUE(HbrGlobal::State().CheckForDataServer);
    const std::string folder = Folder();
    // Three requests in this order: the configuration, the one script whose md5 did not match a
    // local file, and the one published protocol.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{folder + "cfg.json", folder + "luascript.1.gnb",
                                                   folder + "spb/s2c.spb"}));
}

TEST_F(DeveloperStart, AScriptOfAnotherMd5IsNotKeptAndTheStartStops) {
    Publish({{"luascript.1.gnb", "newer scripts"}}, {});
    // Replaced after Publish has computed the md5, so the configuration still lists the md5 of
    // "newer scripts" while the server sends other bytes.
    files[Folder() + "luascript.1.gnb"] = "scripts changed on the way";
    Start(3003);
    // The game scene never loads here, so the wait ends once the configuration and the script have
    // been asked for and no request is open.
    ASSERT_TRUE(FramesUntil([&] { return Fetched().size() >= 2 && kiln::net::RequestsInFlight() == 0; }));
    // Extra frames give a start that wrongly went on the time to load the game.
    Frames(10);
    EXPECT_FALSE(GameLoaded());
    EXPECT_FALSE(std::filesystem::exists(Patches("luascript.1.gnb")));
    EXPECT_FALSE(HbrGlobal::State().IsPackedScript);
    EXPECT_NE(log.Text().find("ERROR:md5 " + LuaUtils::GetMD5("scripts changed on the way")),
              std::string::npos);
}

TEST_F(DeveloperStart, AConfigurationThatCannotBeHadOrTrustedStartsLocallyAfterTheBox) {
    // The first case ends in a 404. The other two are delivered, but LaunchCfg refuses them: one
    // name climbs out of its folder, and one list has two names for one hash.
    const std::string cases[] = {
        "",  // None published: the request fails.
        R"({"script": ["../../escape.gnb"], "script_hash": ["00"], "script_sz": [1]})",
        R"({"script": ["a.gnb", "b.gnb"], "script_hash": ["00"], "script_sz": [1, 1]})",
    };
    for (const std::string& cfg : cases) {
        SCOPED_TRACE(cfg);
        // Otherwise the configuration of the case before would still be served.
        files.clear();
        if (!cfg.empty()) Publish({}, {}, cfg);
        HbrGlobal::SetTargetServer("");
        Start(3003);
        kiln::Sceno* box = nullptr;
        ASSERT_TRUE(FramesUntil([&] { return (box = kiln::Sceno::Find("MsgBox (Clone)")) != nullptr; }));
        // The message says that the configuration could not be fetched, perhaps because the server
        // is restarting, and that the game will start with the local one. The button says "OK".
        EXPECT_EQ(TextAt(*box, "Panel/Text")->text(),
                  "获取配置失败，可能服务器正在重启(?)\n将以本地配置进入游戏");
        EXPECT_EQ(TextAt(*box, "Panel/Confirm/Text")->text(), "好");
        Frames(10);
        EXPECT_FALSE(GameLoaded()) << "nothing happens until the button is pressed";
        Tap(ScreenCentre(*At(*box, "Panel/Confirm")));
        ASSERT_TRUE(FramesUntil([this] { return GameLoaded(); }));
        EXPECT_EQ(HbrGlobal::GetTargetServer(), "local");
        EXPECT_FALSE(std::filesystem::exists(data / "escape.gnb"));
        // Without this the next case would see the load of this one and its checks would be wrong
        // at once.
        Forget();
    }
}

TEST_F(DeveloperStart, AnUnknownServerIdStartsLocallyWithoutAsking) {
    // No known server has this id, so the start makes no request and shows no box that would need
    // a tap; the packaged protocols still reach the patches folder.
    Start(42);
    ASSERT_TRUE(FramesUntil([this] { return GameLoaded(); }));
    EXPECT_TRUE(Fetched().empty());
    EXPECT_EQ(kiln::io::ReadFile(Patches("spb/c2s.spb")), "packaged c2s");
    EXPECT_FALSE(HbrGlobal::State().IsPackedScript);
}

}  // namespace
}  // namespace hbr::test

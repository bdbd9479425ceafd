// The restart of the game scene, as the scripts ask for it.

#include <filesystem>
#include <fstream>

#include "bindings/res/registrations.h"
#include "host/res_restart.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "res/register_types.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "script_host_fixture.h"
#include "services/events/event_center.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

class Restart : public ScriptHost {
protected:
    void SetUp() override {
        ScriptHost::SetUp();
        kiln::RegisterAssetTypes();
        RegisterResTypes();
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        ScriptServerSettings::Get().registrations.kiln = {&bindings::Lua_hbr_res_ResMgr::reg};
        Put("scenes/GameOver.scene", R"({ "objects": [] })");
        Put("scenes/StageMgr.scene",
            R"({ "objects": [ { "name": "StageMgr", "components": [ { "type": "StageMgr", "startScript": "main" } ] } ] })");
        kiln::io::SetPackage(package.Path());
        kiln::Scenes::SetReader([](std::string_view name) {
            return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
        });
    }
    void Put(const std::string& path, const std::string& text) {
        const auto file = package.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    /// The id of the stage manager now serving, or 0.
    static std::int32_t StageId() {
        StageMgr* stage = StageMgr::Inst();
        return stage ? stage->GetInstanceID() : 0;
    }
    static std::size_t Threads() {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                      std::filesystem::directory_iterator()));
    }
    TempFolder package;
};

/// Plays a few frames, with a load job under way, then restarts.
const char* restartingMain = R"(
local R = hbr.res.ResMgr
local frames = 0
function hbr_lua_init() R.PreloadAssetsAsync(1, {'missing'}, 0, false) end
function hbr_lua_update()
    frames = frames + 1
    if frames == 2 then R.RestartGame(false) end
end
function hbr_lua_late_update() end
function hbr_lua_notify() end
function hbr_lua_on_error() end
function hbr_lua_on_hostside_error() end
)";

TEST_F(Restart, TwentyRestartsLeaveTheLiveObjectsAndThreadsWhereTheyWere) {
    DeveloperScripts({{"main.lua", restartingMain}});
    kiln::Scenes::LoadScene("StageMgr");
    std::vector<std::size_t> objects, threads;
    std::int32_t serving = 0;
    for (int frame = 0; frame < 3000 && objects.size() < 22; ++frame) {
        Frames(1);
        if (StageId() == 0 || StageId() == serving) continue;
        serving = StageId();
        objects.push_back(kiln::ObjectStore::Count());
        threads.push_back(Threads());
        EXPECT_TRUE(ResMgr::Get().Inited);
    }
    ASSERT_EQ(objects.size(), 22u) << "every restart brings a new stage manager";
    // The first start makes what lives for the process (the job runner, the recycle bin).
    EXPECT_EQ(objects.back(), objects[1]);
    EXPECT_EQ(threads.back(), threads[1]);
}

TEST_F(Restart, TheRestartWaitsFrameByFrameForTheLoadsAndThenClearsEverything) {
    ResMgr::Init();
    ResMgr::RefResName("kept");
    // A load job that runs for a few frames.
    struct Held {
        static kiln::Routine Run(std::shared_ptr<int> frames) {
            while ((*frames)-- > 0) co_yield nullptr;
        }
    };
    ResLoader::StartAsyncLoad(Held::Run(std::make_shared<int>(4)), "a long load");
    ResMgr::RestartGame(false);
    Frames(2);
    EXPECT_TRUE(ResMgr::IsResInUse("kept")) << "a load still runs";
    EXPECT_TRUE(ResMgr::Get().Inited);
    for (int i = 0; i < 10 && ResMgr::Get().Inited; ++i) Frames(1);
    EXPECT_FALSE(ResMgr::Get().Inited);
    EXPECT_FALSE(ResMgr::IsResInUse("kept"));
    EXPECT_FALSE(ResMgr::IsTampletExist("anything")) << "the empty loader answers";
}

}  // namespace
}  // namespace hbr::test

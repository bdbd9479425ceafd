#pragma once
// A clean engine with the drawing, animation, physics and scene types, frames of a fixed 0.1 s, and empty
// event queues.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core_fixture.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "scene/register_types.h"
#include "services/events/event_center.h"
#include "temp_folder.h"

namespace hbr::test {

class SceneTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterAnimationTypes();
        RegisterSceneTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
        EventCenter::Clear();
        EventCenter::State().EventDirty = 0;
    }

    /// ResMgr over the resources folder of a package of the test's own, holding these files (by path
    /// below the folder).
    void UseResources(const std::map<std::string, std::string>& files) {
        for (const auto& [path, bytes] : files) {
            const auto file = package.Path() / "assets/resources" / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << bytes;
        }
        kiln::io::SetPackage(package.Path());
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::RegisterAudioTypes();
        kiln::RegisterAssetTypes();
        RegisterResTypes();
        res::ResMgr::Init();
    }

    static kiln::Ref<kiln::AnimationClip> Clip(const std::string& json) {
        return kiln::AnimationClip::FromJson(json, "test.anim.json");
    }
    static EventCenterState& Events() { return EventCenter::State(); }

    TempFolder package;
};

}  // namespace hbr::test

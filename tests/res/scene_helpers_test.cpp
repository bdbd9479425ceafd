// The components of the scene data that hand ResMgr its camera, placeholder sprite and templates.

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"
#include "res/res_mgr.h"
#include "res/scene/res_helper.h"
#include "res_fixture.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

// Builds a small scene from text, starts ResMgr on it and lets one frame pass, then reads back
// what the scene's components handed over: the UI camera, templates that are copied by name, and
// the list of immortal objects. The scene is built before ResMgr::Init, and the checks follow the
// frame.
TEST_F(ResTest, TheSceneHandsOverItsUiCameraAndTemplatesAndTheHelpersGo) {
    kiln::Scenes::BuildFromText(R"({ "objects": [
        { "name": "UI Camera", "components": [ { "type": "Camera" } ] },
        { "name": "Templates", "components": [ { "type": "ResHelper",
              "UICamera": { "ref": "UI Camera", "component": "Camera" } } ],
          "children": [ { "name": "Hero" }, { "name": "DamageText" } ] },
        { "name": "Sound", "components": [ { "type": "DontDestroyOnLoad" } ] },
        { "name": "Kept", "components": [ { "type": "DontDestroyOnLoad", "ignoreRestart": true } ] } ] })",
                                "test.scene");
    ResMgr::Init();
    Frames(1);
    kiln::Sceno* camera = kiln::Sceno::Find("UI Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(ResMgr::GetUICam().Raw(), camera->GetComponent<kiln::Camera>());
    EXPECT_EQ(camera->sceneHandle(), kiln::Scenes::KeptSceneHandle());

    kiln::Ref<kiln::Sceno> hero = ResMgr::GetSceno("hero", false);
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->activeInHierarchy()) << "a copy of a template of the inactive holder";
    // Template names are matched without regard to case: "hero" finds the child "Hero", and
    // "DAMAGETEXT" finds "DamageText".
    EXPECT_TRUE(ResMgr::GetSceno("DAMAGETEXT", false));
    // The holder sleeps, kept across loads, without its helper.
    std::vector<kiln::Ref<kiln::Sceno>> immortal = ResMgr::Get().immortalObjects;
    // "Kept" is missing from the list because it sets ignoreRestart, although the checks below
    // find it in the kept scene like the others.
    ASSERT_EQ(immortal.size(), 3u);
    EXPECT_EQ(immortal[0]->Name(), "Sound");
    EXPECT_EQ(immortal[1].Raw(), camera);
    EXPECT_EQ(immortal[2]->Name(), "Templates");
    EXPECT_FALSE(immortal[2]->activeSelf());
    EXPECT_EQ(immortal[2]->GetComponent<res::ResHelper>(), nullptr);
    kiln::Sceno* kept = immortal[0]->transform().root().Owner();
    EXPECT_EQ(kept->sceneHandle(), kiln::Scenes::KeptSceneHandle());
    EXPECT_EQ(kiln::Sceno::Find("Kept")->sceneHandle(), kiln::Scenes::KeptSceneHandle());
    // The component leaves its object once it has done its work.
    EXPECT_EQ(kiln::Sceno::Find("Kept")->GetComponents<res::DontDestroyOnLoad>().size(), 0u);
}

}  // namespace
}  // namespace hbr::test

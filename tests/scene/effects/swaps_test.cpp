// The material swaps of the material effects and who destroys what: replacement slots, effect-material
// lists, block values before and after Init, and characters made and destroyed over and over.

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "kiln/core/object.h"
#include "scene/effects/flash_effects.h"

namespace test {
namespace {

using hbr::R5MaterialEffectMgr;

// Counts the materials the object store still finds. A copy that nobody destroyed raises this
// number even when no renderer or variable refers to it any more, which a check of single
// references would miss.
std::size_t LiveMaterials() {
    return kiln::ObjectStore::FindAll(kiln::Types::Of<kiln::Material>()).size();
}

// Gives each test three renderers, each with a white material of its own but all with the same
// skin texture. They are bound but not yet initialised: the tests call Init themselves, because
// they need different arguments and one of them writes block values first.
class SwapsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Put("resources/materials/stone.mat",
            R"({ "shader": "Kiln/Unlit", "properties": { "_Color": [0.5, 0.5, 0.5, 1] } })");
        Put("resources/materials/ice.mat",
            R"({ "shader": "Kiln/Unlit", "properties": { "_Color": [0.6, 0.8, 1, 1] } })");
        Preload({"materials/stone", "materials/ice", "materials/role_xray"});
        PreloadShaders();
        Put("textures/skin.png", kiln::New<kiln::Texture2D>(2, 2)->EncodeToPNG());
        skin = kiln::RenderAssets::Load<kiln::Texture2D>("textures/skin.png");
        manager = Character();
        for (const char* name : {"Body", "Head", "Weapon"}) {
            kiln::Ref<kiln::Material> paint = Paint({1, 1, 1, 1});
            // The skin is what later shows that an effect material took over the main texture of
            // the renderer it was put on.
            paint->SetMainTexture(skin.Get());
            parts.push_back(Part(manager->sceno(), name, {paint}));
        }
        // Binding comes after the loop, when all three parts hang on the character and can be
        // found.
        manager->BindRender();
    }

    kiln::Ref<kiln::Texture2D> skin;
    R5MaterialEffectMgr* manager = nullptr;
    std::vector<kiln::MeshRenderer*> parts;
};

TEST_F(SwapsTest, ReInitDestroysOnlyTheReplacementsOfEveryRenderer) {
    manager->Init(false, "", "");
    // These references notice destruction: one tests false once its material is destroyed, even
    // though it was taken while the material was alive. Both lists are therefore filled before
    // ReInit.
    std::vector<kiln::Ref<kiln::Material>> born, replaced;
    for (kiln::MeshRenderer* part : parts) born.push_back(part->sharedMaterial());
    manager->SetAllMaterial("materials/stone");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        replaced.push_back(parts[i]->sharedMaterial());
        EXPECT_NE(replaced[i], born[i]);
        EXPECT_EQ(replaced[i]->shader()->name(), "Kiln/Unlit");
    }
    EXPECT_NE(replaced[0], replaced[1]);  // a copy each
    manager->ReInit();
    // Destruction may be put off to the end of the frame, so one frame passes before the
    // references are tested.
    Frames(1);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i]->sharedMaterial(), born[i].Raw());
        // The born materials came from outside the manager. ReInit has to put them back and leave
        // them alive, and destroy just the copies it made itself.
        EXPECT_TRUE(born[i]);
        EXPECT_FALSE(replaced[i]) << i;
    }
}

TEST_F(SwapsTest, ClearTmpResDestroysTheReplacementOfEveryRenderer) {
    manager->Init(false, "", "");
    manager->SetAllMaterial("materials/stone");
    std::vector<kiln::Ref<kiln::Material>> replaced;
    // Taken before Head is swapped a second time. The stone copy in replaced[1] is thus the one
    // that ice pushes out, while replaced[0] and replaced[2] are still in use when ClearTmpRes
    // runs; all three must be gone.
    for (kiln::MeshRenderer* part : parts) replaced.push_back(part->sharedMaterial());
    // Replacing a replacement leaves no copy behind either.
    manager->SetMaterial("Head", "materials/ice");
    manager->ClearTmpRes();
    Frames(1);
    for (const auto& material : replaced) EXPECT_FALSE(material);
    // Head pointed at the ice copy, which is destroyed too, so its slot reads as empty. Unlike
    // ReInit, ClearTmpRes does not bring the material from before the swap back.
    EXPECT_FALSE(parts[1]->sharedMaterial());
}

TEST_F(SwapsTest, SetMaterialOnThePlayerKeepsTheXRaySlotInFront) {
    parts[0]->SetSharedMaterials({Paint({1, 1, 1, 1})});
    manager->Init(true, "_Me", "materials/role_xray");
    // Read after Init, which for a player has put the x-ray material at index 0 and moved the
    // body's own material to index 1. One material has become two, and SetMaterial must write to
    // index 1 and keep the size.
    const kiln::Ref<kiln::Material> slot = parts[0]->sharedMaterials()[0];
    manager->SetMaterial("Body", "materials/stone");
    ASSERT_EQ(parts[0]->sharedMaterials().size(), 2u);
    EXPECT_EQ(parts[0]->sharedMaterials()[0], slot);
    EXPECT_EQ(parts[0]->sharedMaterials()[1]->shader()->name(), "Kiln/Unlit");
}

TEST_F(SwapsTest, UnknownNamesAndMissingMaterialsAreWarnedAndChangeNothing) {
    manager->Init(false, "", "");
    const kiln::Ref<kiln::Material> before = parts[0]->sharedMaterial();
    manager->SetMaterial("Tail", "materials/stone");
    manager->SetMaterial("Body", "materials/none");
    manager->SetAllMaterial("materials/none");
    manager->SetMatEffect("materials/gone");
    // One of the two materials exists, yet the list is not applied in part: a single missing entry
    // leaves Body as it was.
    manager->SetMatEffectWithSlot("key", "Body", {"materials/stone", "materials/lost"});
    manager->SetMatEffectWithSlot("key", "Tail", {"materials/stone"});  // silent
    EXPECT_EQ(parts[0]->sharedMaterial(), before.Raw());
    EXPECT_FALSE(manager->IsInMaterialEffect());
    // Tail is named twice above but warned about once, because SetMatEffectWithSlot passes over an
    // unknown renderer without a word.
    EXPECT_EQ(log.Count("HAHAHhHhHhH注意了！！！！Error path -----------------Tail"), 1);
    // One warning comes from SetMaterial and one from SetAllMaterial. The latter warns once for
    // the call, not once for each of the three renderers.
    EXPECT_EQ(log.Count("HAHAHhHhHhH注意了！！！！Error materialPath -----------------materials/none"), 2);
    EXPECT_EQ(log.Count("materials/gone Effect error !!!!"), 1);
    EXPECT_EQ(log.Count("HAHAHhHhHhH注意了！！！！Error materialPath -----------------materials/lost"), 1);
}

TEST_F(SwapsTest, EffectMaterialListsAreMadeOnceAndCarryTheMainTexture) {
    manager->Init(false, "", "");
    manager->SetMatEffect("materials/ice");
    EXPECT_TRUE(manager->IsInMaterialEffect());
    const kiln::Ref<kiln::Material> ice = parts[2]->sharedMaterial();
    EXPECT_EQ(ice->shader()->name(), "Kiln/Unlit");
    // The ice file names no texture, so the skin can only have come from the material that the
    // renderer had before.
    EXPECT_EQ(ice->mainTexture(), skin.Get());
    manager->Reset();
    EXPECT_FALSE(manager->IsInMaterialEffect());
    manager->SetMatEffect("materials/ice");
    // The same object returns after Reset: leaving an effect keeps its material list for the next
    // use. Only ClearTmpRes, further down, destroys it.
    EXPECT_EQ(parts[2]->sharedMaterial(), ice.Raw());
    // One renderer, several materials under a key of the caller's.
    manager->SetMatEffectWithSlot("stoned", "Head", {"materials/stone", "materials/ice"});
    ASSERT_EQ(parts[1]->sharedMaterials().size(), 2u);
    EXPECT_EQ(parts[1]->sharedMaterials()[1]->mainTexture(), skin.Get());
    manager->ClearTmpRes();
    Frames(1);
    EXPECT_FALSE(ice);
}

TEST_F(SwapsTest, SetColorReachesEveryRendererAndOutlivesReset) {
    // Written before Init on purpose, since the value has to survive it. The number packs red,
    // green, blue and alpha from the highest byte down: 0xff000080 is red 255, green 0, blue 0 and
    // alpha 0x80 = 128, so alpha reads 128 / 255, about 0.502.
    manager->SetColor("_RimColor", 0xff000080u);
    for (kiln::MeshRenderer* part : parts) {
        const kiln::Color color = part->PropertyBlock().GetColor("_RimColor");
        EXPECT_NEAR(color.r, 1, 1e-6);
        EXPECT_NEAR(color.a, 128 / 255.0f, 1e-6);
    }
    manager->Init(false, "", "");
    manager->SetFloat("_Soft", 0.25f);
    // This one ends up in the material's own colour, not in the property block, and is checked
    // there below: 0x00ff00ff gives green 1.
    manager->SetColorParam("_Color", 0x00ff00ffu);
    auto* hit = manager->sceno().AddComponent<hbr::R5HitEffect>();
    hit->Init("_Falloff_range", -2, 0.1f, 0.1f, 0.1f);
    hit->ShowHit();
    Frames(1);
    // The flash writes to the same renderers, so its Reset may take back its own values but must
    // leave _Soft, _RimColor and the material colour alone.
    hit->Reset();
    for (kiln::MeshRenderer* part : parts) {
        EXPECT_EQ(part->PropertyBlock().GetFloat("_Soft"), 0.25f);
        EXPECT_NEAR(part->PropertyBlock().GetColor("_RimColor").r, 1, 1e-6);
        EXPECT_EQ(part->sharedMaterial()->color().g, 1);
    }
}

TEST_F(EffectsTest, CharactersMadeAndDestroyedLeaveNoMaterialsBehind) {
    Put("resources/materials/stone.mat", R"({ "shader": "Kiln/Unlit" })");
    Preload({"materials/stone", "materials/role_xray"});
    PreloadShaders();
    // Made once outside the rounds and held here, so it counts the same before and after them, and
    // no round may destroy it.
    const kiln::Ref<kiln::Material> shared = Paint({1, 1, 1, 1});
    const auto makeAndDestroy = [&] {
        R5MaterialEffectMgr* manager = Character();
        Part(manager->sceno(), "Body", {shared});
        Part(manager->sceno(), "Head", {shared});
        Part(manager->sceno(), "Cape", {shared});
        manager->BindRender();
        manager->Init(true, "_Me", "materials/role_xray");
        manager->SetMaterial("Cape", "materials/stone");
        // The second identical swap makes the first copy a leftover that has to be destroyed at
        // once or with the character.
        manager->SetMaterial("Cape", "materials/stone");
        manager->SetMatEffect("materials/stone");
        manager->Reset();
        manager->RestoreXRayEffect();
        manager->Init(true, "_Me", "materials/role_xray");
        // The character is destroyed straight after Death begins, so whatever the death effect
        // made has to go with it.
        manager->Death("JW/Role/Role_Death");
        kiln::Destroy(&manager->sceno());
        Frames(1);
    };
    makeAndDestroy();  // the package's materials are loaded once and kept
    // The baseline is taken after one full round. If a round left a single material behind, the
    // twenty that follow would end at alive + 20.
    const std::size_t alive = LiveMaterials();
    for (int i = 0; i < 20; ++i) makeAndDestroy();
    EXPECT_EQ(LiveMaterials(), alive);
}

}  // namespace
}  // namespace test

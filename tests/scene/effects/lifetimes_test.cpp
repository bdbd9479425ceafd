// What characters and effects leave behind: a thousand of each made, shown with every look and ended the
// way the scripts end them, over a drawing device, must leave as many materials and meshes alive as
// there were before.

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "kiln/core/object.h"
#include "kiln/render/particles.h"
#include "scene/effects/effect_proxy.h"
#include "scene/effects/flash_effects.h"

namespace test {
namespace {

using hbr::EffectProxy;
using hbr::R5MaterialEffectMgr;

template <class T>
std::size_t Alive() {
    return kiln::ObjectStore::FindAll(kiln::Types::Of<T>()).size();
}

TEST_F(EffectsTest, AThousandCharactersAndEffectsLeaveAsManyMaterialsAndMeshesAsBefore) {
    Put("resources/materials/stone.mat", R"({ "shader": "Kiln/Unlit" })");
    Preload({"materials/stone", "materials/role_xray"});
    PreloadShaders();
    const kiln::Ref<kiln::Material> skin = Paint({0.8f, 0.5f, 0.3f, 1});

    // A player's character through its looks, flashed by a hit, faded out and destroyed.
    const auto character = [&](int i) {
        R5MaterialEffectMgr* manager = Character({static_cast<float>(i % 5) - 2, 0, 0});
        Part(manager->sceno(), "Body", {skin});
        Part(manager->sceno(), "Head", {skin}, {0, 1, 0}, {1, 1, 1}, kiln::PrimitiveType::Sphere);
        Part(manager->sceno(), "Weapon", {skin});
        manager->BindRender();
        manager->Init(true, "_Me", "materials/role_xray");
        auto* hit = manager->sceno().AddComponent<hbr::R5HitEffect>();
        hit->Init("_Falloff_range", -2, 0.1f, 0.1f, 0.1f);
        hit->ShowHit();
        manager->SetAllMaterial("materials/stone");
        manager->SetMatEffect("materials/stone");
        manager->RestoreXRayEffect();
        manager->ReInit();
        manager->ApplyXRayEffect();
        manager->FadeOut(0.5f, "JW/Role/Role_FadeOut");
        return manager;
    };
    // An effect with a burst of particles and a timed part, placed through a pooled placeholder.
    const auto effect = [&] {
        kiln::Sceno* placeholder = EffectProxy::Create(false, 1);
        auto* fx = new kiln::Sceno("fx");
        auto* system = fx->AddComponent<kiln::ParticleSystem>();
        system->main().loop = false;
        system->main().duration = 0.1f;
        system->main().startLifetime = 0.2f;
        system->emission().rateOverTime = 0;
        system->Emit(8);
        auto* part = new kiln::Sceno("trail");
        part->transform().SetParent(&fx->transform(), false);
        part->AddComponent<hbr::NoPSEffectControl>()->lifeTime = 0.1f;
        placeholder->GetComponent<EffectProxy>()->SetFXObj(*fx);
        return std::pair{placeholder, fx};
    };

    const auto round = [&](int i) {
        std::vector<R5MaterialEffectMgr*> characters;
        std::vector<std::pair<kiln::Sceno*, kiln::Sceno*>> effects;
        for (int j = 0; j < 10; ++j) {
            characters.push_back(character(i * 10 + j));
            effects.push_back(effect());
        }
        Frames(2);  // drawn with their looks; the particles fly
        for (R5MaterialEffectMgr* manager : characters) kiln::Destroy(&manager->sceno());
        for (auto [placeholder, fx] : effects) {
            placeholder->GetComponent<EffectProxy>()->Free();
            kiln::Destroy(fx);
        }
        Frames(1);
    };

    round(0);  // the package's materials and the device's own meshes are made once and kept
    const std::size_t materials = Alive<kiln::Material>();
    const std::size_t meshes = Alive<kiln::Mesh>();
    for (int i = 1; i <= 100; ++i) round(i);
    EXPECT_EQ(Alive<kiln::Material>(), materials);
    EXPECT_EQ(Alive<kiln::Mesh>(), meshes);
    EXPECT_LE(EffectProxy::PoolCount(), EffectProxy::poolLimit);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace test

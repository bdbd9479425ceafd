// Effect lifetimes: placeholders from the pool, ends by time and by liveness as the scripts see them in
// the particle-end list, and the small components of effect templates.

#include "scene/effects/effect_proxy.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "scene/effects/art_effects.h"
#include "scene/register_types.h"
#include "services/events/event_center.h"

namespace test {
namespace {

using hbr::EffectProxy;
using hbr::NoPSEffectControl;
using hbr::R5EffectControl;

class EffectProxyTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::RegisterResTypes();
        hbr::RegisterSceneTypes();
        kiln::Time::SetFixedFrameTime(0.125f);
        hbr::res::ResMgr::Init();  // its recycle bin parks the pooled placeholders
    }
    static EffectProxy* ProxyOf(kiln::Sceno* placeholder) { return placeholder->GetComponent<EffectProxy>(); }
    static const std::vector<kiln::Ref<kiln::Sceno>>& Ended() {
        return hbr::EventCenter::State().psEndEvents;
    }
    static bool HasEnded(const kiln::Sceno* object) {
        return std::any_of(Ended().begin(), Ended().end(),
                           [&](const auto& entry) { return entry == object; });
    }
    /// An effect object with a timed part of `lifeTime` seconds, or with nothing to watch.
    static kiln::Sceno* Effect(float lifeTime = -1) {
        auto* fx = new kiln::Sceno("fx");
        if (lifeTime >= 0) fx->AddComponent<NoPSEffectControl>()->lifeTime = lifeTime;
        return fx;
    }
    /// A particle system that emits `count` particles living `lifetime` seconds, once.
    static kiln::ParticleSystem* Burst(kiln::Sceno& object, float lifetime) {
        auto* system = object.AddComponent<kiln::ParticleSystem>();
        system->main().loop = false;
        system->main().duration = 0.1f;
        system->main().startLifetime = lifetime;
        system->emission().rateOverTime = 0;
        system->Emit(3);
        return system;
    }
};

TEST_F(EffectProxyTest, IdsCountFromTwoAndThePoolGivesTheLatestLiveOneBack) {
    kiln::Sceno* first = EffectProxy::Create(false, -1);
    kiln::Sceno* second = EffectProxy::Create(false, -1);
    kiln::Sceno* third = EffectProxy::Create(false, -1);
    const kiln::Ref<kiln::Sceno> firstRef(first);
    EXPECT_EQ(ProxyOf(first)->GetUId(), 2);
    EXPECT_EQ(ProxyOf(second)->GetUId(), 3);
    EXPECT_EQ(first->Name(), "EffectProxy");
    EXPECT_EQ(first->sceneHandle(), kiln::Scenes::KeptSceneHandle());
    ProxyOf(first)->Unload();
    ProxyOf(second)->Unload();
    ProxyOf(third)->Unload();
    ProxyOf(second)->Unload();  // already free: nothing
    EXPECT_EQ(EffectProxy::PoolCount(), 3u);
    EXPECT_FALSE(ProxyOf(first)->IsActive());
    EXPECT_EQ(ProxyOf(first)->GetUId(), -1);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->Name(), "PooledEffectProxy");
    EXPECT_EQ(first->transform().parent()->sceno().Name(), "_RecycleBin");
    // The last one pooled was destroyed from outside: the one before it comes back.
    kiln::Destroy(third);
    Frames(1);
    kiln::Sceno* again = EffectProxy::Create(true, 3);
    EXPECT_EQ(again, second);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_TRUE(ProxyOf(again)->IsActive());
    EXPECT_EQ(ProxyOf(again)->GetUId(), 5);
    EXPECT_EQ(EffectProxy::PoolCount(), 1u);
    EffectProxy::Clear();
    Frames(1);
    EXPECT_EQ(EffectProxy::PoolCount(), 0u);
    EXPECT_FALSE(firstRef);
}

TEST_F(EffectProxyTest, ThePoolKeepsTwentyFive) {
    std::vector<kiln::Ref<kiln::Sceno>> made;
    for (int i = 0; i < 26; ++i) made.emplace_back(EffectProxy::Create(false, -1));
    for (int i = 0; i < 24; ++i) ProxyOf(made[i].Get())->Unload();
    ProxyOf(made[24].Get())->Unload();  // the 25th is pooled
    EXPECT_FALSE(made[24]->IsDestroying());
    ProxyOf(made[25].Get())->Unload();  // the 26th is not
    EXPECT_TRUE(made[25]->IsDestroying());
    EXPECT_EQ(EffectProxy::PoolCount(), 25u);
}

TEST_F(EffectProxyTest, APlaceholderEndsByItsLifetimeUnlessManualOrUntimed) {
    auto* parent = new kiln::Sceno("hand");
    kiln::Sceno* timed = EffectProxy::Create(false, 0.3f);
    timed->transform().SetParent(&parent->transform());
    kiln::Sceno* untimed = EffectProxy::Create(false, -1);
    kiln::Sceno* manual = EffectProxy::Create(true, 0.3f);
    kiln::Sceno* fx = Effect(10);
    ProxyOf(manual)->SetFXObj(*fx);
    Frames(2);
    EXPECT_FALSE(HasEnded(timed));
    Frames(1);  // 0.375 s
    EXPECT_TRUE(HasEnded(timed));
    EXPECT_TRUE(ProxyOf(timed)->isEnd);
    EXPECT_EQ(timed->transform().parent(), nullptr);
    ProxyOf(timed)->OnEnd();  // once only
    EXPECT_EQ(std::count(Ended().begin(), Ended().end(), timed), 1);
    Frames(8);
    EXPECT_FALSE(HasEnded(untimed));
    EXPECT_FALSE(HasEnded(manual));
    // The manual placeholder's new control never ticks, even with a lifetime.
    EXPECT_FALSE(fx->GetComponent<R5EffectControl>()->enabled());
    EXPECT_FALSE(HasEnded(fx));
}

TEST_F(EffectProxyTest, TheEffectTakesThePlaceholdersPlaceAndItsEndEndsThePlaceholder) {
    auto* parent = new kiln::Sceno("hand");
    kiln::Sceno* placeholder = EffectProxy::Create(false, -1);
    placeholder->transform().SetParent(&parent->transform());
    placeholder->transform().SetLocalPosition({1, 2, 3});
    placeholder->transform().SetLocalScale({2, 2, 2});
    kiln::Sceno* fx = Effect(0.3f);
    fx->SetActive(false);
    ProxyOf(placeholder)->SetFXObj(*fx);
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->transform().parent(), &parent->transform());
    EXPECT_EQ(fx->transform().localPosition(), kiln::Vector3(1, 2, 3));
    EXPECT_EQ(fx->transform().localScale(), kiln::Vector3(2, 2, 2));
    auto* control = fx->GetComponent<R5EffectControl>();
    EXPECT_EQ(ProxyOf(placeholder)->cc, control);
    EXPECT_EQ(control->daye, ProxyOf(placeholder));
    Frames(4);
    // The placeholder reports; the effect object stays where it is.
    EXPECT_TRUE(HasEnded(placeholder));
    EXPECT_FALSE(HasEnded(fx));
    EXPECT_EQ(fx->transform().parent(), &parent->transform());
    // Given back after its end, the placeholder's notice gives way to the effect object.
    ProxyOf(placeholder)->Free();
    EXPECT_FALSE(HasEnded(placeholder));
    EXPECT_TRUE(HasEnded(fx));
    EXPECT_EQ(fx->transform().parent(), nullptr);
}

TEST_F(EffectProxyTest, AnEffectThatOutlivesItsPlaceholdersUseDoesNotEndTheNextUse) {
    kiln::Sceno* placeholder = EffectProxy::Create(false, -1);
    kiln::Sceno* slow = Effect(0.5f);
    ProxyOf(placeholder)->SetFXObj(*slow);
    ProxyOf(placeholder)->Unload();
    EXPECT_EQ(EffectProxy::Create(false, -1), placeholder);
    Frames(6);
    // The effect ended on its own and says so itself.
    EXPECT_TRUE(HasEnded(slow));
    EXPECT_FALSE(ProxyOf(placeholder)->isEnd);
    EXPECT_FALSE(HasEnded(placeholder));
    // Handed back by Free, an effect counts as ended: it is not reported twice.
    kiln::Sceno* fx = Effect(0.25f);
    ProxyOf(placeholder)->SetFXObj(*fx);
    ProxyOf(placeholder)->Free();
    kiln::Sceno* next = EffectProxy::Create(false, -1);
    Frames(4);
    EXPECT_EQ(std::count(Ended().begin(), Ended().end(), fx), 1);
    EXPECT_FALSE(ProxyOf(next)->isEnd);
    // Reused for a use of its own, the control ticks again, all its parts alive.
    ProxyOf(next)->SetFXObj(*fx);
    EXPECT_FALSE(fx->GetComponent<R5EffectControl>()->isEnd);
    Frames(4);
    EXPECT_TRUE(HasEnded(next));
}

TEST_F(EffectProxyTest, AReusedControlTicksAsItsNewUseAsks) {
    kiln::Sceno* fx = Effect(0.25f);
    kiln::Sceno* manual = EffectProxy::Create(true, -1);
    ProxyOf(manual)->SetFXObj(*fx);
    Frames(4);
    EXPECT_FALSE(ProxyOf(manual)->isEnd);
    ProxyOf(manual)->Unload();
    kiln::Sceno* timed = EffectProxy::Create(false, -1);
    ProxyOf(timed)->SetFXObj(*fx);
    Frames(4);
    EXPECT_TRUE(HasEnded(timed));
}

TEST_F(EffectProxyTest, WhatAControlWatches) {
    // Its own system: the children are not looked at (their systems count through its own liveness).
    auto* own = new kiln::Sceno("own");
    Burst(*own, 0.2f);
    auto* ownChild = new kiln::Sceno("child");
    ownChild->transform().SetParent(&own->transform());
    ownChild->AddComponent<NoPSEffectControl>()->lifeTime = 5;
    // Its own timed part and no system: the children neither.
    kiln::Sceno* timed = Effect(0.2f);
    auto* timedChild = new kiln::Sceno("child");
    timedChild->transform().SetParent(&timed->transform());
    Burst(*timedChild, 5);
    // Neither: the direct children, never theirs.
    auto* parent = new kiln::Sceno("parent");
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<NoPSEffectControl>()->lifeTime = 0.2f;
    auto* grandchild = new kiln::Sceno("grandchild");
    grandchild->transform().SetParent(&child->transform());
    Burst(*grandchild, 5);
    // Nothing at all: ended at the first check.
    kiln::Sceno* empty = Effect();
    for (kiln::Sceno* fx : {own, timed, parent, empty}) fx->AddComponent<R5EffectControl>();
    Frames(1);
    EXPECT_TRUE(HasEnded(empty));
    EXPECT_EQ(own->GetComponent<R5EffectControl>()->ps.size(), 1u);
    EXPECT_EQ(timed->GetComponent<R5EffectControl>()->ps.size(), 0u);
    EXPECT_EQ(parent->GetComponent<R5EffectControl>()->anims.size(), 1u);
    EXPECT_EQ(parent->GetComponent<R5EffectControl>()->ps.size(), 0u);
    Frames(3);
    for (kiln::Sceno* fx : {own, timed, parent}) EXPECT_TRUE(HasEnded(fx)) << fx->Name();
    EXPECT_EQ(own->GetComponent<R5EffectControl>()->psActiveCnt, 0);
}

TEST_F(EffectProxyTest, ATimedPartLivesWhileItsSmoothedTimeIsWithinItsLifetime) {
    kiln::Sceno* fx = Effect(2);
    auto* part = fx->GetComponent<NoPSEffectControl>();
    auto* control = fx->AddComponent<R5EffectControl>();
    for (int i = 0; i < 40 && !control->isEnd; ++i) {
        Frames(1);
        EXPECT_EQ(control->isEnd, part->curTime > 2) << part->curTime;
    }
    EXPECT_TRUE(control->isEnd);
}

TEST_F(EffectProxyTest, TemplateHelpersDelayDestroyAndScale) {
    auto* delayed = new kiln::Sceno("delayed");
    delayed->AddComponent<hbr::ArtEffect::Delay>()->delayTime = 0.3f;
    auto* doomed = new kiln::Sceno("doomed");
    doomed->AddComponent<hbr::ArtEffect::DelayedDestroyController>()->destroyDelay = 0.3f;
    auto* burning = new kiln::Sceno("burning");
    Burst(*burning, 0.2f);
    burning->AddComponent<hbr::AutoDestructParticleSystem>();
    auto* parent = new kiln::Sceno("parent");
    parent->transform().SetLocalScale({4, 1, 1});
    auto* scaled = new kiln::Sceno("scaled");
    scaled->transform().SetParent(&parent->transform(), false);
    auto* scaler = scaled->AddComponent<hbr::ParticleScaler>();
    scaled->AddComponent<hbr::ParticleScalerAjust>();
    scaled->AddComponent<hbr::ParticleScalingBug>();
    const kiln::Ref<kiln::Sceno> doomedRef(doomed), burningRef(burning);
    Frames(1);
    EXPECT_FALSE(delayed->activeSelf());
    EXPECT_EQ(scaler->particleScale, 4);
    EXPECT_NEAR(scaled->transform().localScale().y, 2, 1e-5);
    Frames(1);
    EXPECT_TRUE(doomedRef);
    Frames(1);
    EXPECT_FALSE(burningRef);
    Frames(1);  // 0.5 s
    EXPECT_TRUE(delayed->activeSelf());
    EXPECT_FALSE(doomedRef);
}

}  // namespace
}  // namespace test

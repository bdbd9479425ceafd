// Frames in which nothing new happens allocate nothing: the mover's steps, a scene of receivers,
// listeners, props, paused clips and intact scenery waiting out their time, a running hit flash and a
// fade on a character, and placeholders taken from the pool and given back.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "effects/effects_fixture.h"
#include "scene/anim/anim_event_receiver.h"
#include "scene/anim/kiln_event_listener.h"
#include "scene/anim/random_anim_clip.h"
#include "scene/camera/camera_follow.h"
#include "scene/destruct/destructable.h"
#include "scene/effects/effect_proxy.h"
#include "scene/effects/flash_effects.h"
#include "scene/misc/obj_move_mgr.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

using kiln::Vector3;
using IdleFrames = SceneTest;

TEST_F(IdleFrames, AWaitingSceneAllocatesNothingInAFrame) {
    auto clip = Clip(
        R"({"name": "idle", "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [5, 1]]}]})");
    for (int i = 0; i < 10; ++i) {
        auto* object = new kiln::Sceno("prop");
        // Kept inactive until every component is added and set up, because the scripts read their
        // settings when the object is activated.
        object->SetActive(false);
        auto* player = object->AddComponent<kiln::Animation>();
        // Playback is left to the scripts alone; even numbers get the single replayed clip with
        // pauses, odd numbers the weighted idle clips.
        player->playAutomatically = false;
        player->clips.push_back(clip);
        player->clip = clip;
        object->AddComponent<AnimEventReceiver>();
        object->AddComponent<KilnEventListener>()->Init(i + 1, false);
        object->AddComponent<kiln::BoxCollider>();
        if (i % 2)
            object->AddComponent<RandomAnimClip>()->randomClipName = {"idle"};
        else
            object->AddComponent<RandomAnimCtrl>()->animName = "idle";
        object->AddComponent<DestructableGroup>();
        object->SetActive(true);
    }
    // At 0.1 s a frame this is 2.5 s, more than the longest first pause of 2 s. The clip lasts 5
    // s, about 4.5 s at the fastest speed of 1.1, so none ends before the counted frames do at 3.5
    // s.
    Frames(25);  // every prop started: playing, or pausing before its first play
    long allocations = 0;
    {
        AllocationCounter counter;
        Frames(10);
        // Read inside the scope and checked outside it, so that the assertion's own work is not
        // counted.
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(IdleFrames, MoverStepsAllocateNothingAndTimesOfZeroOrNoNumberStayNumbers) {
    ObjMoveMgr::Init();
    ObjMoveMgr* mover = ObjMoveMgr::Inst();
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 100; ++i) {
        handles.push_back(mover->AddObj((new kiln::Sceno("thing"))->transform()));
        // Moves and turns with a time of zero put every handle on the mover's list before counting
        // starts, so growing that list costs nothing later.
        mover->SetMove(handles.back(), 1, 2, 3, 0);
        mover->SetForward(handles.back(), 1, 0, 0, 0);
    }
    // Thirty steps of 0.1 s make 3 s. A move of 50 s is still running then, so the sweep, due
    // after two seconds, meets a list full of live records.
    for (std::int32_t h : handles) mover->SetMove(h, 1, 2, 3, 50);
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 30; ++i) mover->Update(0.1f);  // a sweep among them
        // A step that is not a number would spoil everything it is added to or multiplied with,
        // and the damage would stay in later steps. The positions and the sweep's countdown are
        // both checked for it below.
        mover->Update(std::nanf(""));
        mover->Update(0);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    const Vector3 at = mover->Find(handles[0])->t->position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
    EXPECT_FALSE(std::isnan(mover->RestRemoveTime));
    // A new instance starts empty.
    ObjMoveMgr::Init();
    // Handles belong to one instance: after Init the old ones find nothing and counting begins at
    // 1 again.
    EXPECT_EQ(ObjMoveMgr::Inst()->Find(handles[0]), nullptr);
    EXPECT_EQ(ObjMoveMgr::Inst()->Id, 1);
}

TEST_F(IdleFrames, TheFollowCameraStepsWithoutAllocating) {
    auto* pivot = new kiln::Sceno("player");
    auto* object = new kiln::Sceno("Main Camera");
    object->AddComponent<kiln::Camera>();
    auto* follow = object->AddComponent<CameraFollow>();
    follow->cameraPivot = kiln::Ref<kiln::Transform>(&pivot->transform());
    // The camera's components start in this frame, before the player is handed over and before
    // anything is counted.
    Frames(1);
    follow->InitWithPlayer(&pivot->transform(), false);
    follow->SetCameraInfo(90, 30, 0.875f);  // orbit and zoom while the pivot walks
    follow->PushCamera(-0.5f);
    follow->BeginFovChange(60, 1);
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            // The pivot moves in every counted frame, so the camera has to work out a new place
            // each time and cannot pass by standing still.
            pivot->transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
            Frames(1);
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    // Proves that the camera was still following during the count, as a camera that had stopped
    // would allocate nothing either.
    EXPECT_TRUE(follow->_NeedUpdateFollow);
}

}  // namespace
}  // namespace hbr::test

namespace test {
namespace {

using hbr::test::AllocationCounter;

TEST_F(EffectsTest, ARunningFlashAndAFadeDrawWithoutAllocating) {
    PreloadShaders();
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    hbr::R5MaterialEffectMgr* manager = Character();
    for (const char* name : {"Body", "Head", "Cape"})
        Part(manager->sceno(), name, {Paint({0.5f, 0.5f, 0.5f, 1})});
    manager->BindRender();
    manager->Init(false, "", "");
    auto* hit = manager->sceno().AddComponent<hbr::R5HitEffect>();
    hit->Init("_Falloff_range", -2, 2, 2, 2);
    hit->SetColor(true, "_RimColor", 1, 0, 0, 1);
    hit->ShowHit();
    // The first frames may still allocate while the flash is set up; only the steady run after
    // them has to be free of it.
    Frames(3);
    {
        AllocationCounter counter;
        Frames(20);  // through the ramp into the hold
        EXPECT_EQ(counter.Count(), 0);
    }
    manager->FadeOut(10, "JW/Role/Role_FadeOut");
    // The same allowance for the fade, which starts on top of the running flash.
    Frames(3);
    AllocationCounter counter;
    Frames(5);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(EffectsTest, PooledPlaceholdersComeAndGoWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    // Two placeholders are out at the same time and come back in the opposite order, so the pool
    // has to hold at least two and must not depend on the order of return.
    const auto cycle = [] {
        kiln::Sceno* a = hbr::EffectProxy::Create(false, 1);
        kiln::Sceno* b = hbr::EffectProxy::Create(false, -1);
        Frames(1);
        b->GetComponent<hbr::EffectProxy>()->Unload();
        a->GetComponent<hbr::EffectProxy>()->Unload();
    };
    // Three uncounted rounds fill the pool and let its containers grow; the five counted ones must
    // then live off what is there.
    for (int i = 0; i < 3; ++i) cycle();
    AllocationCounter counter;
    for (int i = 0; i < 5; ++i) cycle();
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test

#pragma once
// A clean engine with the drawing, animation, physics and scene types, frames of a fixed 0.1 s, and empty
// event queues.

#include <string>

#include "core_fixture.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "scene/register_types.h"
#include "services/events/event_center.h"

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

    static kiln::Ref<kiln::AnimationClip> Clip(const std::string& json) {
        return kiln::AnimationClip::FromJson(json, "test.anim.json");
    }
    static EventCenterState& Events() { return EventCenter::State(); }
};

}  // namespace hbr::test

#pragma once
// A camera with a UI follower on a headless screen, an overlay canvas scaled as the followers expect
// (one canvas unit is 1 / scale pixels), and eight frames a second of game time, each drawn.

#include <cmath>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/render/graphics.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "services/events/event_center.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/register_types.h"
#include "ui_fixture.h"

namespace test {

class FollowTest : public UiTest {
protected:
    static constexpr float frameTime = 0.125f;

    void SetUp() override {
        UiTest::SetUp();
        hbr::RegisterUiTypes();
        kiln::Time::SetFixedFrameTime(frameTime);
        // Every frame draws, as the player's do, which places the canvas on the screen.
        kiln::Graphics::Install();
        camera = MakeCamera();
        manager = camera->sceno().AddComponent<hbr::UIFollowMgr>();
        canvas = MakeCanvas();
        canvas->SetScaleFactor(1 / Scale());
    }

    /// Canvas units per screen pixel, as the followers compute them.
    static float Scale() {
        return (hbr::UIFollowMgr::ReferenceWidth / width + hbr::UIFollowMgr::ReferenceHeight / height) * 0.5f;
    }
    /// A follower element of `pixels` on screen, anchored at the canvas's centre.
    kiln::RectTransform& Element(float pixels = 4, kiln::Color color = {1, 0, 0, 1}) {
        return MakeImage(canvas->sceno(), {0, 0}, {pixels * Scale(), pixels * Scale()}, color)
            ->rectTransform();
    }
    static kiln::Transform& Target(kiln::Vector3 position) {
        auto* object = new kiln::Sceno("Target");
        object->transform().SetPosition(position);
        return object->transform();
    }
    /// Where the element's pivot is on screen, in pixels: an overlay canvas's world units.
    static kiln::Vector2 OnScreen(const kiln::RectTransform& element) {
        return kiln::Vector2(element.position());
    }
    /// Where the camera sees a world point, in pixels.
    kiln::Vector2 Seen(kiln::Vector3 world) const { return kiln::Vector2(camera->WorldToScreenPoint(world)); }

    static std::vector<std::int32_t> TakeEntered() {
        return std::exchange(hbr::EventCenter::State().EnterViewEvent, {});
    }
    static std::vector<std::int32_t> TakeLeft() {
        return std::exchange(hbr::EventCenter::State().LeaveViewEvent, {});
    }

    kiln::Camera* camera = nullptr;
    hbr::UIFollowMgr* manager = nullptr;
    kiln::ui::Canvas* canvas = nullptr;
};

}  // namespace test

// The UI followers' frame over 1,000 elements on moving targets against a bare loop that projects the
// same targets through the same camera and places the same elements.

#include <stdexcept>
#include <vector>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/ui/register_types.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/register_types.h"

namespace hbr::bench {
namespace {

constexpr int followerCount = 1'000;
constexpr int frames = 500;

// Entry i of `targets` belongs to entry i of `elements`. The pointers are borrowed: use them only
// before EndEngine.
struct Followers {
    kiln::Camera* camera = nullptr;
    std::vector<kiln::Transform*> targets;
    std::vector<kiln::RectTransform*> elements;
};

/// A camera over 1,000 targets in its view, and an element on a canvas for each.
Followers MakeFollowers() {
    // Types are registered before the first object is made, as AddComponent comes right after.
    kiln::RegisterCoreTypes();
    kiln::RegisterRenderTypes();
    kiln::ui::RegisterUiTypes();
    hbr::RegisterUiTypes();
    kiln::Graphics::Open(kiln::DeviceMode::None, 1280, 720);
    Followers made;
    auto* eye = new kiln::Sceno("Eye");
    eye->transform().SetPosition({0, 0, -20});
    made.camera = eye->AddComponent<kiln::Camera>();
    auto* canvas = new kiln::Sceno("Canvas", true);
    for (int i = 0; i < followerCount; ++i) {
        auto* target = new kiln::Sceno("Target");
        // Forty to a row: x runs from -20 to 19 and y from -5 to 4.6. The last target, 999, lands
        // at (19, 4.6), above the camera's height, which the check after each run relies on.
        target->transform().SetPosition(
            {static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) * 0.4f - 5, 0});
        made.targets.push_back(&target->transform());
        auto* element = new kiln::Sceno("Plate", true);
        element->transform().SetParent(&canvas->transform(), false);
        made.elements.push_back(element->rectTransform());
    }
    return made;
}

void EndEngine() {
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

// Both sides call this inside the timed loop, so its cost is in both times. Depth alternates
// between 0 and 0.01, so from the second frame on each target has really moved.
void Move(const Followers& followers, int frame) {
    const float x = static_cast<float>(frame % 2) * 0.01f;
    for (kiln::Transform* target : followers.targets) {
        kiln::Vector3 at = target->position();
        at.z = x;
        target->SetPosition(at);
    }
}

void BareLoop(Stopwatch& watch) {
    Followers followers = MakeFollowers();
    // Pixels of the 1280 by 720 screen to units of a 1920 by 1080 layout: (1.5 + 1.5) * 0.5 = 1.5.
    const float scale = (1920.0f / 1280 + 1080.0f / 720) * 0.5f;
    watch.Start();
    for (int frame = 0; frame < frames; ++frame) {
        Move(followers, frame);
        for (int i = 0; i < followerCount; ++i) {
            const kiln::Vector3 seen = followers.camera->WorldToScreenPoint(followers.targets[i]->position() +
                                                                            kiln::Vector3(0, 1, 0));
            // Subtracting half the screen size moves the origin from the corner to the middle: a
            // point seen at (960, 540) is placed at (480, 270). A change to the size given to
            // Graphics::Open must be made here and in `scale` too.
            followers.elements[i]->SetAnchoredPosition3D(
                {(seen.x - 640) * scale, (seen.y - 360) * scale, seen.z});
        }
    }
    watch.Stop();
    // Read before EndEngine, while the element is still there; the throw waits until after it, so
    // a failed run also shuts the engine down. The negated test rejects NaN as well.
    const float y = followers.elements.back()->anchoredPosition().y;
    EndEngine();
    if (!(y > 0)) throw std::runtime_error("the bare loop did not place the elements");
}

void FollowerFrames(Stopwatch& watch) {
    Followers followers = MakeFollowers();
    auto* manager = followers.camera->sceno().AddComponent<UIFollowMgr>();
    for (int i = 0; i < followerCount; ++i) {
        // Linking happens before the watch starts, so only the per-frame work is timed.
        manager->SetFollowLink(*followers.elements[i], followers.targets[i], 1);
        manager->AddAOIEvent(*followers.elements[i], i + 1);
    }
    watch.Start();
    for (int frame = 0; frame < frames; ++frame) {
        Move(followers, frame);
        // Called directly instead of through Engine::RunFrame, which keeps the rest of an engine
        // frame out of the time.
        manager->DoUpdate();
    }
    watch.Stop();
    const float y = followers.elements.back()->anchoredPosition().y;
    EndEngine();
    if (!(y > 0)) throw std::runtime_error("the followers did not place the elements");
}

}  // namespace

void AddFollowBenchmarks(Harness& harness) {
    harness.Add(
        {.name = "UI follower frame over 1,000 followers against a bare loop that projects and places them",
         .limit = 3,
         .reference = BareLoop,
         .subject = FollowerFrames,
         .operations = static_cast<double>(followerCount) * frames,
         .operation = "a follower"});
}

}  // namespace hbr::bench

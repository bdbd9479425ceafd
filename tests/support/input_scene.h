#pragma once
// The pieces of a game screen that input goes through, for tests of the input services: a 960 x 540
// headless screen, the input module and the gesture recognizer stepped every frame as the player steps
// them, an event system, an overlay canvas scaled from a 1920 x 1080 reference, the main camera, and
// builders of the on-screen stick and the input manager.
//
// Link input, and kiln_render, kiln_ui, kiln_input and addons; register the core types first.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/gesture/gesture.h"
#include "addons/register_types.h"
#include "addons/touch/touch_control.h"
#include "core_fixture.h"
#include "input/input_mgr.h"
#include "input/joystick/vext_joystick.h"
#include "input/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/io/paths.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "services/events/event_center.h"
#include "temp_folder.h"
#include "ui/register_types.h"

namespace hbr::test {

class InputScene {
public:
    static constexpr int screenWidth = 960;
    static constexpr int screenHeight = 540;

    /// The input types and the types they stand on, without a screen.
    static void RegisterTypes() {
        kiln::RegisterRenderTypes();
        kiln::ui::RegisterUiTypes();
        kiln::RegisterPhysicsTypes();
        addons::RegisterTypes();
        RegisterUiTypes();
        RegisterInputTypes();
    }

    InputScene() {
        RegisterTypes();
        std::filesystem::create_directories(folder.Path() / "assets");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        kiln::Graphics::Open(kiln::DeviceMode::Headless, screenWidth, screenHeight);
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        addons::GestureRecognizer::Install();
        addons::GestureRecognizer::Get().uiPicker = [](kiln::Vector2 point) {
            return addons::TouchControl::UIRaycast(point) != nullptr;
        };
        (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        auto* root = new kiln::Sceno("Canvas", true);
        canvas = root->AddComponent<kiln::ui::Canvas>();
        auto* scaler = root->AddComponent<kiln::ui::CanvasScaler>();
        scaler->uiScaleMode = kiln::ui::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        root->AddComponent<kiln::ui::GraphicRaycaster>();
    }

    /// The camera of "Main Camera", at the origin looking along +z.
    kiln::Camera* MakeMainCamera() {
        auto* object = new kiln::Sceno("Main Camera");
        return object->AddComponent<kiln::Camera>();
    }

    InputMgr* MakeInputMgr(const std::string& name = "InputMgr") {
        return (new kiln::Sceno(name))->AddComponent<InputMgr>();
    }

    /// A UI element of `size` canvas units under `parent`, its centre at `at` from the parent's point
    /// `anchor` (the lower-left corner by default), with an image when `image`.
    static kiln::Sceno* MakeElement(const std::string& name, kiln::Transform& parent, kiln::Vector2 at,
                                    kiln::Vector2 size, bool image = true, kiln::Vector2 anchor = {0, 0}) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&parent, false);
        kiln::RectTransform& rect = *object->rectTransform();
        rect.SetAnchorMin(anchor);
        rect.SetAnchorMax(anchor);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(at);
        if (image) object->AddComponent<kiln::ui::Image>();
        return object;
    }

    /// A stick of 300 x 300 canvas units centred at (300, 300) from the canvas's lower-left corner, so
    /// at screen point (150, 150); its "Image" child is 200 x 200 and its thumb 100 x 100. Radius 0: half
    /// the width, 150. The stick wakes after its fields are set.
    VextJoystick* MakeStick(VextJoystick::JoystickType type = VextJoystick::JoystickType::Static,
                            kiln::Vector2 size = {300, 300}) {
        kiln::Sceno* object = MakeElement("Stick", canvas->transform(), {300, 300}, size);
        object->SetActive(false);
        MakeElement("Image", object->transform(), {0, 0}, {200, 200}, false, {0.5f, 0.5f});
        kiln::Sceno* thumb =
            MakeElement("Thumb", object->transform(), {0, 0}, {100, 100}, true, {0.5f, 0.5f});
        kiln::RectTransform& thumbRect = *thumb->rectTransform();
        auto* stick = object->AddComponent<VextJoystick>();
        stick->joystickType = type;
        stick->thumb = &thumbRect;
        object->SetActive(true);
        return stick;
    }

    /// Queues a replay's lines and runs the frames up to `lastFrame`.
    static void Play(const std::string& replay, long long lastFrame) {
        kiln::InputReplay::Parse(replay, "test input");
        RunTo(lastFrame);
    }
    static void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) kiln::Engine::RunFrame();
    }

    static EventCenterState& Queues() { return EventCenter::State(); }
    static void ClearQueues() {
        Queues().inputEvents.clear();
        Queues().joystickEvents.clear();
        Queues().UMsg.clear();
        Queues().EventDirty = 0;
    }
    /// The types of the queued joystick records.
    static std::vector<EventCenter::InputType> JoystickTypes() {
        std::vector<EventCenter::InputType> types;
        for (const auto& event : Queues().joystickEvents) types.push_back(event.type);
        return types;
    }
    static std::vector<EventCenter::InputType> InputTypes() {
        std::vector<EventCenter::InputType> types;
        for (const auto& event : Queues().inputEvents) types.push_back(event.type);
        return types;
    }

    TempFolder folder;
    kiln::ui::Canvas* canvas = nullptr;
};

}  // namespace hbr::test

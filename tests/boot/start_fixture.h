#pragma once
// The start screens as the app shows them: the real start content (templates, loading screen, message
// box) and the system's font in a package of the test's own, a 1280 x 720 headless screen, replayed
// input through whole frames of 1/30 s, web requests delivered every frame, and the log in a file.
// The vendor is the build without an SDK, so that its start-up is done at once.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "boot/check_res2.h"
#include "boot/register_types.h"
#include "boot/res_progress.h"
#include "core_fixture.h"
#include "kiln/core/engine.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/assets.h"
#include "kiln/render/graphics.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "log_capture.h"
#include "platform/register_types.h"
#include "res/register_types.h"
#include "services/global/hbr_global.h"
#include "services/register_types.h"
#include "temp_folder.h"
#include "ui/register_types.h"

namespace hbr::test {

class StartTest : public ::test::CoreTest {
protected:
    static constexpr int width = 1280;
    static constexpr int height = 720;

    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        RegisterServicesTypes();
        RegisterResTypes();
        RegisterPlatformTypes();
        RegisterUiTypes();
        RegisterBootTypes();
        const std::filesystem::path content(HBR_CONTENT_DIR);
        std::filesystem::create_directories(package / "assets");
        std::filesystem::copy(content / "shaders", package / "assets/shaders");
        std::filesystem::copy(content / "start/resources", package / "assets/resources",
                              std::filesystem::copy_options::recursive);
        const std::filesystem::path font = package / "assets" / kiln::ui::Text::defaultFontPath;
        std::filesystem::create_directories(font.parent_path());
        std::filesystem::copy_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", font);
        kiln::io::SetPackage(package);
        kiln::io::SetDataFolder(data);
        kiln::Scenes::SetTemplateReader([](std::string_view path) {
            return kiln::io::CurrentPackage().Read("resources/" + std::string(path) + ".template");
        });
        kiln::Scenes::SetAssetResolver([](std::string_view path, const kiln::TypeInfo& type) {
            return kiln::RenderAssets::Resolve(path, type);
        });
        // The game scene, as far as a start needs it: something to load by name.
        kiln::Scenes::SetReader([](std::string_view name) -> std::optional<std::string> {
            if (name == "StageMgr") return R"({ "objects": [ { "name": "Game" } ] })";
            return std::nullopt;
        });
        HbrGlobal::State().Vendor = "inhouse";
        kiln::Graphics::Open(kiln::DeviceMode::Headless, width, height);
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
    }

    /// The event system and the loading screen "StartQuinode", as the start scene has them.
    kiln::Sceno* MakeStartScreen() {
        (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        const std::optional<std::string> screen =
            kiln::io::CurrentPackage().Read("resources/Start/LoadingScreen.template");
        return kiln::Scenes::InstantiateTemplate(*screen, "Start/LoadingScreen");
    }

    static void Replay(std::string_view lines) { kiln::InputReplay::Parse(lines, "replay"); }
    /// A tap of one finger on the screen point, starting on the next frame.
    static void Tap(kiln::Vector2 at) {
        const long long frame = kiln::Time::frameCount() + 1;
        const std::string point =
            std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
        Replay(std::to_string(frame) + " touch down 0 " + point + "\n" + std::to_string(frame + 1) +
               " touch up 0 " + point + "\n");
        Frames(3);
    }
    /// The centre of an object's rectangle on screen.
    static kiln::Vector2 ScreenCentre(const kiln::Sceno& object) {
        const kiln::RectTransform& rect = *object.rectTransform();
        kiln::Vector3 corners[4];
        rect.GetWorldCorners(corners);
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }

    /// Runs frames until `done` holds, waiting for the network between them; false after `seconds`.
    static bool FramesUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            kiln::net::WaitForActivity(5);
            Frames();
        }
        return true;
    }

    /// The screen as the cameras and canvases draw it now, kept as a PNG in the build's "tests/screens"
    /// so that it can be looked at.
    static kiln::Ref<kiln::Texture2D> Screenshot(const std::string& name) {
        kiln::Graphics::DrawCameras();
        kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::CaptureScreen();
        const std::filesystem::path folder = HBR_SCREENS_DIR;
        std::filesystem::create_directories(folder);
        kiln::io::WriteFileAtomically(folder / (name + ".png"), picture->EncodeToPNG());
        return picture;
    }

    static kiln::ui::Text* TextAt(const kiln::Sceno& root, std::string_view path) {
        kiln::Transform* found = root.transform().Find(path);
        return found ? found->Owner()->GetComponent<kiln::ui::Text>() : nullptr;
    }
    static kiln::Sceno* At(const kiln::Sceno& root, std::string_view path) {
        kiln::Transform* found = root.transform().Find(path);
        return found ? found->Owner() : nullptr;
    }

    TempFolder folder;
    std::filesystem::path package = folder.Path() / "package";
    std::filesystem::path data = folder.Path() / "data";
    LogCapture log;
};

}  // namespace hbr::test

/*
 * Takes the game from parsed options to an exit status. Start opens the package and data folder,
 * merges the settings, sets up logging, types and scripts, installs the readers through which
 * scenes find their assets, then opens graphics and input and loads the first scene. Run hands
 * control to the engine's loop, and Finish takes everything down in order. What stands in the way
 * of starting, such as a bad setting or an unusable folder, is thrown as StartError, which main
 * reports in one line. Signals only set a flag, which a step of the frame loop polls.
 */
#include "app/player.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "addons/gesture/gesture.h"
#include "addons/touch/touch_control.h"
#include "app/script_bindings.h"
#include "app/settings.h"
#include "host/error_handler.h"
#include "host/lua_svr.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/graphics.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "native/kiln_vq.h"
#include "native/obb_downloader/obb_downloader.h"
#include "platform/crash_reporter.h"
#include "services/global/hbr_global.h"
#include "services/http/http_srv.h"
#include "services/log.h"

namespace hbr::app {
namespace {

// volatile sig_atomic_t is a type that a signal handler may write portably; the rest of the
// shutdown is left to the frame loop.
volatile std::sig_atomic_t terminateRequested = 0;

void OnTerminate(int) {
    terminateRequested = 1;
}

// The match is exact and case-sensitive, and any other word stops the start.
kiln::NetworkReachability Reachability(const std::string& network) {
    if (network == "none") return kiln::NetworkReachability::NotReachable;
    if (network == "mobile") return kiln::NetworkReachability::ReachableViaCarrierDataNetwork;
    if (network == "wifi") return kiln::NetworkReachability::ReachableViaLocalAreaNetwork;
    throw StartError("the setting network is \"" + network + "\"; it is none, mobile or wifi");
}

/// Applies the settings that the engine itself reads.
void ApplyEngineSettings(const SettingsFile& settings) {
    if (auto version = settings.Get("appVersion")) kiln::Application::SetVersion(*version);
    if (auto network = settings.Get("network"))
        kiln::Application::SetInternetReachability(Reachability(*network));
}

/// Where the desktop's store keeps the expansion files: the folder of "expansionFolder", the files named
/// with "versionCode" (1 without one) and the app's identifier. Without a folder there is no downloader.
void UseExpansionFolder(const SettingsFile& settings) {
    const std::string folder = settings.Get("expansionFolder").value_or("");
    if (folder.empty()) return;
    const std::string code = settings.Get("versionCode").value_or("1");
    int versionCode = 0;
    // from_chars stops at the first character that is not a digit, so the end must also be
    // compared: "12a" parses as 12 but leaves "a" and is refused. Empty and overflowing text come
    // back as an error code.
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), versionCode);
    if (error != std::errc() || end != code.data() + code.size() || versionCode < 0)
        throw StartError("the setting versionCode is \"" + code + "\"; it is a whole number");
    obb_downloader::Downloader::Get().UseStorage({folder, versionCode, kiln::Application::identifier()});
}

/// The key of the script packages: 16 hex digits, two a byte.
PackageKey ParsePackageKey(const std::string& text) {
    // Both cases of hex digit are accepted, and the high digit comes first: "a5" becomes 10 * 16 +
    // 5 = 165.
    PackageKey key{};
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw StartError("the setting packageKey is not 16 hex digits");
    };
    // Checked before the loop, which indexes two characters for each byte of the key without
    // further bounds checks.
    if (text.size() != key.size() * 2) throw StartError("the setting packageKey is not 16 hex digits");
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    return key;
}

/// What every script VM of the run is set up with: the package key, the game's native library, and
/// the registrations in their phases.
void SetUpScripts(const SettingsFile& settings) {
    // These settings are shared by the script VMs, so they must be filled in before Start calls
    // InitLuaEnv for a developer folder.
    ScriptServerSettings& scripts = ScriptServerSettings::Get();
    if (auto key = settings.Get("packageKey")) scripts.vm.packageKey = ParsePackageKey(*key);
    if (auto library = settings.Get("nativeLibrary"); library && !library->empty()) {
        std::string failure;
        // A library that fails to load is logged and the run goes on, unlike a malformed package
        // key, which ends the start.
        if (!vq::UseGameLibrary(*library, &failure))
            Log::KilnError("the game's native library " + *library + " cannot be used: " + failure);
    }
    scripts.registrations = ScriptBindings();
}

}  // namespace

// The command line uses this to refuse unknown names, with exact case. Whether the package really
// holds the scene is tested later, in Start.
bool IsStartScene(const std::string& name) {
    return name == "Logo" || name == "CheckRes" || name == "LocalStart" || name == "DeveloperStart" ||
           name == "StageMgr";
}

void Player::OpenGraphics() {
    if (options.noDraw && options.screenshot)
        throw StartError("--screenshot needs a picture to read, and --no-draw draws none");
    // noDraw takes precedence when both it and headless are set.
    const kiln::DeviceMode mode = options.noDraw     ? kiln::DeviceMode::None
                                  : options.headless ? kiln::DeviceMode::Headless
                                                     : kiln::DeviceMode::Window;
    try {
        kiln::Graphics::Open(mode, options.width, options.height, "hbr");
    } catch (const kiln::GraphicsUnavailable& error) {
        // Rethrown as StartError so that a missing display or device ends with the status for a
        // failed start.
        throw StartError(error.what());
    }
    kiln::Graphics::Install();
}

// Must run while the graphics device is still open. A failure is only logged, so it does not
// change the exit status.
void Player::WriteScreenshot() {
    if (!options.screenshot) return;
    try {
        kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::CaptureScreen();
        kiln::io::WriteFileAtomically(*options.screenshot, picture->EncodeToPNG());
        std::printf("The screenshot is in %s\n", options.screenshot->c_str());
        std::fflush(stdout);
    } catch (const std::exception& error) {
        Log::KilnError("the screenshot " + *options.screenshot + " cannot be written: " + error.what());
    }
}

// The order of the steps matters: settings come out of the package, the log needs the data path,
// and the scene loads last, once its readers, graphics and input are in place.
void Player::Start() {
    try {
        kiln::io::SetPackage(options.package);
    } catch (const std::exception& error) {
        throw StartError("the app package cannot be used: " + std::string(error.what()));
    }
    try {
        kiln::io::SetDataFolder(options.data);
    } catch (const std::exception& error) {
        throw StartError("the data folder " + options.data + " cannot be used: " + error.what());
    }
    const kiln::io::Package& package = kiln::io::CurrentPackage();

    SettingsFile settings;
    try {
        std::optional<std::string> text = package.Read("settings.json");
        if (!text) throw std::runtime_error("the package has no assets/settings.json");
        settings = SettingsFile::Parse(*text, "assets/settings.json");
        // Applied after parsing, so a --set value replaces the package's value before any code
        // below reads it.
        for (const auto& [key, value] : options.settings) settings.Override(key, value);
    } catch (const StartError&) {
        throw;
    } catch (const std::exception& error) {
        throw StartError(error.what());
    }
    // Both calls can throw StartError for a bad value, and they run before the log is opened, so
    // such an error reaches the user through main alone.
    ApplyEngineSettings(settings);
    UseExpansionFolder(settings);

    // The log opens first, so that everything after it is in the file.
    Log::SetHomePath(kiln::Application::persistentDataPath());
    Log::Init();
    // The report arrives as a view and is copied into a string of its own for the error handler.
    Log::SetRuntimeErrorReporter(
        [](std::string_view report) { ErrorHandler::SetErrorMsg(std::string(report)); });
    kiln::debug::SetEcho(true);

    RegisterAllTypes();
    PlatformUtil::CrashReporter::SetAppIds(settings.Get("crashIds.hk").value_or(""),
                                           settings.Get("crashIds.tw").value_or(""));
    SetUpScripts(settings);
    // The platform names the server folders the boot downloads from; the vendor picks the SDK's face.
    if (auto platform = settings.Get("platform")) HbrGlobal::State().Platform = *platform;
    if (auto vendor = settings.Get("vendor")) HbrGlobal::State().Vendor = *vendor;
    if (auto server = settings.Get("developerServer")) HbrGlobal::SetDeveloperServer(*server);
    // Error reports go to the trace server; with none set they are dropped.
    Service::HttpSrv::SetTraceServer(settings.Get("traceServer").value_or(""));
    if (options.developerFolder) {
        // The developer folder replaces the script packages: scripts, configs and protocols come from it.
        HbrGlobal::SetDevOverrideFolder(*options.developerFolder);
        // Comes after RegisterAllTypes and SetUpScripts, so the environment starts with the key
        // and registrations already set, and after the override folder is named.
        HbrGlobal::InitLuaEnv();
    }

    // Scenes of the loaded bundles first, then the package's built-in scenes.
    kiln::Scenes::SetReader([](std::string_view name) {
        // A bundle's scene hides a package scene of the same name. The package is looked up anew
        // at each call, so the stored lambda holds no reference to a local of Start.
        if (std::optional<std::string> text = kiln::AssetBundles::ReadScene(name)) return text;
        return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
    });
    // Until the resource manager serves assets, scenes take clips and drawing assets from the package.
    kiln::ClipAssets::SetReader(
        [](std::string_view path) { return kiln::io::CurrentPackage().Read(std::string(path)); });
    kiln::AudioClips::SetReader(
        [](std::string_view path) { return kiln::io::CurrentPackage().Read(std::string(path)); });
    // The first resolver to return an object wins: bundles, then animation clips, then sounds.
    // Fonts are picked by the requested type, and whatever remains goes to the render assets,
    // whose answer is final.
    kiln::Scenes::SetAssetResolver([](std::string_view path, const kiln::TypeInfo& type) {
        if (kiln::Ref<kiln::Object> bundled = kiln::AssetBundles::Resolve(path, type)) return bundled;
        if (kiln::Ref<kiln::Object> clip = kiln::ClipAssets::Resolve(path, type)) return clip;
        if (kiln::Ref<kiln::Object> sound = kiln::AudioClips::Resolve(path, type)) return sound;
        if (type.IsA(kiln::Types::Of<kiln::Font>())) return kiln::Ref<kiln::Object>(kiln::Font::Load(path));
        return kiln::RenderAssets::Resolve(path, type);
    });
    // A path is given without folder or extension: "ui/Box" is read from
    // "resources/ui/Box.template".
    kiln::Scenes::SetTemplateReader([](std::string_view path) {
        return kiln::io::CurrentPackage().Read("resources/" + std::string(path) + ".template");
    });
    // Tested before graphics open, so a missing scene is reported without a window appearing
    // first.
    if (!package.Exists("scenes/" + options.scene + ".scene"))
        throw StartError("the package has no scene " + options.scene);

    if (options.input) {
        try {
            // Also loaded ahead of the window, so an unreadable replay counts as a failed start.
            kiln::InputReplay::Load(*options.input);
        } catch (const kiln::ReplayError& error) {
            throw StartError(error.what());
        }
    }
    OpenGraphics();
    // Without a device (--no-draw) there are no window events: input comes from the replay alone.
    kiln::Input::Install();
    addons::GestureRecognizer::Install();
    // A finger that goes down on a UI element makes only the over-UI gestures.
    addons::GestureRecognizer::Get().uiPicker = [](kiln::Vector2 point) {
        return addons::TouchControl::UIRaycast(point) != nullptr;
    };
    // Polls the signal flag once a frame. Quitting through the engine with status 0 makes a signal
    // an orderly end: Run returns and Finish still writes the screenshot and closes the log.
    kiln::Engine::AddStep(kiln::FrameStep::Platform, [] {
        if (terminateRequested) kiln::Engine::Quit(0);
        Log::DispatchOnMainThread();
    });
    kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
    // The engine waits in seconds and the network in milliseconds; the cast drops the fraction, so
    // 0.0335 s becomes 33 ms.
    kiln::Engine::AddWaiter(
        [](float seconds) { return kiln::net::WaitForActivity(static_cast<int>(seconds * 1000)); });
    kiln::Scenes::LoadScene(options.scene);
}

int Player::Run() {
    Start();
    // Installed only after Start, because the handler's flag has no effect until the loop polls
    // it; until then a signal keeps the action it had.
    std::signal(SIGTERM, OnTerminate);
    std::signal(SIGINT, OnTerminate);
    // With maxFrames at its default of -1 the loop goes on until something quits the engine.
    kiln::Engine::Run({.maxFrames = options.frames, .fixedStep = options.fixedStep});
    return Finish();
}

// Takes things down in dependency order. The exit code is read while the engine is still up, the
// screenshot is captured before graphics close, and the log stays open past both so that a failed
// screenshot can still be recorded.
int Player::Finish() {
    const int status = kiln::Engine::ExitCode();
    WriteScreenshot();
    kiln::Engine::Shutdown();
    kiln::Graphics::Close();
    Log::Close();
    kiln::ProcessStates::DropAll();
    return status;
}

}  // namespace hbr::app

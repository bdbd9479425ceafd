#include "platform/android_classes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "platform/system_browser.h"

namespace hbr::Android {
namespace {

using kiln::android::JavaException;
using kiln::android::JavaValue;

const std::string& TextArgument(const std::vector<JavaValue>& arguments, std::size_t at, const char* method) {
    if (at < arguments.size())
        if (const auto* text = std::get_if<std::string>(&arguments[at])) return *text;
    throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method + " takes a text");
}

/// `file`'s name in `folder`, with " (n)" before the extension when the name is taken.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::filesystem::path target = folder / file.filename();
    for (int n = 1; std::filesystem::exists(target); ++n)
        target = folder / (file.stem().string() + " (" + std::to_string(n) + ")" + file.extension().string());
    return target;
}

bool CopyIntoGallery(const std::string& path) {
    std::error_code error;
    const std::filesystem::path source(path);
    if (path.empty() || !std::filesystem::is_regular_file(source, error)) return false;
    const std::filesystem::path folder = GalleryFolder();
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    return std::filesystem::copy_file(source, FreeName(folder, source), error) && !error;
}

}  // namespace

std::string PermissionKey(std::string_view permissionId) {
    return "GrantPlugin." + std::string(permissionId);
}

void RegisterGrantPlugin() {
    // The object that receives the answers; the bridge keeps the class, and the class keeps this.
    auto target = std::make_shared<std::string>();
    auto plugin = std::make_shared<kiln::android::JavaMethodTable>("GrantPlugin");
    plugin->Method("Initialize", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        *target = TextArgument(arguments, 0, "Initialize");
        return {};
    });
    plugin->Method("GetPermissionState", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string& id = TextArgument(arguments, 0, "GetPermissionState");
        return std::int32_t(kiln::PlayerPrefs::GetInt(PermissionKey(id), -1));
    });
    plugin->Method("CheckPermission", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string& json = TextArgument(arguments, 0, "CheckPermission");
        std::int32_t id = 0;
        std::string permission;
        try {
            const nlohmann::json request = nlohmann::json::parse(json);
            id = request.at("callbackid").get<std::int32_t>();
            permission = request.at("permissions").at(0).get<std::string>();
        } catch (const std::exception& error) {
            throw JavaException(std::string("org.json.JSONException: ") + error.what());
        }
        const std::string key = PermissionKey(permission);
        std::int32_t state = kiln::PlayerPrefs::GetInt(key, 0);
        if (!kiln::PlayerPrefs::HasKey(key) || (state != -1 && state != -2)) {
            state = 0;
            kiln::PlayerPrefs::SetInt(key, state);
        }
        const char* ret = state == 0 ? "0" : state == -2 ? "2" : "1";
        nlohmann::ordered_json answer;
        answer["callbackid"] = id;
        answer["ret"] = ret;
        kiln::Sceno::PostMessage(*target, "onCheckPermissionResult", answer.dump());
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("GrantPlugin", std::move(plugin));
}

std::filesystem::path GalleryFolder() {
    return std::filesystem::path(kiln::Application::persistentDataPath()) / "Gallery";
}

void RegisterGalleryClasses() {
    // Both classes answer the gallery component, whose name the gallery class is given.
    auto target = std::make_shared<std::string>();
    auto gallery = std::make_shared<kiln::android::JavaMethodTable>("Save2GalleryUtil");
    gallery->Method("Initialize", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        *target = TextArgument(arguments, 0, "Initialize");
        return {};
    });
    gallery->Method("doSaveImage2Gallery", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        const bool saved = CopyIntoGallery(TextArgument(arguments, 0, "doSaveImage2Gallery"));
        kiln::Sceno::PostMessage(*target, "onSaveResult", saved ? "true" : "false");
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("Save2GalleryUtil", std::move(gallery));

    auto activity = std::make_shared<kiln::android::JavaMethodTable>("saveActivity");
    activity->Method("getImagePath", [target](std::vector<JavaValue>&) -> JavaValue {
        kiln::Sceno::PostMessage(*target, "onGetImagePath", std::string());
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("saveActivity", std::move(activity));
}

std::int32_t DesktopBatteryLevel() {
    // The power information needs no SDL subsystem, only SDL itself.
    if (SDL_InitSubSystem(0) != 0) return -1;
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY) return -1;
    return percent >= 0 && percent <= 100 ? percent : -1;
}

void RegisterBatteryUtil() {
    auto battery = std::make_shared<kiln::android::JavaMethodTable>("getBatteryUtil");
    battery->Method("Initialize", [](std::vector<JavaValue>&) -> JavaValue { return {}; });
    battery->Method("getBattery", [](std::vector<JavaValue>&) -> JavaValue { return DesktopBatteryLevel(); });
    kiln::android::JavaBridge::RegisterClass("getBatteryUtil", std::move(battery));
}

void RegisterWebViewMgr() {
    auto webView = std::make_shared<kiln::android::JavaMethodTable>("HbrWebViewMgr");
    webView->Method("Initialize", [](std::vector<JavaValue>& arguments) -> JavaValue {
        TextArgument(arguments, 0, "Initialize");
        return {};
    });
    webView->Method("openWebView", [](std::vector<JavaValue>& arguments) -> JavaValue {
        OpenInSystemBrowser(TextArgument(arguments, 0, "openWebView"));
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("HbrWebViewMgr", std::move(webView));
}

void RegisterDesktopClasses() {
    RegisterGrantPlugin();
    RegisterGalleryClasses();
    RegisterBatteryUtil();
    RegisterWebViewMgr();
}

}  // namespace hbr::Android

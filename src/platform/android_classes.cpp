#include "platform/android_classes.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"

namespace hbr::Android {
namespace {

using kiln::android::JavaException;
using kiln::android::JavaValue;

const std::string& TextArgument(const std::vector<JavaValue>& arguments, std::size_t at, const char* method) {
    if (at < arguments.size())
        if (const auto* text = std::get_if<std::string>(&arguments[at])) return *text;
    throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method + " takes a text");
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

void RegisterDesktopClasses() {
    RegisterGrantPlugin();
}

}  // namespace hbr::Android

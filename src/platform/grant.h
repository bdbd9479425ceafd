#pragma once
// Grant: the scene component through which the game asks Android for runtime permissions (microphone,
// camera) and reads their state. The dialog texts of each permission come from the packaged
// "permission_config.json"; each request goes with its texts to the Android-side class GrantPlugin,
// whose answer comes back as the message onCheckPermissionResult and reaches the caller's callback by
// its request id. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"

namespace hbr::PlatformUtil {

class Grant final : public kiln::ScriptComponent {
public:
    enum PermissionState : std::int32_t {
        GRANTED = 0,
        DENY = -1,
        DENY_DONT_ASK = -2,
    };
    /// Receives the state of an answered request.
    using CheckCallback = std::function<void(std::int32_t)>;

    /// The dialog texts of one permission, as the configuration gives them (defaults filled in).
    struct CheckPermissionInfo {
        std::int32_t callbackid = 0;
        std::string name;
        std::string title, msg, okBtn, cancelBtn;
        std::string rejectTitle, rejectMsg, rejectOkBtn, rejectCancelBtn;
        std::string titleGoSet, msgGoSet, okBtnGoSet, cancelBtnGoSet;
    };

    static constexpr const char* CONFIG_FILE = "permission_config.json";
    /// The Android-side class that asks the system.
    static constexpr const char* GRANT_PLUGIN_CLASS = "GrantPlugin";

    /// The live component, set when it wakes; null until then and after it goes.
    static Grant* Instance();
    /// The file's address in the packaged streaming-assets folder.
    static std::string GetStreamingAssetPath(std::string_view file);
    /// The Android permission id of a permission name; empty for a name that is not known.
    static std::string_view AndroidPermissionId(std::string_view name);
    /// "GRANTED", "DENY" or "DENY_DONT_ASK".
    static const char* StateName(std::int32_t state);

    /// Asks for the permission with its configured dialogs; the callback receives the state. A name
    /// without configuration is answered DENY at once.
    void CheckPermission(const std::string& permission, CheckCallback callback);
    /// The current state, asked of the Android side; an unknown name is DENY without asking.
    std::int32_t GetPermissionState(const std::string& name);
    /// The Android side's answer: {"callbackid": id, "ret": "0" | "1" | "2"}.
    void onCheckPermissionResult(std::string_view json);

    /// Set once the configuration file was read, whether or not it could be used.
    bool inited = false;
    std::optional<kiln::android::AndroidJavaClass> grantPluginCls;
    std::map<std::int32_t, CheckCallback> callbackMap;
    std::map<std::string, CheckPermissionInfo, std::less<>> checkPermissionInfoMap;
    std::int32_t callbackIndex = 0;

    static void Describe(kiln::TypeBuilder<Grant>& type);

private:
    void Awake() override;
    void OnDestroy() override;
    kiln::Routine LoadConfig();
    const kiln::android::AndroidJavaClass& Plugin() const;
};

/// A permission as the voice and camera components show it to the scripts.
enum class ScriptPermission : std::int32_t { ALLOW = 0, DENY = 1, NOT_CONFIRM = 2 };
/// "ALLOW", "DENY" or "NOT_CONFIRM".
const char* ScriptPermissionName(ScriptPermission permission);
/// `current` after Grant's state: GRANTED allows, DENY is not yet confirmed, DENY_DONT_ASK denies; any
/// other state leaves it as it is.
ScriptPermission ScriptPermissionOf(std::int32_t state, ScriptPermission current);
/// Reads Grant's state of the permission `name` into `permission`. Without a live Grant nothing can be
/// read: `permission` stays, and a warning names `context`.
void ReadScriptPermission(const std::string& name, ScriptPermission& permission, const kiln::Object* context);

/// The start-up's wait for the permission helper: resumed once per frame until Grant's instance exists
/// and has read its configuration.
kiln::Routine WaitPlatformUtilInitDone();

}  // namespace hbr::PlatformUtil

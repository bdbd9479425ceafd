#pragma once
// Save2Gallery: saves pictures into the device gallery and lets the player pick an image, through the
// Android-side classes Save2GalleryUtil and saveActivity. Their answers come back as the messages
// onSaveResult and onGetImagePath and go to the one stored callback of each kind: a new request
// replaces the callback of a request still waiting. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr::PlatformUtil {

class Save2Gallery final : public kiln::ScriptComponent {
public:
    /// Receives whether the picture was saved.
    using CheckCallback = std::function<void(bool)>;
    /// Receives the picked image's path as the Android side gave it (empty when nothing was picked).
    using GetPathCallback = std::function<void(const std::string&)>;

    static constexpr const char* GALLERY_CLASS = "Save2GalleryUtil";
    static constexpr const char* ACTIVITY_CLASS = "saveActivity";

    /// The live component, set when it wakes; null until then and after it goes.
    static Save2Gallery* Instance();

    void doSave2Gallery(const std::string& path, CheckCallback callback);
    /// The two numbers mean what the Android side makes of them; they pass unchanged.
    void getImagePath(std::int32_t type, std::int32_t fromType, GetPathCallback getPath);
    /// The save answer: saved exactly when the text is "true".
    void onSaveResult(std::string_view text);
    void onGetImagePath(std::string_view path);

    CheckCallback callback;
    std::int32_t callbackIndex = 0;  ///< Kept with the stored fields; nothing counts with it.
    GetPathCallback getPathCallback;
    std::optional<kiln::android::AndroidJavaClass> galleryCls;

    static void Describe(kiln::TypeBuilder<Save2Gallery>& type);

private:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace hbr::PlatformUtil

/*
 * Bridges gallery requests to static Java methods and passes their answers on to stored callbacks.
 * Awake publishes the live instance and prepares the gallery class; each request stores its
 * callback before calling Java, and the message handlers registered in Describe invoke it later.
 */
#include "platform/save2_gallery.h"

#include <utility>

#include "kiln/core/log_stream.h"
#include "platform/live_instance.h"

namespace hbr::PlatformUtil {
Save2Gallery* Save2Gallery::Instance() {
    return LiveInstance<Save2Gallery>::Get();
}

void Save2Gallery::Describe(kiln::TypeBuilder<Save2Gallery>& type) {
    type.Message<&Save2Gallery::onSaveResult>("onSaveResult");
    type.Message<&Save2Gallery::onGetImagePath>("onGetImagePath");
}

void Save2Gallery::Awake() {
    LiveInstance<Save2Gallery>::Wake(*this);
    // A failure here is logged rather than thrown, so the component stays live. If creating the
    // class itself fails, galleryCls stays empty and doSave2Gallery throws.
    try {
        galleryCls.emplace(GALLERY_CLASS);
        galleryCls->CallStatic("Initialize", Name());
    } catch (const std::exception& error) {
        kiln::debug::Exception(error, this);
    }
}

void Save2Gallery::OnDestroy() {
    LiveInstance<Save2Gallery>::Destroyed(*this);
}

void Save2Gallery::doSave2Gallery(const std::string& path, CheckCallback saved) {
    callback = std::move(saved);
    if (!galleryCls) throw kiln::android::JavaException("java.lang.NullPointerException");
    galleryCls->CallStatic("doSaveImage2Gallery", path);
}

void Save2Gallery::getImagePath(std::int32_t type, std::int32_t fromType, GetPathCallback getPath) {
    getPathCallback = std::move(getPath);
    // Looks the class up per request, so picking an image does not depend on galleryCls.
    kiln::android::AndroidJavaClass(ACTIVITY_CLASS).CallStatic("getImagePath", type, fromType);
}

void Save2Gallery::onSaveResult(std::string_view text) {
    // The callback stays stored: a later answer reaches it too.
    if (callback) callback(text == "true");
}

void Save2Gallery::onGetImagePath(std::string_view path) {
    if (getPathCallback) getPathCallback(std::string(path));
}

}  // namespace hbr::PlatformUtil

#pragma once
// ResUtils: paths over the app's folders, as the resource subsystem and the boot join them, and a
// get-or-add for components. Paths are texts with "/" between their parts.

#include <string>
#include <string_view>

#include "kiln/core/sceno.h"

namespace hbr::res::ResUtils {

/// The app's streaming-assets folder, taken on first use (after the player has set the app package).
const std::string& StreamingAssetPath();

/// The persistent data folder joined with `path`.
std::string GetGoodPathForWrite(std::string_view path);
/// The same as GetGoodPathForWrite.
std::string GetPersistentDataPath(std::string_view name);
/// The streaming-assets folder joined with `name`.
std::string GetStreamingAssetPath(std::string_view name);
/// The address of a file inside the app package for a web request: "jar:file://" + the application data
/// path + "!/assets", joined with `name`.
std::string GetStreamingAssetPath4WWW(std::string_view name);
/// The streaming-assets folder joined with `path`, every "\" turned into "/".
std::string getAndroidFilePathInAssets(std::string_view path);

/// g's component of type T, added when it has none.
template <class T>
T* GetOrAddComponent(kiln::Sceno& g) {
    if (T* found = g.GetComponent<T>()) return found;
    return g.AddComponent<T>();
}

}  // namespace hbr::res::ResUtils

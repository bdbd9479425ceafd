/*
 * Builds full paths by joining a relative name to the persistent data folder, the streaming assets
 * folder or a jar URL into the app package.
 */
#include "res/helpers/res_utils.h"

#include <algorithm>
#include <optional>

#include "kiln/core/process_state.h"
#include "kiln/io/paths.h"
#include "services/manifest/bundle_location.h"

namespace hbr::res::ResUtils {
namespace {

struct Folders {
    std::optional<std::string> streamingAssets;
};

}  // namespace

const std::string& StreamingAssetPath() {
    // Asked for outside the state's making, which holds the process states' lock.
    Folders& folders = kiln::ProcessState<Folders>::Get();
    // The folder is looked up on the first call only; later calls return a reference to the stored
    // string.
    if (!folders.streamingAssets) folders.streamingAssets = kiln::io::StreamingAssetsPath();
    return *folders.streamingAssets;
}

std::string GetGoodPathForWrite(std::string_view path) {
    return JoinPath(kiln::io::PersistentDataPath(), path);
}

std::string GetPersistentDataPath(std::string_view name) {
    return GetGoodPathForWrite(name);
}

std::string GetStreamingAssetPath(std::string_view name) {
    return JoinPath(StreamingAssetPath(), name);
}

std::string GetStreamingAssetPath4WWW(std::string_view name) {
    return JoinPath("jar:file://" + kiln::io::DataPath() + "!/assets", name);
}

std::string getAndroidFilePathInAssets(std::string_view path) {
    std::string joined = JoinPath(StreamingAssetPath(), path);
    std::replace(joined.begin(), joined.end(), '\\', '/');
    return joined;
}

}  // namespace hbr::res::ResUtils

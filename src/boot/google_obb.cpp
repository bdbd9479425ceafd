#include "boot/google_obb.h"

#include <optional>
#include <string>

#include "kiln/core/log_stream.h"
#include "native/obb_downloader/obb_downloader.h"

namespace hbr {
namespace {

/// "Main = ..." and the file's part of the path, or " NOT AVAILABLE".
std::string Line(const char* kind, const std::optional<std::string>& path, const std::string& folder) {
    std::string line = std::string(kind) + " = ...";
    if (!path) return line + " NOT AVAILABLE";
    return line + (path->starts_with(folder) ? path->substr(folder.size()) : *path);
}

}  // namespace

bool GoogleOBB::StartFetch() {
    m_obbDownloader = &obb_downloader::Downloader::Get();
    if (!m_obbDownloader->IsAvailable()) {
        kiln::debug::Log("The store's expansion-file downloader works only on an Android device");
        return false;
    }
    const std::optional<std::string> folder = m_obbDownloader->GetExpansionFilePath();
    if (!folder) {
        kiln::debug::Log("External storage is not available!");
        return false;
    }
    const std::optional<std::string> main = m_obbDownloader->GetMainOBBPath();
    const std::optional<std::string> patch = m_obbDownloader->GetPatchOBBPath();
    kiln::debug::Log(Line("Main", main, *folder));
    kiln::debug::Log(Line("Patch", patch, *folder));
    if (main) return false;
    m_obbDownloader->FetchOBB();
    return true;
}

bool GoogleOBB::FetchFinish() {
    if (!m_obbDownloader) m_obbDownloader = &obb_downloader::Downloader::Get();
    return m_obbDownloader->GetMainOBBPath().has_value();
}

}  // namespace hbr

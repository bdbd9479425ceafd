/*
 * Checks picture files, packs them into multipart forms and posts them through HttpSrv. The
 * checked calls, uploadAvatar and sendMoment, test each path with Sendable and then pass on to the
 * Data variants, which read the files, build the form and hand it to Post. The Data variants can
 * also be called directly and then work without that test. The only state is the replaceable
 * instance, which the static methods do not use.
 */
#include "services/http/zone_mgr.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "kiln/core/process_state.h"
#include "kiln/net/form.h"
#include "services/http/http_srv.h"

namespace hbr {
namespace {

struct ZoneMgrState {
    // Made together with the state, so Instance is not null unless SetInstance is given a null
    // pointer.
    std::shared_ptr<ZoneMgr> instance = std::make_shared<ZoneMgr>();
};

struct Picture {
    const char* extension;
    const char* mimeType;
};

/// The picture kind a path names: substring tests on the whole path, JPEG first.
std::optional<Picture> KindOf(const std::string& path) {
    // The extension returned is the one used for the upload's file name, so "cat.jpeg" is sent as
    // ".jpg". The tests are case-sensitive: "cat.PNG" has no kind.
    if (path.find(".jpg") != std::string::npos || path.find(".jpeg") != std::string::npos)
        return Picture{".jpg", "image/jpeg"};
    if (path.find(".png") != std::string::npos) return Picture{".png", "image/png"};
    return std::nullopt;
}

bool Sendable(const std::string& path) {
    // With the error_code overload a file system error, such as a denied directory, makes the
    // answer false instead of throwing.
    std::error_code ignored;
    return KindOf(path) && std::filesystem::is_regular_file(path, ignored);
}

std::string ReadWhole(const std::string& path) {
    // Binary mode keeps the bytes as they are; text mode would translate line ends on Windows and
    // damage the picture.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open the picture " + path);
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw std::runtime_error("cannot read the picture " + path);
    return bytes;
}

/// The form goes with its own Content-Type: a multipart body is unreadable without its boundary.
std::int32_t Post(std::string url, std::string token, const kiln::net::Form& form) {
    std::map<std::string, std::string> header{{"moment-token", std::move(token)},
                                              {"Content-Type", form.ContentType()}};
    // Without a running scene host this throws, and the exception passes through to the caller; -1
    // stands only for a refused path.
    return Service::HttpSrv::http_post_custom_form(std::move(url), form, std::move(header));
}

}  // namespace

std::shared_ptr<ZoneMgr> ZoneMgr::Instance() {
    // Callers get a shared pointer of their own, so an instance they hold stays alive after
    // SetInstance has replaced it.
    return kiln::ProcessState<ZoneMgrState>::Get().instance;
}

void ZoneMgr::SetInstance(std::shared_ptr<ZoneMgr> instance) {
    kiln::ProcessState<ZoneMgrState>::Get().instance = std::move(instance);
}

std::int32_t ZoneMgr::uploadAvatar(std::string url, std::string token, std::string imgPath) {
    if (!Sendable(imgPath)) return -1;
    return uploadAvatarData(std::move(url), std::move(token), std::move(imgPath));
}

std::int32_t ZoneMgr::sendMoment(std::string url, std::string token, std::string content,
                                 std::vector<std::string> imgPaths) {
    // All paths are tested before any file is read, so one bad path stops the whole post. An empty
    // list passes and sends the text alone.
    for (const std::string& path : imgPaths)
        if (!Sendable(path)) return -1;
    return sendMomentData(std::move(url), std::move(token), std::move(content), std::move(imgPaths));
}

std::int32_t ZoneMgr::uploadAvatarData(std::string url, std::string token, std::string imgPath) {
    kiln::net::Form form;
    // ReadWhole throws if the file has vanished since the check. That happens before Post, so no
    // request number is used up.
    if (const auto kind = KindOf(imgPath))
        form.AddBinaryData("photo", ReadWhole(imgPath), std::string("photo") + kind->extension,
                           kind->mimeType);
    return Post(std::move(url), std::move(token), form);
}

std::int32_t ZoneMgr::sendMomentData(std::string url, std::string token, std::string content,
                                     std::vector<std::string> imgPaths) {
    kiln::net::Form form;
    form.AddField("content", std::move(content));
    for (std::size_t i = 0; i < imgPaths.size(); ++i) {
        const auto kind = KindOf(imgPaths[i]);
        if (!kind) continue;
        // The number follows the position in the list, not the count of pictures sent: "a.png",
        // "b.gif", "c.jpg" give "photo-1.png" and "photo-3.jpg".
        const std::string field = "photo-" + std::to_string(i + 1);
        form.AddBinaryData(field, ReadWhole(imgPaths[i]), field + kind->extension, kind->mimeType);
    }
    return Post(std::move(url), std::move(token), form);
}

}  // namespace hbr

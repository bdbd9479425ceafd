#pragma once
// The two uploads of the game's social feature: a new avatar picture, and a post (a moment) of a text and
// any number of pictures. Each is a multipart form posted through the HTTP service with the access token
// in the "moment-token" header; the result arrives in HttpSrv::events() under the returned number. Where
// the server is and what it answers are the scripts' business. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hbr {

class ZoneMgr {
public:
    /// The one instance, there from the start; it has no state, and the scripts may put another in
    /// its place.
    static std::shared_ptr<ZoneMgr> Instance();
    static void SetInstance(std::shared_ptr<ZoneMgr> instance);

    /// -1 when `imgPath` names no file or contains none of ".jpg", ".jpeg", ".png" (case matters);
    /// otherwise the request number of uploadAvatarData.
    static std::int32_t uploadAvatar(std::string url, std::string token, std::string imgPath);
    /// -1, and nothing sent, when any path names no file or has none of the extensions; otherwise the
    /// request number of sendMomentData.
    static std::int32_t sendMoment(std::string url, std::string token, std::string content,
                                   std::vector<std::string> imgPaths);

    /// Posts the avatar form: the picture as "photo", named "photo.jpg" or "photo.png".
    static std::int32_t uploadAvatarData(std::string url, std::string token, std::string imgPath);
    /// Posts the moment form: "content", then picture n (from 1, in list order) as "photo-n", named
    /// "photo-n.jpg" or "photo-n.png". A path with none of the extensions is skipped but uses its number.
    static std::int32_t sendMomentData(std::string url, std::string token, std::string content,
                                       std::vector<std::string> imgPaths);
};

}  // namespace hbr

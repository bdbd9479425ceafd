#pragma once
// Pictures that come as URLs or local file paths, put on UI images. A request is served from the local
// file when the text names one, else from the disk cache (image_cache.h), else by downloading it; a
// download of a picture type is kept in the cache as PNG. Many images may wait for one URL, and one load
// per URL runs at a time. Each load ends with one IMG_DOWNLOAD_DONE notify through the stage manager,
// whose routines the loads are:
//
//     "DownloadImage", url, false, 0            the download failed, or its picture cannot be decoded
//     "DownloadImage", url, true, bytes         downloaded
//     "LoadLocalImage" or "LoadLocalCacheImage", url, true, bytes     read from the file or the cache
//     "LoadLocalImage" or "LoadLocalCacheImage", url, false, 0        unreadable; a bad cache file goes
//
// A download answered with a type other than a picture shows nothing and notifies nothing. A URL whose
// load has ended in any way, also with the stage manager that ran it, can be asked for again.
//
// ImageLoader2 books every image and texture under a category of the caller's, so that UnloadAll
// releases a category's pictures at once, and it shows a URL only on images whose latest request it is.
// ImageLoader, the older one, has no categories and never destroys what it made. Main thread only.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/core/object.h"

namespace kiln {
class Sprite;
class Texture2D;
}  // namespace kiln
namespace kiln::ui {
class Image;
}

namespace hbr::res {

using WaitingImages = std::vector<kiln::Ref<kiln::ui::Image>>;
/// URL → the images waiting for it, while its load runs.
using LoadingImages = std::unordered_map<std::string, WaitingImages>;

class ImageLoader {
public:
    /// Shows the picture on the image once it is there. Throws std::runtime_error, changing nothing,
    /// when no stage manager runs.
    static void SetAsyncImage(kiln::ui::Image& image, const std::string& url);
    static const LoadingImages& LoadingListMap();

    static std::string GetImgCacheDir(std::string_view url);
    static std::string GetImgCachePath(std::string_view url);
    static std::string GetHeadPath();
};

class ImageLoader2 {
public:
    struct State {
        LoadingImages LoadingListMap;
        /// The URL each image was last asked to show and has not shown yet.
        std::unordered_map<kiln::Ref<kiln::ui::Image>, std::string> Image2Path;
        /// The images asked for under each category, once per request.
        std::unordered_map<std::string, WaitingImages> Catetory2Image;
        /// The textures made for the loads of each category.
        std::unordered_map<std::string, std::vector<kiln::Ref<kiln::Texture2D>>> Catetory2Tex;
        /// The sprite made for each texture this loader shows; it goes with the texture.
        std::unordered_map<kiln::Ref<kiln::Texture2D>, kiln::Ref<kiln::Sprite>> texSprites;
    };
    static State& Get();

    /// Shows the picture on the image once it is there, unless the image is asked for another URL in
    /// the meantime or the category is released. Throws std::runtime_error, changing nothing, when no
    /// stage manager runs.
    static void SetAsyncImage(kiln::ui::Image& image, const std::string& url, const std::string& category);
    /// Blanks the category's images and destroys its textures.
    static void UnloadAll(const std::string& category);
    /// Downloads the picture for the scripts, uncached and unbooked: the texture comes with the notify
    /// (after the byte count) and is the scripts' from then on. The image and category are not used.
    static void DownloadImage4Lua(kiln::ui::Image* image, const std::string& url,
                                  const std::string& category);
    /// Gives the image a sprite of the whole texture, pivot at its centre.
    static void SetTex(kiln::ui::Image& image, kiln::Texture2D& texture);
    /// Destroys the texture (and the sprite made for it).
    static void UnloadTex(kiln::Texture2D* texture);

    static std::string GetImgCacheDir(std::string_view url);
    static std::string GetImgCachePath(std::string_view url);
    static std::string GetHeadPath();
};

}  // namespace hbr::res

/*
 * Loads pictures for UI images from a local file, the disk cache or the network. Request puts an
 * image on its URL's waiting list, and the first request for a URL starts a Route that later ones
 * join. The Route fetches the bytes, lets a PictureJob decode them on a worker, then builds
 * texture and sprite and hands the sprite to the waiting images that still want it. ImageLoader2
 * also books images and textures by category, so that UnloadAll can drop them together.
 * ScriptDownload stands apart: it uses neither waiting list nor cache and delivers its texture in
 * the notification.
 */
#include "res/images/image_loader.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "kiln/assets/worker_pool.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/routine.h"
#include "kiln/io/file_writer.h"
#include "kiln/net/web_request.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/image.h"
#include "res/images/image_cache.h"
#include "services/global/hbr_global.h"
#include "services/global/notify_host.h"
#include "services/unique_string.h"

namespace hbr::res {
namespace {

/// The two loaders differ in their books and in which waiting images get the picture.
enum class Flavour { Plain, Categorised };
// Where a Route gets its bytes. Only Download checks the content type and writes a cache file;
// only Cache deletes its file when the load fails.
enum class Source { Local, Cache, Download };

// The waiting images of ImageLoader by URL. ImageLoader2 has a map of its own, so a URL asked for
// through both loaders at once is loaded twice.
struct PlainState {
    LoadingImages LoadingListMap;
};

LoadingImages& Loading(Flavour flavour) {
    if (flavour == Flavour::Plain) return kiln::ProcessState<PlainState>::Get().LoadingListMap;
    return ImageLoader2::Get().LoadingListMap;
}

/// The loading map, when its state still exists (it may have been dropped before a route's end).
LoadingImages* PeekLoading(Flavour flavour) {
    // Peek can give null, unlike Get, whose result is used as a reference. PendingUrl's destructor
    // needs this, since it may run after the state has gone.
    if (flavour == Flavour::Plain) {
        PlainState* state = kiln::ProcessState<PlainState>::Peek();
        return state ? &state->LoadingListMap : nullptr;
    }
    ImageLoader2::State* state = kiln::ProcessState<ImageLoader2::State>::Peek();
    return state ? &state->LoadingListMap : nullptr;
}

/// A route's hold on its URL: the waiting list leaves the loading map when the route takes it or,
/// failing that, when the route ends however it ends (its stage manager destroyed included), so that
/// the URL can be asked for again.
class PendingUrl {
public:
    PendingUrl(Flavour flavour, std::string url) : flavour(flavour), url(std::move(url)) {}
    ~PendingUrl() {
        // Once taken, the URL's entry (if any) is a later request's own load.
        if (taken) return;
        if (LoadingImages* loading = PeekLoading(flavour)) loading->erase(url);
    }
    PendingUrl(const PendingUrl&) = delete;
    PendingUrl& operator=(const PendingUrl&) = delete;

    /// The images waiting now; a request made from here on starts a load of its own.
    WaitingImages Take() {
        taken = true;
        WaitingImages waiting;
        LoadingImages& loading = Loading(flavour);
        if (auto found = loading.find(url); found != loading.end()) {
            // The list is moved out, so the caller walks its own copy while new requests for the
            // URL build a fresh entry. Without an entry the result is empty.
            waiting = std::move(found->second);
            loading.erase(found);
        }
        return waiting;
    }

private:
    Flavour flavour;
    std::string url;
    bool taken = false;
};

/// Decodes a picture on a worker and, when asked, writes its PNG form to the cache, whole or not at all.
class PictureJob final : public kiln::AsyncOperation {
public:
    static std::shared_ptr<PictureJob> Start(std::string bytes, std::string name, std::string cacheFile) {
        auto job = std::make_shared<PictureJob>();
        // The worker's closure shares ownership of the job, so the job stays valid even if the
        // waiting route is destroyed first.
        kiln::WorkerPool::Run([job, bytes = std::move(bytes), name = std::move(name),
                               cacheFile = std::move(cacheFile)] { job->Run(bytes, name, cacheFile); });
        return job;
    }

    // The acquire pairs with the release store at the end of Run: once this gives true, the plain
    // fields the worker wrote can be read.
    bool IsDone() const override { return done.load(std::memory_order_acquire); }

    // Read once done.
    std::optional<kiln::DecodedPicture> picture;
    std::string failure;       ///< Why there is no picture.
    // Kept apart from `failure` because a picture that could not be cached is still shown.
    std::string cacheFailure;  ///< Why the cache file was not written.

private:
    // Runs on the worker. Errors are turned into texts rather than thrown, so that the final store
    // is reached and the waiting route resumes.
    void Run(const std::string& bytes, const std::string& name, const std::string& cacheFile) {
        try {
            picture = kiln::Texture2D::DecodePixels(bytes, name);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // An empty cacheFile means that nothing is to be written. What is written is always PNG,
        // whatever format was downloaded.
        if (picture && !cacheFile.empty()) {
            try {
                const std::filesystem::path file(cacheFile);
                std::filesystem::create_directories(file.parent_path());
                kiln::io::WriteFileAtomically(
                    file, kiln::Texture2D::EncodePNG(picture->pixels, picture->width, picture->height));
            } catch (const std::exception& error) {
                cacheFailure = error.what();
            }
        }
        // Must stay the last step: after it the route may read, and move away, the fields above.
        done.store(true, std::memory_order_release);
    }

    std::atomic<bool> done{false};
};

NotifyHost* Host() {
    return HbrGlobal::State().stageMgr.Raw();
}

// Callers run this before they change any book, so a request without a stage manager throws and
// leaves no waiting entry that no route would ever clear.
NotifyHost& RequireHost(const std::string& url) {
    NotifyHost* host = Host();
    if (!host) throw std::runtime_error("no stage manager runs: the picture " + url + " is not loaded");
    return *host;
}

// Without a stage manager the message is dropped quietly, unlike in RequireHost, because a
// finished load has nobody left to tell.
void Notify(ScriptArgs args) {
    if (NotifyHost* host = Host()) host->Notify(args);
}

// The name goes into both the log lines and the notification, so listeners can tell the three
// routes apart.
const char* RouteName(Source source) {
    switch (source) {
        case Source::Local: return "LoadLocalImage";
        case Source::Cache: return "LoadLocalCacheImage";
        case Source::Download: break;
    }
    return "DownloadImage";
}

std::string Address(Source source, const std::string& url) {
    switch (source) {
        case Source::Local: return "file:///" + url;
        case Source::Cache: return "file:///" + ImageCache::GetImgCacheDir(url);
        case Source::Download: break;
    }
    return url;
}

// The error_code form gives false instead of throwing, so a web address can be tested here like
// any path.
bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/// Whether a response's Content-Type names a picture; a missing one does not.
bool IsPictureType(const std::optional<std::string>& contentType) {
    if (!contentType) return false;
    // Lower-cased and searched as a substring, so "image/PNG; q=1" passes while "image/webp" does
    // not.
    const std::string type = UniqueString::ToLower(*contentType);
    for (const char* picture : {"jpg", "jpeg", "png", "gif"})
        if (type.find(picture) != std::string::npos) return true;
    return false;
}

// Images can go away while their load runs, so this is asked again before a sprite is set or
// cleared.
bool Alive(const kiln::ui::Image* image) {
    return image && !image->IsDestroying();
}

/// The sprite of the whole texture, pivot at its centre; ImageLoader2's are kept to go with it.
kiln::Ref<kiln::Sprite> SpriteOf(kiln::Texture2D& texture, bool kept) {
    auto make = [&texture] {
        const kiln::Rect whole{0, 0, static_cast<float>(texture.width()),
                               static_cast<float>(texture.height())};
        kiln::Ref<kiln::Sprite> sprite =
            kiln::Sprite::Create(&texture, whole, {0.5f, 0.5f}, 100, kiln::SpriteMeshType::FullRect);
        sprite->SetName(texture.Name());
        return sprite;
    };
    if (!kept) return make();
    // The index operator adds a null entry on first use, which is filled just below; later calls
    // for the same texture get the same sprite.
    kiln::Ref<kiln::Sprite>& sprite = ImageLoader2::Get().texSprites[kiln::Ref<kiln::Texture2D>(&texture)];
    if (!sprite) sprite = make();
    return sprite;
}

void DestroyTexture(kiln::Texture2D* texture) {
    if (!texture) return;
    ImageLoader2::State& state = ImageLoader2::Get();
    if (auto found = state.texSprites.find(kiln::Ref<kiln::Texture2D>(texture));
        found != state.texSprites.end()) {
        // The sprite and its map entry go before the texture, because the entry is keyed by that
        // texture.
        kiln::Destroy(found->second);
        state.texSprites.erase(found);
    }
    kiln::Destroy(texture);
}

/// Whether a waiting image gets the picture of `url`, loaded for `category`.
bool Qualifies(Flavour flavour, const kiln::Ref<kiln::ui::Image>& image, const std::string& url,
               const std::string& category) {
    // For a categorised load the image must still want this URL. If it asked for A and then B,
    // Image2Path holds B, so A's route passes it over. After UnloadAll both the image's path and
    // the category are gone, so a late load sets nothing.
    if (!Alive(image.Raw()) || !image->enabled()) return false;
    if (flavour == Flavour::Plain) return true;
    ImageLoader2::State& state = ImageLoader2::Get();
    const auto asked = state.Image2Path.find(image);
    return asked != state.Image2Path.end() && asked->second == url && state.Catetory2Image.contains(category);
}

// The texts are taken by value, since the routine lives on across its waits after the caller has
// returned.
kiln::Routine Route(Flavour flavour, Source source, std::string url, std::string category) {
    // Declared first, so that each way out of the routine, early returns included, frees the URL.
    PendingUrl pending(flavour, url);
    const char* what = RouteName(source);
    std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(Address(source, url));
    request->Send();
    kiln::AsyncOperationRef sent = request;
    co_yield sent;
    // A download that is not a picture ends here without a log line or notification; the
    // destructor of `pending` drops the waiting list.
    if (source == Source::Download && request->Error().empty() &&
        !IsPictureType(request->ResponseHeader("CONTENT-TYPE")))
        co_return;
    std::shared_ptr<PictureJob> job;
    if (request->Error().empty()) {
        job = PictureJob::Start(request->Text(), url,
                                source == Source::Download ? ImageCache::GetImgCacheDir(url) : std::string());
        kiln::AsyncOperationRef decoding = job;
        co_yield decoding;
    }
    // Either the request failed and there is no job, or the job could not decode the bytes; the
    // reason comes from whichever applies.
    if (!job || !job->picture) {
        const std::string reason = job ? job->failure : request->Error();
        kiln::debug::Warning(std::string(what) + " " + url + ": " + reason);
        // Removing the unusable cache file makes the next request for this URL fall through to a
        // download. A failed removal is ignored.
        if (source == Source::Cache) {
            std::error_code ignored;
            std::filesystem::remove(ImageCache::GetImgCacheDir(url), ignored);
        }
        // Taken before the notification, so a listener that asks for the URL again starts a new
        // load instead of joining this finished one.
        pending.Take();
        Notify({NotifyType::IMG_DOWNLOAD_DONE, what, url, false, 0});
        co_return;
    }
    if (!job->cacheFailure.empty())
        kiln::debug::Warning("DownloadImage " + url + " is not cached: " + job->cacheFailure);
    // The size as received, not the size of the decoded pixels.
    const std::size_t bytes = request->Text().size();
    kiln::Ref<kiln::Texture2D> texture = kiln::Texture2D::FromPixels(std::move(*job->picture), url);
    // Booked under the category of the request that started the load, even when images from other
    // categories have joined it; UnloadAll of that category destroys the texture.
    if (flavour == Flavour::Categorised) ImageLoader2::Get().Catetory2Tex[category].push_back(texture);
    const kiln::Ref<kiln::Sprite> sprite = SpriteOf(*texture, flavour == Flavour::Categorised);
    // The list is taken only now, so images that joined during the request or the decoding are
    // served too.
    for (const kiln::Ref<kiln::ui::Image>& image : pending.Take()) {
        if (!Qualifies(flavour, image, url, category)) continue;
        image->SetSprite(sprite.Raw());
        // The wish is fulfilled and leaves the book. An image listed twice for the same URL is
        // therefore set once, as its second turn no longer qualifies.
        if (flavour == Flavour::Categorised) ImageLoader2::Get().Image2Path.erase(image);
    }
    Notify({NotifyType::IMG_DOWNLOAD_DONE, what, url, true, bytes});
}

// Differs from Route in that it checks no content type, logs no failure and sets no image. On
// success the texture is the extra last argument of the notification; a failure sends none.
kiln::Routine ScriptDownload(std::string url) {
    std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(url);
    request->Send();
    kiln::AsyncOperationRef sent = request;
    co_yield sent;
    std::shared_ptr<PictureJob> job;
    if (request->Error().empty()) {
        job = PictureJob::Start(request->Text(), url, {});
        kiln::AsyncOperationRef decoding = job;
        co_yield decoding;
    }
    if (!job || !job->picture) {
        Notify({NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", url, false, 0});
        co_return;
    }
    const std::size_t bytes = request->Text().size();
    kiln::Ref<kiln::Texture2D> texture = kiln::Texture2D::FromPixels(std::move(*job->picture), url);
    Notify({NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", url, true, bytes, texture});
}

/// Joins the URL's running load, or starts one from the file, the cache or the network.
void Request(Flavour flavour, kiln::ui::Image& image, const std::string& url, const std::string& category,
             NotifyHost& host) {
    LoadingImages& loading = Loading(flavour);
    // try_emplace tells a first request from a later one. Three images asking for one URL give one
    // route and a waiting list of three.
    const auto [waiting, added] = loading.try_emplace(url);
    waiting->second.emplace_back(&image);
    if (!added) return;
    // The URL is tried as a local file path first, then its cache file, and the network comes
    // last.
    const Source source = IsFile(url)                               ? Source::Local
                          : IsFile(ImageCache::GetImgCacheDir(url)) ? Source::Cache
                                                                    : Source::Download;
    // Started only after the image is on the list, so the route finds it there.
    host.StartRoutine(Route(flavour, source, url, category));
}

}  // namespace

// ---- ImageLoader ----

void ImageLoader::SetAsyncImage(kiln::ui::Image& image, const std::string& url) {
    Request(Flavour::Plain, image, url, {}, RequireHost(url));
}

const LoadingImages& ImageLoader::LoadingListMap() {
    return Loading(Flavour::Plain);
}

std::string ImageLoader::GetImgCacheDir(std::string_view url) {
    return ImageCache::GetImgCacheDir(url);
}
std::string ImageLoader::GetImgCachePath(std::string_view url) {
    return ImageCache::GetImgCachePath(url);
}
std::string ImageLoader::GetHeadPath() {
    return ImageCache::GetHeadPath();
}

// ---- ImageLoader2 ----

ImageLoader2::State& ImageLoader2::Get() {
    return kiln::ProcessState<State>::Get();
}

void ImageLoader2::SetAsyncImage(kiln::ui::Image& image, const std::string& url,
                                 const std::string& category) {
    NotifyHost& host = RequireHost(url);
    State& state = Get();
    const kiln::Ref<kiln::ui::Image> key(&image);
    // Overwrites an earlier URL of the same image, which is how a newer request wins over one
    // still loading.
    state.Image2Path[key] = url;
    state.Catetory2Image[category].push_back(key);
    Request(Flavour::Categorised, image, url, category, host);
}

// Images let go of their sprites before the textures are destroyed, so none of the category's
// images is left showing a destroyed sprite. An unknown category changes nothing.
void ImageLoader2::UnloadAll(const std::string& category) {
    State& state = Get();
    if (auto images = state.Catetory2Image.find(category); images != state.Catetory2Image.end()) {
        for (const kiln::Ref<kiln::ui::Image>& image : images->second) {
            if (Alive(image.Raw())) image->SetSprite(nullptr);
            // Loads still running for this image then fail the check in Qualifies.
            state.Image2Path.erase(image);
        }
        state.Catetory2Image.erase(images);
    }
    if (auto textures = state.Catetory2Tex.find(category); textures != state.Catetory2Tex.end()) {
        // The list is moved out and its entry erased before the destruction begins, so the book no
        // longer names these textures while they go.
        const std::vector<kiln::Ref<kiln::Texture2D>> made = std::move(textures->second);
        state.Catetory2Tex.erase(textures);
        for (const kiln::Ref<kiln::Texture2D>& texture : made) DestroyTexture(texture.Raw());
    }
}

// The image and the category are ignored; the script gets its texture from the notification.
void ImageLoader2::DownloadImage4Lua(kiln::ui::Image*, const std::string& url, const std::string&) {
    RequireHost(url).StartRoutine(ScriptDownload(url));
}

void ImageLoader2::SetTex(kiln::ui::Image& image, kiln::Texture2D& texture) {
    // Uses the kept sprite, so several images given one texture share a sprite, and UnloadTex
    // destroys it with the texture.
    image.SetSprite(SpriteOf(texture, true).Raw());
}

void ImageLoader2::UnloadTex(kiln::Texture2D* texture) {
    DestroyTexture(texture);
}

std::string ImageLoader2::GetImgCacheDir(std::string_view url) {
    return ImageCache::GetImgCacheDir(url);
}
std::string ImageLoader2::GetImgCachePath(std::string_view url) {
    return ImageCache::GetImgCachePath(url);
}
std::string ImageLoader2::GetHeadPath() {
    return ImageCache::GetHeadPath();
}

}  // namespace hbr::res

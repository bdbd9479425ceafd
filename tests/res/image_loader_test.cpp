// The image loaders against a loopback server: downloads, the disk cache, local files and categories.

#include "res/images/image_loader.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <utility>

#include "kiln/core/engine.h"
#include "kiln/core/type.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/image.h"
#include "loopback_server.h"
#include "res/images/image_cache.h"
#include "res_fixture.h"
#include "services/global/hbr_global.h"
#include "services/global/notify_host.h"

namespace hbr::test {
namespace {

using kiln::ui::Image;
using res::ImageLoader;
using res::ImageLoader2;

/// The scene host the loads run on; it keeps what the scripts would be told.
class StageHost : public NotifyHost {
public:
    // The arguments are recorded before the hook runs, and the hook is moved out of onNotify
    // before it is called. A hook that starts a load which notifies in turn therefore finds
    // onNotify empty and does not run twice.
    void Notify(const ScriptArgs& args) override {
        told.push_back(args);
        if (const std::function<void()> once = std::exchange(onNotify, nullptr)) once();
    }
    std::vector<ScriptArgs> told;
    std::function<void()> onNotify;  ///< What the scripts do when next told.
};

/// A picture of `width` x `height` in one colour.
kiln::Ref<kiln::Texture2D> Picture(int width, int height, kiln::Color color) {
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, color);
    return picture;
}

// Encodes a one-colour picture and destroys the texture at once, so a call leaves no engine object
// behind. Tests rely on the same size and colour giving the same bytes: they compare the told byte
// count with Png(...).size().
std::string Png(int width, int height, kiln::Color color = {1, 0, 0, 1}) {
    kiln::Ref<kiln::Texture2D> picture = Picture(width, height, color);
    std::string bytes = picture->EncodeToPNG();
    kiln::DestroyImmediate(picture);
    return bytes;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Joins a loopback server, a data folder of the test's own and a recording stage host. The
// server's handlers run on its threads and touch just `hits`, under `lock`, and the atomic
// `released`; engine objects stay on the test's thread.
class ImageLoads : public ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        kiln::Types::Register<StageHost, NotifyHost>();
        kiln::io::SetDataFolder(data.Path());
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        Serve("/small.png", Png(4, 4), "image/png");
        Serve("/wide.png", Png(8, 2, {0, 1, 0, 1}), "image/png");
        // PNG bytes under another type: if this answer is refused, the type alone is the cause,
        // since the bytes would decode.
        Serve("/webp", Png(4, 4), "image/webp");
        Serve("/garbage", "no picture at all", "image/png");
        // Made here: engine objects belong to the main thread, not to the server's.
        const std::string slow = Png(6, 6);
        // Counts the request first and then holds the answer until `released` is set. A test can
        // thus see through Hits() that the download is under way before it changes anything around
        // it.
        server.Routes().Get("/slow.png", [this, slow](const httplib::Request&, httplib::Response& response) {
            Count("/slow.png");
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            response.set_content(slow, "image/png");
        });
        server.Routes().Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
            Count("/missing");
            response.status = 404;
        });
        server.Start();
        Stage();
    }
    void TearDown() override {
        released = true;  // No handler may hold the server up.
        ResTest::TearDown();
    }

    void Serve(const std::string& path, std::string body, std::string type) {
        server.Routes().Get(path,
                            [this, path, body, type](const httplib::Request&, httplib::Response& response) {
                                Count(path);
                                response.set_content(body, type);
                            });
    }
    void Count(const std::string& path) {
        std::lock_guard guard(lock);
        ++hits[path];
    }
    int Hits(const std::string& path) {
        std::lock_guard guard(lock);
        return hits[path];
    }
    // Makes a new host and registers it as the stage manager. A test that destroyed the first host
    // calls this again; the new `told` is empty, so counts for Told() start over at 1.
    void Stage() {
        auto* object = new kiln::Sceno("StageMgr");
        stage = object->AddComponent<StageHost>();
        HbrGlobal::State().stageMgr = kiln::Ref<NotifyHost>(stage);
    }
    static Image* MakeImage(const char* name = "Picture") {
        return (new kiln::Sceno(name, true))->AddComponent<Image>();
    }
    /// The size of the texture the image shows; 0 x 0 for none.
    static kiln::Vector2 Shown(const Image& image) {
        const kiln::Texture* texture = (image.sprite() ? image.sprite()->texture() : nullptr);
        return texture ? kiln::Vector2(texture->width(), texture->height()) : kiln::Vector2(0);
    }
    // Waits for `count` notifications in total on the current host, not for that many more. Extra
    // ones do not fail the wait, so tests compare `told` itself where the exact number matters.
    bool Told(std::size_t count) {
        return FramesUntil([&] { return stage->told.size() >= count; });
    }
    std::string Url(const std::string& path) const { return server.Url(path); }

    TempFolder data;
    LoopbackServer server;
    std::mutex lock;
    // Requests per path, counted when the handler starts and not when it answers; guarded by
    // `lock`.
    std::map<std::string, int> hits;
    std::atomic<bool> released{false};
    // A plain pointer that does not turn null when its object is destroyed; after that, Stage()
    // must set it again before Told() is used.
    StageHost* stage = nullptr;
};

TEST_F(ImageLoads, ImagesWaitingForOneUrlShareOneDownloadAndLaterOnesReadTheCache) {
    const std::string url = Url("/slow.png");
    Image* first = MakeImage();
    Image* second = MakeImage();
    ImageLoader2::SetAsyncImage(*first, url, "bag");
    ImageLoader2::SetAsyncImage(*second, url, "bag");
    Frames(3);
    EXPECT_EQ(ImageLoader2::Get().LoadingListMap.at(url).size(), 2u);
    released = true;
    ASSERT_TRUE(Told(1));
    Frames(3);
    EXPECT_EQ(Hits("/slow.png"), 1);
    const std::size_t bytes = Png(6, 6).size();
    EXPECT_EQ(stage->told,
              (std::vector<ScriptArgs>{{NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", url, true, bytes}}));
    EXPECT_EQ(Shown(*first), kiln::Vector2(6, 6));
    EXPECT_EQ(Shown(*second), kiln::Vector2(6, 6));
    EXPECT_TRUE(ImageLoader2::Get().LoadingListMap.empty());
    EXPECT_TRUE(ImageLoader2::Get().Image2Path.empty());

    // The cache holds the picture as PNG.
    const std::string cached = Read(ImageLoader2::GetImgCacheDir(url));
    ASSERT_FALSE(cached.empty());
    EXPECT_EQ(kiln::Texture2D::DecodePixels(cached, "cached").width, 6);
    Image* third = MakeImage();
    // Goes through ImageLoader, not ImageLoader2: the two share the cache folder, so a picture
    // stored by one is found by the other.
    ImageLoader::SetAsyncImage(*third, url);
    ASSERT_TRUE(Told(2));
    EXPECT_EQ(stage->told[1],
              (ScriptArgs{NotifyType::IMG_DOWNLOAD_DONE, "LoadLocalCacheImage", url, true, cached.size()}));
    EXPECT_EQ(Shown(*third), kiln::Vector2(6, 6));
    EXPECT_EQ(Hits("/slow.png"), 1);
}

TEST_F(ImageLoads, AnImageAskedForTheUrlWhileItsLoadIsToldIsServedByALoadOfItsOwn) {
    const std::string url = Url("/small.png");
    Image* first = MakeImage();
    Image* second = MakeImage();
    // The hook asks again from inside the notify of the first load. Were the second image merely
    // added to the list of that ending load, it could be dropped with the list and stay blank.
    stage->onNotify = [&] { ImageLoader2::SetAsyncImage(*second, url, "bag"); };
    ImageLoader2::SetAsyncImage(*first, url, "bag");
    ASSERT_TRUE(Told(2));
    // The second load finds the cache file, so the first one has written it by the time that load
    // looks.
    EXPECT_EQ(stage->told[1][1], ScriptValue("LoadLocalCacheImage"));
    EXPECT_EQ(Shown(*first), kiln::Vector2(4, 4));
    EXPECT_EQ(Shown(*second), kiln::Vector2(4, 4));
    EXPECT_TRUE(ImageLoader2::Get().LoadingListMap.empty());
}

TEST_F(ImageLoads, OnlyPictureTypesAreShownAndCachedAndARejectedUrlCanBeAskedAgain) {
    // Mixed case and a parameter after the semicolon: the type must be recognised as a JPEG
    // picture all the same.
    Serve("/photo", Picture(5, 3, {0, 0, 1, 1})->EncodeToJPG(), "image/JPEG; charset=binary");
    Image* photo = MakeImage();
    ImageLoader2::SetAsyncImage(*photo, Url("/photo"), "bag");
    ASSERT_TRUE(Told(1));
    EXPECT_EQ(Shown(*photo), kiln::Vector2(5, 3));
    const std::string cached = Read(ImageLoader2::GetImgCacheDir(Url("/photo")));
    // A PNG file starts with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1. With no cache file the string is empty and substr throws, which fails the test too.
    EXPECT_EQ(cached.substr(1, 3), "PNG") << "kept as PNG whatever came";

    Image* other = MakeImage();
    ImageLoader2::SetAsyncImage(*other, Url("/webp"), "bag");
    // A refused type sends no notify, so there is nothing for Told() to wait on; the emptied list
    // marks the end of the load.
    ASSERT_TRUE(FramesUntil([&] { return ImageLoader2::Get().LoadingListMap.empty(); }));
    Frames(3);
    EXPECT_EQ(stage->told.size(), 1u) << "no notify for a type that is no picture";
    EXPECT_EQ(Shown(*other), kiln::Vector2(0));
    EXPECT_FALSE(std::filesystem::exists(ImageLoader2::GetImgCacheDir(Url("/webp"))));
    ImageLoader2::SetAsyncImage(*other, Url("/webp"), "bag");
    ASSERT_TRUE(FramesUntil([&] { return Hits("/webp") == 2; }));
}

TEST_F(ImageLoads, FailedDownloadsAndUnreadablePicturesAreToldAsFalseAndCanBeAskedAgain) {
    Image* image = MakeImage();
    ImageLoader2::SetAsyncImage(*image, Url("/missing"), "bag");
    ASSERT_TRUE(Told(1));
    ImageLoader2::SetAsyncImage(*image, Url("/garbage"), "bag");
    ASSERT_TRUE(Told(2));
    EXPECT_EQ(stage->told, (std::vector<ScriptArgs>{
                               {NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", Url("/missing"), false, 0},
                               {NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", Url("/garbage"), false, 0}}));
    EXPECT_FALSE(std::filesystem::exists(ImageLoader2::GetImgCacheDir(Url("/garbage"))));
    EXPECT_EQ(Shown(*image), kiln::Vector2(0));
    ImageLoader2::SetAsyncImage(*image, Url("/missing"), "bag");
    ASSERT_TRUE(Told(3));
    EXPECT_EQ(Hits("/missing"), 2);

    // A cache file that is no picture is told as such and removed; the next request downloads.
    const std::string url = Url("/small.png");
    const std::filesystem::path file = ImageLoader2::GetImgCacheDir(url);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "damaged";
    ImageLoader2::SetAsyncImage(*image, url, "bag");
    ASSERT_TRUE(Told(4));
    EXPECT_EQ(stage->told[3],
              (ScriptArgs{NotifyType::IMG_DOWNLOAD_DONE, "LoadLocalCacheImage", url, false, 0}));
    EXPECT_FALSE(std::filesystem::exists(file));
    ImageLoader2::SetAsyncImage(*image, url, "bag");
    ASSERT_TRUE(Told(5));
    // One hit for two requests: the one that met the damaged file ended there and did not fall
    // back to a download.
    EXPECT_EQ(Hits("/small.png"), 1);
    EXPECT_EQ(Shown(*image), kiln::Vector2(4, 4));
}

TEST_F(ImageLoads, ACacheFileThatCannotBeWrittenLeavesNothingBehindAndThePictureStillShows) {
    const std::string url = Url("/small.png");
    const std::filesystem::path file = ImageLoader2::GetImgCacheDir(url);
    std::filesystem::create_directories(file);  // A folder where the file would go.
    Image* image = MakeImage();
    ImageLoader2::SetAsyncImage(*image, url, "bag");
    ASSERT_TRUE(Told(1));
    EXPECT_EQ(stage->told[0],
              (ScriptArgs{NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", url, true, Png(4, 4).size()}));
    EXPECT_EQ(Shown(*image), kiln::Vector2(4, 4));
    // Lists the folder around the blocked path. A part file written beside it and left there would
    // appear as a second entry.
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{file}) << "no part of the file";
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST_F(ImageLoads, ALocalFileIsShownAndNeverCached) {
    const std::filesystem::path picture = data / "portrait.png";
    std::ofstream(picture, std::ios::binary) << Png(3, 7);
    const std::filesystem::path broken = data / "broken.png";
    std::ofstream(broken, std::ios::binary) << "broken";
    Image* image = MakeImage();
    ImageLoader2::SetAsyncImage(*image, picture.string(), "bag");
    ASSERT_TRUE(Told(1));
    Image* other = MakeImage();
    ImageLoader::SetAsyncImage(*other, broken.string());
    ASSERT_TRUE(Told(2));
    EXPECT_EQ(stage->told,
              (std::vector<ScriptArgs>{
                  {NotifyType::IMG_DOWNLOAD_DONE, "LoadLocalImage", picture.string(), true, Png(3, 7).size()},
                  {NotifyType::IMG_DOWNLOAD_DONE, "LoadLocalImage", broken.string(), false, 0}}));
    EXPECT_EQ(Shown(*image), kiln::Vector2(3, 7));
    EXPECT_FALSE(std::filesystem::exists(ImageLoader2::GetImgCacheDir(picture.string())));
    EXPECT_TRUE(std::filesystem::exists(broken)) << "a file of the caller's is not the cache's to remove";
}

TEST_F(ImageLoads, AnImageShowsOnlyItsLatestUrlAndAReleasedCategoryShowsNothingThatArrivesLate) {
    Image* image = MakeImage();
    ImageLoader2::SetAsyncImage(*image, Url("/slow.png"), "bag");
    ImageLoader2::SetAsyncImage(*image, Url("/wide.png"), "bag");
    ASSERT_TRUE(Told(1));
    EXPECT_EQ(Shown(*image), kiln::Vector2(8, 2));
    released = true;
    // The older download still finishes and is told, yet the image keeps 8 x 2 because its latest
    // request was another URL.
    ASSERT_TRUE(Told(2));
    EXPECT_EQ(Shown(*image), kiln::Vector2(8, 2)) << "the older request shows nothing";

    // Released while its download runs: the picture arrives, is booked again, and shows nowhere.
    released = false;
    // The first part cached /slow.png. Without this removal the next request would read that file
    // and no second download would reach the server.
    std::filesystem::remove_all(ImageLoader2::GetHeadPath());
    Image* late = MakeImage();
    ImageLoader2::SetAsyncImage(*late, Url("/slow.png"), "shop");
    ASSERT_TRUE(FramesUntil([&] { return Hits("/slow.png") == 2; }));
    ImageLoader2::UnloadAll("shop");
    released = true;
    ASSERT_TRUE(Told(3));
    EXPECT_EQ(Shown(*late), kiln::Vector2(0));
    // The late texture is booked under the released category, so it is not lost: a second
    // UnloadAll can still destroy it.
    ASSERT_EQ(ImageLoader2::Get().Catetory2Tex.at("shop").size(), 1u);
    // The reference does not keep the texture alive; it tests as false once the texture is
    // destroyed.
    const kiln::Ref<kiln::Texture2D> booked = ImageLoader2::Get().Catetory2Tex.at("shop").front();

    // Releasing a category blanks its images and destroys its textures.
    ImageLoader2::UnloadAll("bag");
    ImageLoader2::UnloadAll("shop");
    Frames(1);
    EXPECT_EQ(Shown(*image), kiln::Vector2(0));
    EXPECT_FALSE(booked);
    EXPECT_TRUE(ImageLoader2::Get().Catetory2Tex.empty());
    EXPECT_TRUE(ImageLoader2::Get().texSprites.empty());
}

TEST_F(ImageLoads, AUrlWhoseLoadEndedWithItsStageManagerCanBeAskedForAgain) {
    const std::string url = Url("/slow.png");
    Image* image = MakeImage();
    ImageLoader2::SetAsyncImage(*image, url, "bag");
    ASSERT_TRUE(FramesUntil([&] { return Hits("/slow.png") == 1; }));
    // Destroys the object that the load runs on while the server still holds the answer, so the
    // load ends without finishing.
    kiln::Destroy(&stage->sceno());
    Frames(1);
    EXPECT_TRUE(ImageLoader2::Get().LoadingListMap.empty());
    EXPECT_THROW(ImageLoader2::SetAsyncImage(*image, url, "bag"), std::runtime_error)
        << "no stage manager runs";
    // The one entry dates from the first request, which was accepted; the refused call must not
    // add a second.
    EXPECT_TRUE(ImageLoader2::Get().Catetory2Image.at("bag").size() == 1)
        << "the refused request left no trace";
    released = true;
    Stage();
    ImageLoader2::SetAsyncImage(*image, url, "bag");
    ASSERT_TRUE(Told(1));
    EXPECT_EQ(Shown(*image), kiln::Vector2(6, 6));
    EXPECT_EQ(Hits("/slow.png"), 2);
}

TEST_F(ImageLoads, AScriptDownloadHandsTheTextureOverUncached) {
    ImageLoader2::DownloadImage4Lua(nullptr, Url("/wide.png"), "bag");
    ImageLoader2::DownloadImage4Lua(nullptr, Url("/missing"), "bag");
    ASSERT_TRUE(Told(2));
    // The two downloads may finish in either order. Success carries six arguments, the last being
    // the texture, and failure five, so the size tells them apart.
    const ScriptArgs& done = stage->told[0].size() == 6 ? stage->told[0] : stage->told[1];
    const ScriptArgs& failed = stage->told[0].size() == 6 ? stage->told[1] : stage->told[0];
    EXPECT_EQ(failed,
              (ScriptArgs{NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", Url("/missing"), false, 0}));
    ASSERT_EQ(done.size(), 6u);
    EXPECT_EQ(ScriptArgs(done.begin(), done.begin() + 5),
              (ScriptArgs{NotifyType::IMG_DOWNLOAD_DONE, "DownloadImage", Url("/wide.png"), true,
                          Png(8, 2, {0, 1, 0, 1}).size()}));
    // Points into the arguments stored in `told`, so no further notify may arrive while it is in
    // use.
    const auto* texture = done[5].Get<kiln::Ref<kiln::Object>>();
    ASSERT_TRUE(texture && *texture);
    EXPECT_EQ(texture->As<kiln::Texture2D>()->width(), 8);
    EXPECT_FALSE(std::filesystem::exists(ImageLoader2::GetImgCacheDir(Url("/wide.png"))));
    // Nothing is cached or booked for this path: releasing a category would not destroy the
    // texture, so it stays until UnloadTex is called.
    EXPECT_TRUE(ImageLoader2::Get().Catetory2Tex.empty());

    // SetTex shows a texture of the scripts' whole; UnloadTex destroys it.
    Image* image = MakeImage();
    kiln::Ref<kiln::Texture2D> given = texture->As<kiln::Texture2D>();
    ImageLoader2::SetTex(*image, *given);
    EXPECT_EQ(Shown(*image), kiln::Vector2(8, 2));
    ImageLoader2::UnloadTex(given.Raw());
    Frames(1);
    EXPECT_FALSE(given);
}

TEST_F(ImageLoads, CacheFilesAreNamedByTheUrlsHash) {
    const std::string head = ImageLoader2::GetHeadPath() + "/imgCache/";
    // The file name is a 32-bit hash built as h = h * 31 + c: "abc" gives (97 * 31 + 98) * 31 + 99
    // = 96354. It is taken over UTF-16 units, so the last case is 55357 * 31 + 56832 = 1772899.
    // The name padded with zeros to at least four characters supplies the folders: its last two
    // characters name the inner one and the two before them the outer one.
    const struct {
        const char* url;
        // Short and negative hashes show the padding: 97 becomes 0097 and gives 00/97, while -45
        // becomes -045 and gives -0/45, the sign counting as one of the four characters.
        const char* file;
    } cases[] = {{"abc", "63/54/96354"},        {"a", "00/97/97"},
                 {"ADSYK[FR", "-1/23/-123"},    {"ADSYK[IC", "-0/45/-45"},
                 {"ADSXIVRW", "76/54/-987654"}, {"\xF0\x9F\x98\x80", "28/99/1772899"}};
    for (const auto& c : cases) {
        const std::string file = c.file;
        EXPECT_EQ(ImageLoader2::GetImgCacheDir(c.url), head + file) << c.url;
        EXPECT_EQ(ImageLoader::GetImgCachePath(c.url), head + file.substr(0, file.rfind('/') + 1)) << c.url;
    }
}

TEST_F(ImageLoads, AThousandLoadsAndReleasesLeaveTheObjectsWhereTheyWere) {
    const std::filesystem::path picture = data / "icon.png";
    std::ofstream(picture, std::ios::binary) << Png(2, 2);
    Image* image = MakeImage();
    std::size_t objects = 0;
    for (int round = 0; round < 1000; ++round) {
        ImageLoader2::SetAsyncImage(*image, picture.string(), "bag");
        ASSERT_TRUE(Told(static_cast<std::size_t>(round) + 1)) << round;
        ASSERT_EQ(Shown(*image), kiln::Vector2(2, 2)) << round;
        ImageLoader2::UnloadAll("bag");
        Frames(1);
        // The baseline is taken after the first full round, so objects made once and kept do not
        // count as a leak.
        if (round == 0) objects = kiln::ObjectStore::Count();
    }
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);
    EXPECT_TRUE(ImageLoader2::Get().Image2Path.empty());
}

}  // namespace
}  // namespace hbr::test

// Atlas sprites on UI images, raw images and sprite renderers, from atlases in real bundles, drawn on a
// headless screen; and the books that unload the atlases again.

#include "res/sprites/sprite_atlas.h"

#include "bundle_fixture.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "log_capture.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "services/log.h"

namespace hbr::test {
namespace {

using kiln::ui::Image;
using res::SpriteAtlas;

// Asks SpriteAtlas for sprites on behalf of objects, runs frames until the atlas's bundle has
// loaded, and checks the outcome by pixels read from the screen and by SpriteAtlas's own books. A
// request for an atlas not yet recorded waits in UniqueDict under its object and in WaitingQueue
// under the atlas path; once the atlas is in dictSpr, its waiting jobs are applied. Releasing a
// category or running GC passes takes atlases out again. Each test puts and lists its atlases
// before Start and makes its images afterwards.
constexpr int screenWidth = 64;
constexpr int screenHeight = 48;
const kiln::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};

/// An 8 x 4 picture: its left half red, its right half green.
std::string HalvesPng() {
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, x < 4 ? red : green);
    const std::string png = picture->EncodeToPNG();
    // Only the PNG bytes are wanted, so the texture is destroyed at once and the helper leaves no
    // object behind.
    kiln::DestroyImmediate(picture);
    return png;
}

/// A sprite of the atlas picture, described inline.
std::string SpriteEntry(const std::string& atlas, const std::string& name, const std::string& rect,
                        const std::string& border = "[0, 0, 0, 0]") {
    return R"({ "type": "Sprite", "name": ")" + name + R"(", "texture": { "asset": "resources/texturepack/)" +
           atlas + "/" + atlas + R"(.png" }, "rect": )" + rect + R"(, "pivot": [2, 2], "border": )" + border +
           " }";
}

// Sets up a drawable scene in which the centre pixel tells the state of an image: grey while it
// waits, red or green once its sprite has arrived, and the camera's blue when nothing covers the
// spot.
class Atlases : public Bundles {
protected:
    void SetUp() override {
        Bundles::SetUp();
        // The shaders are in the test's own folder before the graphics device is opened.
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::Graphics::Open(kiln::DeviceMode::Headless, screenWidth, screenHeight);
        // The placeholder: a grey picture of its own.
        placeholder = kiln::New<kiln::Texture2D>(2, 2);
        // i walks the 2 x 2 pixels with i % 2 as the column and i / 2 as the row, so i = 3 sets
        // pixel (1, 1).
        for (int i = 0; i < 4; ++i) placeholder->SetPixel(i % 2, i / 2, grey);
        placeholder->Apply();
        ResMgr::Get().SprProxy = kiln::Sprite::Create(placeholder.Raw(), {0, 0, 2, 2}, {0.5f, 0.5f});
        auto* camera = (new kiln::Sceno("Camera"))->AddComponent<kiln::Camera>();
        camera->clearFlags = kiln::CameraClearFlags::SolidColor;
        camera->backgroundColor = blue;
        canvas = (new kiln::Sceno("Canvas", true))->AddComponent<kiln::ui::Canvas>();
    }

    /// The atlas "texturepack/<name>/<name>" in a bundle of its own: sprites "red", "green" and "framed"
    /// (the whole picture with a border of 1), and the picture.
    void PutAtlas(const std::string& name) {
        // The same asset goes by three forms of path: files in the bundle start with
        // "assets/resources/", references between assets with "resources/", and requests use
        // "texturepack/..." with no extension.
        const std::string base = "assets/resources/texturepack/" + name + "/" + name;
        // The three sprites share one texture. "green" starts at x = 4 and is 4 wide, which is
        // exactly the right half of the 8 pixel picture.
        const std::string proxy = R"({ "type": "SpriteAtlasProxy", "name": ")" + name +
                                  R"(", "tex": { "asset": "resources/texturepack/)" + name + "/" + name +
                                  R"(.png" }, "sprs": [ )" + SpriteEntry(name, "red", "[0, 0, 4, 4]") + ", " +
                                  SpriteEntry(name, "green", "[4, 0, 4, 4]") + ", " +
                                  SpriteEntry(name, "framed", "[0, 0, 8, 4]", "[1, 1, 1, 1]") + " ] }";
        const int bundle = PutBundle(name + ".j", {{base + ".png", HalvesPng()}, {base + ".asset", proxy}});
        List("texturepack/" + name + "/" + name, bundle, ".asset");
    }
    /// An image of 20 x 20 at the screen's centre.
    Image* MakeImage(const char* name = "Icon") {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&canvas->transform(), false);
        // On the 64 x 48 screen this covers x from 22 to 42 and y from 14 to 34, so the pixel (32,
        // 24) that Centre reads lies well inside, and still does when the image shrinks to 4 x 4.
        object->rectTransform()->SetSizeDelta({20, 20});
        return object->AddComponent<Image>();
    }
    static kiln::Color Centre() {
        // The cameras have to draw first; the pixel read back would otherwise show an earlier
        // state of the scene.
        kiln::Graphics::DrawCameras();
        return kiln::Graphics::ReadBack()->GetPixel(screenWidth / 2, screenHeight / 2);
    }
    /// The texture an image draws from; null when it shows no sprite.
    static kiln::Texture* Shown(const Image& image) {
        return (image.sprite() ? image.sprite()->texture() : nullptr);
    }
    static void ExpectColor(const kiln::Color& actual, const kiln::Color& expected) {
        // The margin is about five steps of an 8-bit channel. Such a channel cannot hold the
        // grey's 0.5 exactly: the nearest value, 128 / 255, is 0.502.
        EXPECT_NEAR(actual.r, expected.r, 0.02f);
        EXPECT_NEAR(actual.g, expected.g, 0.02f);
        EXPECT_NEAR(actual.b, expected.b, 0.02f);
    }
    bool AtlasArrived(const std::string& name) {
        // Waits for the atlas to be recorded in dictSpr, which can come later than its being
        // loaded in ResMgr. The keys are in lower case, so `name` must be too.
        return FramesUntil(
            [&] { return SpriteAtlas::Get().dictSpr.contains("texturepack/" + name + "/" + name); });
    }

    kiln::Ref<kiln::Texture2D> placeholder;
    kiln::ui::Canvas* canvas = nullptr;
};

TEST_F(Atlases, AnImageShowsThePlaceholderUntilItsAtlasArrivesThenItsSpriteAtItsNativeSize) {
    PutAtlas("icons");
    Start();
    Image* image = MakeImage();
    // The atlas is named "Icons" here but is recorded as "icons", so a request's case does not
    // matter. The last argument asks for the native size, which takes the image from 20 x 20 to
    // the sprite's 4 x 4.
    SpriteAtlas::ChangeSprite(image->sceno(), "Icons", "green", "bag", true);
    ExpectColor(Centre(), grey);
    EXPECT_TRUE(SpriteAtlas::Get().UniqueDict.contains(kiln::Ref<kiln::Sceno>(&image->sceno())));

    ASSERT_TRUE(AtlasArrived("icons"));
    ExpectColor(Centre(), green);
    EXPECT_EQ(image->rectTransform().sizeDelta(), kiln::Vector2(4, 4));
    EXPECT_EQ(image->type(), Image::Type::Simple) << "a sprite without border leaves the drawing type";
    // The tag marks images that were given an atlas sprite; ClearSprite goes by it when it blanks
    // a whole canvas.
    EXPECT_TRUE(image->sceno().CompareTag("DymIcon"));
    EXPECT_TRUE(SpriteAtlas::Get().UniqueDict.empty());
    EXPECT_TRUE(ResMgr::IsResInUse("texturepack/icons/icons"));

    // Once it is in memory a change is made at once; a bordered sprite is drawn sliced.
    SpriteAtlas::ChangeSprite(image->sceno(), "icons", "framed", "bag", false);
    EXPECT_EQ(image->type(), Image::Type::Sliced);
    EXPECT_EQ(image->rectTransform().sizeDelta(), kiln::Vector2(4, 4)) << "not sized this time";
    SpriteAtlas::ChangeSprite(image->sceno(), "icons", "red", "bag", false);
    // No frame has run since the request, so the sprite was set within the call itself.
    ExpectColor(Centre(), red);
}

TEST_F(Atlases, OnlyTheLatestRequestOfAnObjectIsAppliedAndItLeavesTheAtlasItWaitedFor) {
    PutAtlas("icons");
    PutAtlas("items");
    PutAtlas("flags");
    Start();
    Image* image = MakeImage();
    kiln::Sceno& object = image->sceno();
    SpriteAtlas::ChangeSprite(object, "icons", "red", "bag", false);
    SpriteAtlas::ChangeSprite(object, "items", "green", "bag", false);
    SpriteAtlas::State& state = SpriteAtlas::Get();
    // The second request took the object's first job off the queue of icons. Had it stayed, the
    // late arrival of one atlas could overwrite the sprite of the other.
    EXPECT_TRUE(state.WaitingQueue["texturepack/icons/icons"].empty());
    EXPECT_EQ(state.WaitingQueue["texturepack/items/items"].size(), 1u);
    ASSERT_TRUE(AtlasArrived("icons"));
    ASSERT_TRUE(AtlasArrived("items"));
    ExpectColor(Centre(), green);

    // A request naming the atlas it waits for, made once that atlas is in memory but not yet recorded,
    // waits with the new sprite name.
    SpriteAtlas::ChangeSprite(object, "flags", "red", "bag", false);
    // This loads the asset within the call, and no frame runs before the next request, so ResMgr
    // has the atlas while dictSpr does not.
    ResMgr::LoadSync("texturepack/flags/flags");
    ASSERT_TRUE(ResMgr::IsAssetLoaded("texturepack/flags/flags"));
    SpriteAtlas::ChangeSprite(object, "flags", "green", "bag", false);
    // Whether a request waits is decided by the atlas's record, not by IsAssetLoaded, which is
    // already true here.
    EXPECT_TRUE(state.UniqueDict.contains(kiln::Ref<kiln::Sceno>(&object)));
    ExpectColor(Centre(), grey);
    ASSERT_TRUE(AtlasArrived("flags"));
    // Green shows that the second name replaced the red one in the waiting job.
    ExpectColor(Centre(), green);
}

TEST_F(Atlases, AMissingSpriteNameIsLoggedAndShowsNoSpriteWhileTheOtherJobsGoOn) {
    PutAtlas("icons");
    LogCapture log;
    // Takes the doubled first error upon itself, so that the count of 1 below holds even when this
    // test is the first to log.
    Log::LineError("the run's first error, which the log writes twice");
    Start();
    // Both images lie on the same spot, and only "Found" asks for red, so the red pixel below is
    // its own.
    Image* lost = MakeImage("Lost");
    Image* found = MakeImage("Found");
    SpriteAtlas::ChangeSprite(lost->sceno(), "icons", "purple", "bag", true);
    SpriteAtlas::ChangeSprite(found->sceno(), "icons", "red", "bag", true);
    ASSERT_TRUE(AtlasArrived("icons"));
    // The placeholder goes as well: a failed lookup leaves the image with no sprite rather than a
    // grey one.
    EXPECT_EQ(Shown(*lost), nullptr);
    ExpectColor(Centre(), red);
    EXPECT_EQ(log.Count("texturepack/icons/icons has no sprite named purple"), 1);
}

TEST_F(Atlases, AnEmptySpriteNamePutsTheAtlasTextureOnARawImage) {
    PutAtlas("icons");
    Start();
    auto* object = new kiln::Sceno("Picture", true);
    object->transform().SetParent(&canvas->transform(), false);
    auto* raw = object->AddComponent<kiln::ui::RawImage>();
    SpriteAtlas::ChangeSprite(*object, "icons", "", "bag", true);
    // A raw image holds a texture and not a sprite, so it waits with the placeholder's texture.
    EXPECT_EQ(raw->texture(), placeholder.Raw());
    ASSERT_TRUE(AtlasArrived("icons"));
    ASSERT_TRUE(raw->texture());
    EXPECT_EQ(raw->texture()->width(), 8);
    // The native size here is that of the whole picture, not of one sprite in it.
    EXPECT_EQ(object->rectTransform()->sizeDelta(), kiln::Vector2(8, 4));
    // The centre of the picture is where its halves meet; left of it is red.
    kiln::Graphics::DrawCameras();
    // At 8 wide the picture covers x from 28 to 36 and its halves meet at 32, so x = 30 is red and
    // x = 34 is green.
    ExpectColor(kiln::Graphics::ReadBack()->GetPixel(screenWidth / 2 - 2, screenHeight / 2), red);
    ExpectColor(kiln::Graphics::ReadBack()->GetPixel(screenWidth / 2 + 2, screenHeight / 2), green);

    // A sprite renderer takes the sprite itself.
    auto* renderer = (new kiln::Sceno("Prop"))->AddComponent<kiln::SpriteRenderer>();
    SpriteAtlas::ChangeSprite(renderer->sceno(), "icons", "green", "bag", true);
    ASSERT_TRUE(renderer->sprite());
    EXPECT_EQ(renderer->sprite()->Name(), "green");
}

TEST_F(Atlases, ReleasingTheLastCategoryUnloadsTheAtlasUnlessExemptAndCancelsItsJobs) {
    PutAtlas("icons");
    PutAtlas("items");
    PutAtlas("flags");
    Start();
    Image* a = MakeImage("A");
    Image* b = MakeImage("B");
    SpriteAtlas::ChangeSprite(a->sceno(), "icons", "red", "bag", false);
    SpriteAtlas::ChangeSprite(b->sceno(), "icons", "green", "shop", false);
    // Despite its name, AddUnloadAtlas exempts an atlas from unloading: items stays loaded below
    // after its only category is released. The name is again matched without regard to case.
    SpriteAtlas::AddUnloadAtlas("Items");
    // This replaces A's pending job, so B's request for the shop is the one still waiting for
    // icons.
    SpriteAtlas::ChangeSprite(a->sceno(), "items", "red", "bag", false);
    ASSERT_TRUE(AtlasArrived("icons"));
    ASSERT_TRUE(AtlasArrived("items"));

    SpriteAtlas::UnloadCategory("bag");
    // The frames give an unload time to happen; without them an atlas that is still loaded would
    // prove nothing.
    Frames(4);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("texturepack/icons/icons")) << "the shop holds it";
    EXPECT_TRUE(ResMgr::IsAssetLoaded("texturepack/items/items")) << "exempt";
    SpriteAtlas::UnloadCategory("shop");
    Frames(4);
    EXPECT_FALSE(ResMgr::IsAssetLoaded("texturepack/icons/icons"));
    // The record has to go with the asset, or a later request would be served at once from an
    // atlas that is no longer there.
    EXPECT_FALSE(SpriteAtlas::Get().dictSpr.contains("texturepack/icons/icons"));

    // A category's pending jobs go with it, whatever atlas they wait for.
    SpriteAtlas::ChangeSprite(b->sceno(), "flags", "red", "shop", false);
    SpriteAtlas::UnloadCategory("shop");
    EXPECT_TRUE(SpriteAtlas::Get().UniqueDict.empty());
    // Releasing the category drops the job but not the load: flags still arrives and is recorded,
    // while B keeps its placeholder.
    ASSERT_TRUE(AtlasArrived("flags"));
    ExpectColor(Centre(), grey);
}

TEST_F(Atlases, AWholeSweepUnloadsTheAtlasesThatNoLiveObjectShows) {
    PutAtlas("icons");
    PutAtlas("items");
    PutAtlas("flags");
    Start();
    Image* kept = MakeImage("Kept");
    Image* gone = MakeImage("Gone");
    Image* cleared = MakeImage("Cleared");
    SpriteAtlas::ChangeSprite(kept->sceno(), "icons", "red", "bag", false);
    SpriteAtlas::ChangeSprite(gone->sceno(), "items", "red", "bag", false);
    SpriteAtlas::ChangeSprite(cleared->sceno(), "flags", "red", "bag", false);
    for (const char* atlas : {"icons", "items", "flags"}) ASSERT_TRUE(AtlasArrived(atlas));
    kiln::Destroy(&gone->sceno());
    SpriteAtlas::ClearSprite(canvas->sceno());
    EXPECT_EQ(Shown(*kept), nullptr) << "every tagged image below the canvas is blanked";
    // ClearSprite blanked this image too, so it asks again to have a live object showing icons
    // when the sweeps run. The atlas is still recorded, and the sprite is set at once.
    SpriteAtlas::ChangeSprite(kept->sceno(), "icons", "red", "bag", false);
    Frames(1);

    // The first pass counts the atlases given out since the last swap as in use.
    SpriteAtlas::GC(-1);
    Frames(4);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("texturepack/items/items"));
    // Nothing was given out since the first pass, so now only what live objects show counts as
    // use: icons through "Kept", and neither of the other two.
    SpriteAtlas::GC(-1);
    Frames(4);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("texturepack/icons/icons"));
    EXPECT_FALSE(ResMgr::IsAssetLoaded("texturepack/items/items")) << "its object was destroyed";
    EXPECT_FALSE(ResMgr::IsAssetLoaded("texturepack/flags/flags")) << "its object was cleared";
    // Step by step, a pass over the one object left finds it showing its atlas still.
    SpriteAtlas::GC(1);
    SpriteAtlas::SpriteGc(1);
    SpriteAtlas::GC(1);
    Frames(4);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("texturepack/icons/icons"));
    EXPECT_TRUE(Shown(*kept));
}

TEST_F(Atlases, AnAtlasWithoutSpritesIsLoggedAndItsJobsWait) {
    // The listed asset is an ordinary template, not a SpriteAtlasProxy. It loads without trouble
    // but has no sprites to record.
    const int bundle =
        PutBundle("odd.j", {{"assets/resources/texturepack/odd/odd.template", R"({ "name": "Odd" })"}});
    List("texturepack/odd/odd", bundle);
    LogCapture log;
    Log::LineError("the run's first error, which the log writes twice");
    Start();
    Image* image = MakeImage();
    SpriteAtlas::ChangeSprite(image->sceno(), "odd", "red", "bag", false);
    ASSERT_TRUE(FramesUntil([] { return ResMgr::IsAssetLoaded("texturepack/odd/odd"); }));
    // Frames beyond the load let the recording step run and fail, and would show up an error
    // repeated on each frame.
    Frames(2);
    // The job is neither applied nor dropped, so the image keeps its placeholder.
    EXPECT_EQ(SpriteAtlas::Get().WaitingQueue["texturepack/odd/odd"].size(), 1u);
    ExpectColor(Centre(), grey);
    EXPECT_EQ(log.Count("RecordSprAtlas 无法加载资源texturepack/odd/odd"), 1);
}

TEST_F(Atlases, LoadingAndUnloadingAnAtlasAThousandTimesLeavesTheObjectsWhereTheyWere) {
    PutAtlas("icons");
    Start();
    Image* image = MakeImage();
    std::size_t objects = 0;
    for (int round = 0; round < 1000; ++round) {
        SpriteAtlas::ChangeSprite(image->sceno(), "icons", round % 2 ? "red" : "green", "bag", false);
        ASSERT_TRUE(AtlasArrived("icons")) << round;
        SpriteAtlas::UnloadCategory("bag");
        // Each round has to begin with the atlas out of memory, or the next request would skip the
        // load being tested.
        ASSERT_TRUE(FramesUntil([] { return !ResMgr::IsAssetLoaded("texturepack/icons/icons"); })) << round;
        Frames(1);
        // The baseline is taken after the first full round, not before it, so that objects made
        // once and then kept do not count as a leak.
        if (round == 0) objects = kiln::ObjectStore::Count();
    }
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);
    EXPECT_EQ(Opened(), 2) << "the common bundles alone";
}

}  // namespace
}  // namespace hbr::test

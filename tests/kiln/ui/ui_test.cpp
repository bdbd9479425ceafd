// Canvases drawn headless and read back, their batching counted, and pointer events from replayed input.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/register_types.h"
#include "ui_fixture.h"

namespace test {
namespace {

using kiln::Vector2;
using namespace kiln::ui;

// Colours are read back from pixels counted from the bottom left, while image positions are
// counted from the screen's centre, so each sample adds width / 2 and height / 2.
TEST_F(UiTest, AnOverlayImageDrawsItsColourOverTheCamerasAtItsRect) {
    MakeCamera({0, 0, 1, 1});
    Canvas* canvas = MakeCanvas();
    // The rect runs from 4 to 16 right of the centre and from 0 to 10 above it, so the first
    // sample is its middle and the one 17 to the right lies outside.
    Image* image = MakeImage(canvas->sceno(), {10, 5}, {12, 10}, {1, 0, 0, 1});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2 + 10, height / 2 + 5), {1, 0, 0});
    ExpectColor(Pixel(width / 2 + 10 + 7, height / 2 + 5), {0, 0, 1});  // Just past its right edge.
    ExpectColor(Pixel(1, 1), {0, 0, 1});
    EXPECT_TRUE(errors.empty()) << errors.front();

    // A scaler doubles everything: the right edge moves out to 10 * 2 + 12 from the centre.
    auto* scaler = canvas->sceno().AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    kiln::Graphics::DrawCameras();
    // Doubled, the rect runs from 8 to 32 right of the centre. The sample at 31 is red only if
    // both the position and the size were scaled.
    ExpectColor(Pixel(width / 2 + 20 + 11, height / 2 + 10), {1, 0, 0});
    // Half transparent through a group: red over blue.
    canvas->sceno().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2 + 20, height / 2 + 10), {0.5f, 0, 0.5f});
    (void)image;
}

TEST_F(UiTest, ACanvasTakesItsBatchedMeshWithIt) {
    // Counts every live mesh in the store, not only the canvas's, so only the difference between
    // two counts means something.
    const auto meshes = [] { return kiln::ObjectStore::FindAll(kiln::Types::Of<kiln::Mesh>()).size(); };
    MakeCamera({0, 0, 1, 1});
    // Taken before the canvas exists, so that whatever the fixture and camera made is in the
    // baseline.
    const std::size_t before = meshes();
    Canvas* canvas = MakeCanvas();
    MakeImage(canvas->sceno(), {0, 0}, {12, 10});
    kiln::Graphics::DrawCameras();
    // Without this the last check would prove nothing: a canvas that made no mesh would also leave
    // the count unchanged.
    ASSERT_GT(meshes(), before);
    // A canvas goes with the game scene at every restart: a mesh left behind would be one more each time.
    kiln::Destroy(&canvas->sceno(), 0);
    // Destroy only schedules the object; this call deletes it. The second pass takes whatever was
    // itself scheduled while the first one ran.
    for (int frame = 0; frame < 2; ++frame) kiln::ObjectStore::DeleteDestroyed(kiln::Time::time());
    EXPECT_EQ(meshes(), before);
}

TEST_F(UiTest, ScaleWithScreenSizeMatchesWidthHeightOrBetween) {
    // The scaler stands alone, with no object or canvas: ScaleFor works from the fields and the
    // screen size it is handed.
    CanvasScaler scaler;
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {800, 600};
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    };
    // With a match of 0 only the width ratio counts, with 1 only the height ratio. Between them
    // the ratios combine as powers, not as a plain average: 1600x300 gives 2 and 0.5, which at 0.5
    // make 1 and not 1.25; 400x600 gives 0.5 and 1, which make the square root of 0.5.
    for (const Case& c : {Case{{1600, 1200}, 0, 2}, Case{{1600, 600}, 0, 2}, Case{{1600, 600}, 1, 1},
                          Case{{1600, 300}, 0.5f, 1}, Case{{400, 600}, 0.5f, 0.70710678f}}) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y << " " << c.match;
    }
}

TEST_F(UiTest, ASlicedImageKeepsItsBorderAtItsSizeWhereASimpleOneStretchesIt) {
    MakeCamera({0, 0, 0, 1});
    Canvas* canvas = MakeCanvas();
    // Eight texels across with two of red on each side, leaving four of green in the middle. Point
    // filtering keeps the two colours from blending at the seam.
    kiln::Ref<kiln::Texture2D> texture = Framed(8, 2, {1, 0, 0, 1}, {0, 1, 0, 1});
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 40});
    kiln::Ref<kiln::Sprite> sprite = SpriteOf(texture, {}, {2, 2, 2, 2});
    image->SetSprite(sprite.Get());
    const int left = width / 2 - 20;
    struct Case {
        Image::Type type;
        Color oneIn, fourIn;
    };
    // Sliced, the red border stays 2 pixels wide, so the pixel 4 in from the left is green.
    // Simple, 8 texels stretch over 40 pixels, 5 each, and the border grows to 10 pixels, so the
    // same pixel is red.
    for (const Case& c :
         {Case{Image::Type::Sliced, {1, 0, 0}, {0, 1, 0}}, Case{Image::Type::Simple, {1, 0, 0}, {1, 0, 0}}}) {
        image->SetType(c.type);
        kiln::Graphics::DrawCameras();
        ExpectColor(Pixel(left + 1, height / 2), c.oneIn);
        ExpectColor(Pixel(left + 4, height / 2), c.fourIn);
        ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
        // The corner: border both ways.
        ExpectColor(Pixel(left + 1, height / 2 - 19), {1, 0, 0});
    }
    // Without its centre the middle shows what is behind.
    image->SetType(Image::Type::Sliced);
    // Only the middle piece is dropped: the centre shows the camera's black while the border is
    // still drawn.
    image->SetFillCenter(false);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 0, 0});
    ExpectColor(Pixel(left + 1, height / 2), {1, 0, 0});
}

TEST_F(UiTest, GreyModeAndTheOverlayColourReachThePixels) {
    MakeCamera({0, 0, 0, 1});
    Canvas* canvas = MakeCanvas();
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {20, 20}, {1, 0, 0, 1});
    // A plain white sprite, so that the pixels read back come from the image's colour, grey flag
    // and overlay alone.
    kiln::Ref<kiln::Sprite> white = SpriteOf(Framed(4, 0, {1, 1, 1, 1}, {1, 1, 1, 1}));
    image->SetSprite(white.Get());
    // Draws before it reads, so each check below sees the setters called just before it.
    const auto centre = [&] {
        kiln::Graphics::DrawCameras();
        return Pixel(width / 2, height / 2);
    };
    ExpectColor(centre(), {1, 0, 0});
    EXPECT_EQ(canvas->additionalShaderChannels(), AdditionalCanvasShaderChannels::None);

    image->SetGrey(true);
    ExpectColor(centre(), {0.299f, 0.299f, 0.299f});
    // The canvas turned on the channels that carry grey and the overlay.
    EXPECT_EQ(canvas->additionalShaderChannels(),
              AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::Normal);
    image->SetGrey(false);
    image->SetOverlayColor({0, 0, 1, 1});
    ExpectColor(centre(), {0, 0, 1});
    // The overlay's alpha is how far it replaces the image's colour: at 1 the red is gone, at 0.5
    // half red and half blue remain.
    image->SetOverlayColor({0, 0, 1, 0.5f});
    ExpectColor(centre(), {0.5f, 0, 0.5f});
    image->SetOverlayColor(Image::DEFAULT_OVERLAY_COLOR);
    ExpectColor(centre(), {1, 0, 0});

    // The mesh itself: the overlay in the normal, its alpha and the grey flag in the second coordinate.
    image->SetGrey(true);
    image->SetOverlayColor({0.25f, 0.5f, 0.75f, 0.4f});
    // Rebuilds the mesh directly, without a draw, because the checks below read its vertices and
    // not the screen.
    image->Rebuild();
    for (const UIVertex& vertex : image->Mesh().Vertices()) {
        EXPECT_EQ(vertex.normal, kiln::Vector3(0.25f, 0.5f, 0.75f));
        EXPECT_EQ(vertex.uv1, Vector2(0.4f, 1));
    }
}

// The counters in Stats add up over the canvas's life, so after the first draw each step is
// checked as a difference from the first snapshot.
TEST_F(UiTest, TwoThousandImagesOfOneTextureDrawInOneCallAndRebuildOnlyWhatChanged) {
    MakeCamera();
    Canvas* canvas = MakeCanvas();
    kiln::Ref<kiln::Texture2D> atlas = Framed(16, 0, {1, 1, 1, 1}, {1, 1, 1, 1});
    // The sprite is a quarter of the atlas. Batching goes by texture, so images showing a part of
    // it still share one call.
    kiln::Ref<kiln::Sprite> corner = SpriteOf(atlas, {0, 0, 8, 8});
    std::vector<Image*> images;
    for (int i = 0; i < 2000; ++i) {
        // The grid is 40 columns wide, x from -20 to 19, and 50 rows high, y from -40 to 9. At 4
        // by 4 pixels and one pixel apart the images overlap, so the order in which they draw
        // matters.
        Image* image = MakeImage(canvas->sceno(),
                                 {static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) - 40}, {4, 4});
        image->SetSprite(corner.Get());
        images.push_back(image);
    }
    kiln::Graphics::DrawCameras();
    EXPECT_LE(canvas->drawCallCount(), 5);
    EXPECT_EQ(canvas->drawCallCount(), 1);
    const CanvasStats first = canvas->Stats();
    EXPECT_EQ(first.meshRebuilds, 2000);

    // Nothing changed since the first draw, so two more frames must leave all three counters where
    // they were.
    kiln::Graphics::DrawCameras();
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(canvas->Stats().meshRebuilds, first.meshRebuilds);
    EXPECT_EQ(canvas->Stats().batchRebuilds, first.batchRebuilds);
    EXPECT_EQ(canvas->Stats().patches, first.patches);

    // One changed colour: one mesh, written in place; one moved image: no mesh, written in place.
    images[1999]->SetColor({0, 1, 0, 1});
    images[900]->rectTransform().SetAnchoredPosition({0, 0});
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(canvas->Stats().meshRebuilds, first.meshRebuilds + 1);
    EXPECT_EQ(canvas->Stats().batchRebuilds, first.batchRebuilds);
    EXPECT_EQ(canvas->Stats().patches, first.patches + 2);
    // Image 1999 sits at 1999 % 40 - 20 = 19 and 1999 / 40 - 40 = 9. It is the last one made, so
    // nothing covers its new green.
    ExpectColor(Pixel(width / 2 + 19, height / 2 + 9), {0, 1, 0});

    // Another texture in the middle splits the batch in three.
    kiln::Ref<kiln::Sprite> red = SpriteOf(Framed(4, 0, {1, 0, 0, 1}, {1, 0, 0, 1}));
    // The overlapping images must keep their order, so the batches become images 0 to 999, image
    // 1000 alone, and 1001 to 1999. That changes the layout of the batches, which a patch in place
    // cannot do, hence one batch rebuild.
    images[1000]->SetSprite(red.Get());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(canvas->drawCallCount(), 3);
    EXPECT_EQ(canvas->Stats().batchRebuilds, first.batchRebuilds + 1);
    // A disabled image leaves the batches.
    images[1000]->SetEnabled(false);
    // With the odd texture gone, the runs on either side of it join into one call again.
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(canvas->drawCallCount(), 1);
}

TEST_F(UiTest, AMovedOrResizedParentMovesAndResizesTheGraphicsBelowIt) {
    MakeCamera({0, 0, 1, 1});
    Canvas* canvas = MakeCanvas();
    auto* panel = new kiln::Sceno("Panel", true);
    panel->transform().SetParent(&canvas->sceno().transform(), false);
    panel->rectTransform()->SetSizeDelta({10, 10});
    Image* fill = MakeImage(*panel, {0, 0}, {0, 0}, {1, 0, 0, 1});
    fill->rectTransform().SetAnchorMin({0, 0});  // Stretched over the panel.
    // With the anchors at opposite corners and a size delta of zero, the image is exactly as large
    // as the panel, whatever size that takes.
    fill->rectTransform().SetAnchorMax({1, 1});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2 + 4, height / 2), {1, 0, 0});
    ExpectColor(Pixel(width / 2 + 8, height / 2), {0, 0, 1});
    const CanvasStats before = canvas->Stats();

    // The panel has no graphic of its own, so the one mesh rebuilt is the fill's. Its right edge
    // moves from 5 to 10 from the centre, which brings the sample at 8 inside.
    panel->rectTransform()->SetSizeDelta({20, 10});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2 + 8, height / 2), {1, 0, 0});
    EXPECT_EQ(canvas->Stats().meshRebuilds, before.meshRebuilds + 1);
    // The fill now spans -30 to -10 from the centre: the sample at -28 is red and the one at 8 is
    // blue again.
    panel->rectTransform()->SetAnchoredPosition({-20, 0});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2 - 20 - 8, height / 2), {1, 0, 0});
    ExpectColor(Pixel(width / 2 + 8, height / 2), {0, 0, 1});
    EXPECT_EQ(canvas->Stats().meshRebuilds, before.meshRebuilds + 1);  // Moved, not made again.
    // Measured from before both changes: neither the resize nor the move made the batches again.
    EXPECT_EQ(canvas->Stats().batchRebuilds, before.batchRebuilds);
}

/// Counts the pointer events an object receives.
class Recorder : public kiln::Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin drag"); }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("end drag"); }
    // Names in the order of delivery, so a test checks sequence as well as number. Tests clear it
    // between phases.
    std::vector<std::string> events;
};

/// Destroys its object at once from the pointer event named by `when`.
class Destroyer : public kiln::Behaviour,
                  public IPointerEnterHandler,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler,
                  public IBeginDragHandler,
                  public IDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { Maybe("begin drag"); }
    void OnDrag(PointerEventData&) override { Maybe("drag"); }
    void OnPointerEnter(PointerEventData&) override { Maybe("enter"); }
    void OnPointerDown(PointerEventData&) override { Maybe("down"); }
    void OnPointerUp(PointerEventData&) override { Maybe("up"); }
    void OnPointerClick(PointerEventData&) override { Maybe("click"); }
    // Must be one of the six names the handlers above pass to Maybe; exit and end drag have no
    // handler here.
    std::string when;

private:
    void Maybe(const char* event) {
        // Destroys this component while its own handler is still running, so nothing after this
        // call may touch a member.
        if (when == event) kiln::DestroyImmediate(&sceno());
    }
};

// Drives whole engine frames from scripted input. A test parses a replay whose lines begin with a
// frame number, runs to that frame, then reads what the recorder on the button collected.
class UiEventTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        kiln::Types::Register<Recorder, kiln::Behaviour>();
        kiln::Types::Register<Destroyer, kiln::Behaviour>();
        // Every frame lasts the same time, however fast the machine runs.
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        (new kiln::Sceno("EventSystem"))->AddComponent<EventSystem>();
        canvas = MakeCanvas();
        // A 20 x 20 button centred at (32, 24) in screen pixels, with a label child that takes no rays.
        button = MakeImage(canvas->sceno(), {0, 0}, {20, 20});
        recorder = button->sceno().AddComponent<Recorder>();
        Image* label = MakeImage(button->sceno(), {0, 0}, {10, 10});
        // The label covers 27 to 37 by 19 to 29, which includes the points pressed below, and it
        // draws over the button. If it took rays, it would be the topmost hit there.
        label->raycastTarget = false;
    }
    // The frame is an absolute count, the same one the replay lines use. Events of that frame have
    // been delivered on return; a frame already reached runs nothing.
    static void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) kiln::Engine::RunFrame();
    }
    using Events = std::vector<std::string>;
    Canvas* canvas = nullptr;
    Image* button = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(UiEventTest, AReplayedTapDeliversDownUpAndOneClick) {
    kiln::InputReplay::Parse(
        "2 touch down 0 30 25\n4 touch up 0 31 25\n6 touch down 0 5 5\n7 touch up 0 5 5\n", "tap");
    RunTo(2);
    // A finger does not hover, so enter arrives together with the press.
    EXPECT_EQ(recorder->events, (Events{"enter", "down"}));
    RunTo(4);
    // The finger moved one pixel between press and release, too little for a drag, so it counts as
    // a click. Lifting it also takes the pointer off the button, hence the exit.
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "up", "click", "exit"}));
    // A tap beside the button reaches nothing.
    RunTo(8);
    EXPECT_EQ(recorder->events.size(), 5u);
}

TEST_F(UiEventTest, TheMouseEntersAndExitsAndAPressMovedPastTheThresholdDragsWithoutAClick) {
    // The button covers 22 to 42 across and 14 to 34 up: the points at x 30, 33 and 35 are on it,
    // those at 60 and 50 are off it.
    kiln::InputReplay::Parse(R"(2 mouse move 30 25
3 mouse move 33 26
4 mouse move 60 40
5 mouse move 30 25
6 mouse down 0 30 25
7 mouse move 35 25
8 mouse move 50 25
9 mouse up 0 50 25
)",
                             "mouse");
    RunTo(2);
    EXPECT_EQ(recorder->events, (Events{"enter"}));
    RunTo(3);  // Moving within it, and over its label, neither leaves nor enters again.
    EXPECT_EQ(recorder->events, (Events{"enter"}));
    RunTo(4);
    EXPECT_EQ(recorder->events, (Events{"enter", "exit"}));
    // Drops the first enter and exit; frame 5 brings the mouse back, which is the enter expected
    // next.
    recorder->events.clear();
    RunTo(7);  // 5 pixels: under the threshold of 10.
    EXPECT_EQ(recorder->events, (Events{"enter", "down"}));
    RunTo(9);
    // In frame 8 the mouse is 20 pixels from the press and 8 past the button's edge, so exit,
    // begin drag and the first drag all come in that frame. The button keeps receiving the drag
    // though the pointer has left it, and the release ends the drag with no click.
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "exit", "begin drag", "drag", "up", "end drag"}));
}

TEST_F(UiEventTest, AnObjectDestroyedAtOnceByItsOwnPointerHandlerEndsThePressCleanly) {
    // Under the sanitizers, any later use of the destroyed object would fail here.
    for (const char* when : {"enter", "down", "up", "click", "begin drag", "drag"}) {
        SCOPED_TRACE(when);
        kiln::Sceno* object = MakeRect(canvas->sceno(), {20, 0}, {10, 10}, "Doomed");
        object->AddComponent<Image>();
        // Compares equal to null once the object is destroyed, which the raw pointer beside it
        // cannot show.
        kiln::Ref<kiln::Sceno> held(object);
        object->AddComponent<Destroyer>()->when = when;
        // A press and its release, with a move past the drag threshold between them for the drags.
        const std::string_view event = when;
        // For the two drag events the move goes up 15 pixels, past the threshold of 10. For the
        // others it stays in place, so that the press can still end in a click.
        const std::string y = event.ends_with("drag") ? "40" : "25";
        // Frames are counted from now, since every pass of the loop goes on with the same running
        // clock.
        const std::string at = std::to_string(kiln::Time::frameCount() + 1);
        const std::string next = std::to_string(kiln::Time::frameCount() + 2);
        const std::string last = std::to_string(kiln::Time::frameCount() + 3);
        kiln::InputReplay::Parse(at + " touch down 0 52 25\n" + next + " touch move 0 52 " + y + "\n" + last +
                                     " touch up 0 52 " + y + "\n",
                                 "doomed");
        // One frame beyond the release, so that whatever follows the destruction is also
        // processed.
        RunTo(kiln::Time::frameCount() + 4);
        EXPECT_EQ(held, nullptr);
    }
    // The pointer goes on working for what is left.
    recorder->events.clear();
    const long long at = kiln::Time::frameCount() + 1;
    kiln::InputReplay::Parse(
        std::to_string(at) + " touch down 0 30 25\n" + std::to_string(at + 1) + " touch up 0 30 25\n", "tap");
    RunTo(at + 2);
    // A complete tap on the button shows that no press or drag was left over from the destroyed
    // objects.
    EXPECT_EQ(recorder->events, (Events{"enter", "down", "up", "click", "exit"}));
}

TEST_F(UiEventTest, ScreenPointsThatAreNotNumbersHitNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Seen through a camera as well as over the screen.
    Canvas* seen = MakeCanvas();
    seen->SetRenderMode(RenderMode::ScreenSpaceCamera);
    seen->SetWorldCamera(MakeCamera());
    MakeImage(seen->sceno(), {0, 0}, {64, 48});
    // One frame first, so that the new canvas and its camera have been laid out before any ray is
    // cast.
    kiln::Engine::RunFrame();
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll({32, 24}, hits);
    // Stops the test here if a good point misses, because the empty results below would then mean
    // nothing.
    ASSERT_EQ(hits.size(), 2u);  // The button and the camera's image.
    // NaN fails every comparison, so a test that only rejects points below the minimum or above
    // the maximum would let it through. Each axis is tried on its own.
    for (const Vector2 point : {Vector2{nan, 24}, Vector2{32, nan}, Vector2{inf, 24}, Vector2{-inf, -inf}}) {
        // The vector still holds the hits of the previous call, so this also checks that
        // RaycastAll empties it first.
        EventSystem::current()->RaycastAll(point, hits);
        EXPECT_TRUE(hits.empty()) << point.x << ", " << point.y;
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(button->rectTransform(), point));
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*seen->sceno().rectTransform(), point,
                                                                        seen->worldCamera()));
    }
}

}  // namespace
}  // namespace test

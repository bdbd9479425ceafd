// Live camera pictures drawn through a material, from a camera feed that the test plays.

#include "kiln/render/webcam_texture.h"

#include <memory>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color32;
using kiln::WebCamTexture;

/// A camera that shows one colour at a time, at the size it is given.
class PaintedCamera : public kiln::CameraFeed {
public:
    bool Start(int width, int height, int fps) override {
        asked = {width, height, fps};
        running = true;
        return canStart;
    }
    void Stop() override { running = false; }
    // Hands out each shown picture once: the flag is cleared on reading, so later calls return
    // false until the next Show.
    bool Read(kiln::CameraFrame& frame) override {
        if (!fresh) return false;
        fresh = false;
        frame.width = size.first;
        frame.height = size.second;
        // Widening before the multiplication keeps the product from being computed in int.
        frame.pixels.assign(static_cast<std::size_t>(size.first) * size.second, color);
        // One pixel short, so the frame's count no longer matches the width and height it claims.
        if (broken) frame.pixels.pop_back();
        return true;
    }
    void Show(Color32 value, int w, int h) {
        color = value;
        size = {w, h};
        fresh = true;
    }
    std::tuple<int, int, int> asked{};
    std::pair<int, int> size{0, 0};
    Color32 color{};
    bool fresh = false, running = false, canStart = true, broken = false;
};

class WebCamTest : public RenderTest {};

TEST_F(WebCamTest, ThePictureOfAPlayingCameraIsDrawnThroughTheMaterialAndFollowsItsSize) {
    // Has to come before AddDevice below, which fills this list.
    EXPECT_TRUE(WebCamTexture::devices().empty()) << "the desktop has no camera of its own";
    kiln::Ref<WebCamTexture> none = kiln::New<WebCamTexture>();
    none->Play();
    EXPECT_FALSE(none->isPlaying());

    auto feed = std::make_shared<PaintedCamera>();
    // The test keeps its own pointer to the feed, so it can change pictures and look at the flags
    // while the texture uses it.
    WebCamTexture::AddDevice({"back", false}, feed);
    WebCamTexture::AddDevice({"front", true}, std::make_shared<PaintedCamera>());
    ASSERT_EQ(WebCamTexture::devices().size(), 2u);
    EXPECT_TRUE(WebCamTexture::devices()[1].isFrontFacing);

    kiln::Ref<WebCamTexture> live = kiln::New<WebCamTexture>("back", 640, 480, 30);
    EXPECT_EQ(live->width(), 16) << "no picture yet";
    live->Play();
    EXPECT_TRUE(feed->running);
    // The size is only a request: the feed later delivers 320 x 240, and the texture takes that
    // size.
    EXPECT_EQ(feed->asked, std::make_tuple(640, 480, 30));

    MakeCamera({0, 0, 1, 1});
    // White, so that the camera's colour reaches the screen unchanged.
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    cube->transform().SetLocalScale({4, 4, 1});
    cube->material()->SetMainTexture(live.Raw());

    feed->Show({255, 0, 0, 255}, 320, 240);
    Frames();
    EXPECT_TRUE(live->didUpdateThisFrame());
    EXPECT_EQ(live->width(), 320);
    EXPECT_EQ(live->height(), 240);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0, 1});

    // The material is not given the texture again; the change of size must reach it through the
    // same object.
    feed->Show({0, 255, 0, 255}, 32, 32);
    Frames();
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0, 1});
    Frames();
    EXPECT_FALSE(live->didUpdateThisFrame()) << "no new picture came";

    // Paused, the last picture stays; a picture whose pixels do not fill its size is skipped.
    live->Pause();
    feed->Show({255, 255, 0, 255}, 32, 32);
    Frames();
    // The last picture was green and the waiting one is yellow, so a red of 0 shows that the
    // yellow has not come in.
    EXPECT_EQ(live->GetPixels32().front().r, 0);
    live->Play();
    // No new Show is needed as long as the pause left the yellow picture unread; it would now
    // arrive with 1023 pixels for 32 x 32.
    feed->broken = true;
    Frames();
    EXPECT_FALSE(live->didUpdateThisFrame());
    EXPECT_EQ(live->width(), 32);
    feed->broken = false;
    feed->Show({255, 255, 0, 255}, 8, 4);
    Frames();
    // 8 x 4 gives 32 pixels, where the earlier 32 x 32 picture had 1024.
    EXPECT_EQ(live->GetPixels32().size(), 32u);

    live->Stop();
    EXPECT_FALSE(feed->running);
    // Set after Stop, so that the next Play has to start the feed again and meets the refusal.
    feed->canStart = false;
    live->Play();
    EXPECT_FALSE(live->isPlaying()) << "a camera that cannot start leaves the texture stopped";
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace test

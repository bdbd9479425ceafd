// Cameras drawing into the screen and into render textures, checked by pixels read back at chosen points.

#include <tuple>
#include <utility>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "kiln/core/application.h"
#include "kiln/core/scene.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;

/// A shader that draws over the whole target from _MainTex, as blits and image effects do.
std::string PictureShader(const std::string& name, const std::string& properties,
                          const std::string& fragment) {
    // The pieces are joined as they stand, so a non-empty properties string must end in its own
    // newline or it would run into the "pass" line. The fragment text receives uv and has to write
    // color. Positions go out as clip coordinates without a matrix, so the result doesn't depend
    // on any camera.
    return "shader \"" + name + "\"\n" + properties +
           "pass\ncull off\nztest always\n#pragma vertex\nout vec2 uv;\n"
           "void main() { uv = kiln_UV; gl_Position = vec4(kiln_Position.xy, 0.0, 1.0); }\n"
           "#pragma fragment\nuniform sampler2D _MainTex;\nin vec2 uv;\nout vec4 color;\n" +
           fragment;
}

/// A flat colour blended over what is behind, in the transparent queue.
kiln::Ref<kiln::Shader> BlendShader() {
    // With zwrite off, a nearer surface drawn first doesn't keep a farther one out, so draw order
    // alone decides which colour ends up on top. The sorting tests rely on this: with depth
    // written, the far cube drawn last would be rejected behind the near one.
    return kiln::Shader::Parse(R"(shader "Test/Blend"
queue Transparent
property _Color color 1 1 1 1
pass
blend SrcAlpha OneMinusSrcAlpha
zwrite off
#pragma vertex
void main() { gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0); }
#pragma fragment
uniform vec4 _Color;
out vec4 color;
void main() { color = _Color; }
)",
                               "blend.shader");
}

TEST_F(RenderTest, DeviceReportsItselfAndTheScreenSize) {
    EXPECT_TRUE(kiln::Graphics::Available());
    EXPECT_FALSE(kiln::SystemInfo::graphicsDeviceName().empty());
    EXPECT_EQ(kiln::Screen::width(), width);
    EXPECT_EQ(kiln::Screen::height(), height);
}

TEST_F(RenderTest, DroppingTheStateEndsTheDeviceAndTheDriverWithIt) {
    // Without this check the one after the drop would also pass if video had never been started.
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    kiln::ProcessStates::DropAll();
    // With the video subsystem gone, the driver has ended its threads before the process exits.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Asking after the drop must answer false, not bring a device back.
    EXPECT_FALSE(kiln::Graphics::Available());
}

TEST_F(RenderTest, ClearColourAndACubeAtItsScreenPoint) {
    kiln::Camera* camera = MakeCamera({1, 0, 0, 1});
    MakeCube({0, 0, 0}, {0, 1, 0, 1});
    kiln::Graphics::DrawCameras();
    // The z of a screen point is the distance ahead of the camera in world units, not a 0 to 1
    // depth: the origin lies 5 units ahead, at the middle of the screen (32, 24).
    const kiln::Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, width / 2.0f, 1e-3);
    EXPECT_NEAR(centre.y, height / 2.0f, 1e-3);
    EXPECT_NEAR(centre.z, 5, 1e-4);
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
    ExpectColor(Pixel(1, 1), {1, 0, 0});
    ExpectColor(Pixel(width - 2, height - 2), {1, 0, 0});
    // The cube's right edge, x = 0.5 at depth 4.5 from the camera, lands where the camera says.
    const kiln::Vector3 edge = camera->WorldToScreenPoint({0.5f, 0, -0.5f});
    // The near face at z = -0.5 sets the outline. Taking the cube's centre at depth 5 instead
    // would put the edge too close to the middle. One pixel either side of the computed x must
    // already differ, which ties the projection used for drawing to the one used for point
    // mapping.
    ExpectColor(Pixel(static_cast<int>(edge.x) - 1, height / 2), {0, 1, 0});
    ExpectColor(Pixel(static_cast<int>(edge.x) + 1, height / 2), {1, 0, 0});
}

TEST_F(RenderTest, ClearFlagsKeepWhatEarlierCamerasDrew) {
    kiln::Camera* first = MakeCamera({1, 0, 0, 1});
    // Lower depth draws first, so the second camera's clear meets the finished picture of this
    // one.
    first->depth = -1;
    kiln::Camera* second = MakeCamera({0, 0, 1, 1});
    MakeCube({0, 0, 0}, {0, 1, 0, 1})->sceno().SetLayer(3);
    // The first camera admits layer 3 alone and the second nothing at all, so whatever the second
    // camera changes on the screen comes from its clear.
    first->cullingMask = 1u << 3;
    second->cullingMask = 0;
    // The corner lies outside the cube and shows clears only. Nothing and Depth both leave the
    // first camera's red there; SolidColor replaces it with the second camera's blue.
    for (auto [flags, corner] : {std::pair{kiln::CameraClearFlags::Nothing, Color{1, 0, 0}},
                                 std::pair{kiln::CameraClearFlags::Depth, Color{1, 0, 0}},
                                 std::pair{kiln::CameraClearFlags::SolidColor, Color{0, 0, 1}}}) {
        second->clearFlags = flags;
        kiln::Graphics::DrawCameras();
        ExpectColor(Pixel(1, 1), corner);
    }
}

TEST_F(RenderTest, CullingMaskHidesALayer) {
    kiln::Camera* camera = MakeCamera({1, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {0, 1, 0, 1});
    cube->sceno().SetLayer(8);
    // All bits but bit 8 are set, so the mask hides just the cube's layer; the later mask, 1 << 8,
    // is its exact opposite.
    camera->cullingMask = ~(1u << 8);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
    // isVisible follows the latest DrawCameras: false after a draw that masked the cube out, true
    // again after one that drew it.
    EXPECT_FALSE(cube->isVisible());
    camera->cullingMask = 1u << 8;
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
    EXPECT_TRUE(cube->isVisible());
}

TEST_F(RenderTest, FrustumCullingSkipsWhatIsOutOfView) {
    MakeCamera();
    // The camera stands at z = -5 and looks along +z. This cube is in front of it, the next is 5
    // units behind it, and the last is 40 units to the side at a distance of only 5. The visible
    // one shows that the flag isn't simply false for all of them.
    kiln::MeshRenderer* seen = MakeCube({0, 0, 0}, {0, 1, 0, 1});
    kiln::MeshRenderer* behind = MakeCube({0, 0, -10}, {0, 1, 0, 1});
    kiln::MeshRenderer* aside = MakeCube({40, 0, 0}, {0, 1, 0, 1});
    kiln::Graphics::DrawCameras();
    EXPECT_TRUE(seen->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(aside->isVisible());
}

TEST_F(RenderTest, ViewportsAndDepthOrder) {
    kiln::Camera* full = MakeCamera({0, 0, 1, 1});
    kiln::Camera* right = MakeCamera({1, 0, 0, 1});
    // The rectangle is given in fractions of the target: x 0.5 and width 0.5 of 64 pixels become
    // 32 and 32, with the full height of 48.
    right->rect = {0.5f, 0, 0.5f, 1};
    right->depth = 1;
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(2, height / 2), {0, 0, 1});
    ExpectColor(Pixel(width - 2, height / 2), {1, 0, 0});
    EXPECT_EQ(right->pixelRect(), (kiln::Rect{32, 0, 32, 48}));
    // Drawn first, the half-screen camera is covered by the full one.
    full->depth = 2;
    kiln::Graphics::DrawCameras();
    // The full camera now clears last, and its clear covers the right half as well.
    ExpectColor(Pixel(width - 2, height / 2), {0, 0, 1});
    // allCameras is in drawing order, lowest depth first, so the camera with depth 1 comes before
    // the one with depth 2.
    EXPECT_EQ(kiln::Camera::allCameras().front(), right);
}

TEST_F(RenderTest, MainCameraIsTheOneTagged) {
    MakeCamera();
    // An enabled camera without the tag is not taken as a substitute; main() stays null.
    EXPECT_EQ(kiln::Camera::main(), nullptr);
    kiln::Camera* tagged = MakeCamera();
    tagged->sceno().SetTag("MainCamera");
    EXPECT_EQ(kiln::Camera::main(), tagged);
    EXPECT_EQ(kiln::Camera::allCamerasCount(), 2);
    // Disabling takes a camera out of both main() and the count, even though its object and tag
    // remain.
    tagged->SetEnabled(false);
    EXPECT_EQ(kiln::Camera::main(), nullptr);
    EXPECT_EQ(kiln::Camera::allCamerasCount(), 1);
}

TEST_F(RenderTest, OrthographicAndPerspectivePointMapping) {
    kiln::Camera* camera = MakeCamera();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    // 64 x 48: the view is 10 units high and 13.33 wide, whatever the distance.
    for (float distance : {1.0f, 20.0f}) {
        // The camera is at z = -5, so distance - 5 puts the point exactly that far ahead. Half the
        // view is 5 high and 5 * 4 / 3 = 6.67 wide, so (2, 1) maps to x = 32 + 9.6 = 41.6 and y =
        // 24 + 4.8 = 28.8 at both distances.
        const kiln::Vector3 screen = camera->WorldToScreenPoint({2, 1, distance - 5});
        EXPECT_NEAR(screen.x, 32 + 2 / (5 * 4 / 3.0f) * 32, 1e-3);
        EXPECT_NEAR(screen.y, 24 + 1 / 5.0f * 24, 1e-3);
        EXPECT_NEAR(screen.z, distance, 1e-4);
    }
    // Orthographic rays run parallel to the view, and it is their origin that moves with the
    // screen point: the left edge starts at x = -6.67.
    kiln::Ray ray = camera->ScreenPointToRay({0, 0, 0});
    EXPECT_NEAR(ray.direction.z, 1, 1e-5);
    EXPECT_NEAR(ray.origin.x, -5 * 4 / 3.0f, 1e-3);

    camera->orthographic = false;
    camera->fieldOfView = 90;
    // At depth d the half height is d for a 90 degree view.
    const kiln::Vector3 top = camera->WorldToViewportPoint({0, 3, -2});
    EXPECT_NEAR(top.y, 1, 1e-4);
    EXPECT_NEAR(top.x, 0.5f, 1e-4);
    for (const kiln::Vector3 point : {kiln::Vector3{1, 2, 3}, kiln::Vector3{-4, 0.5f, 40}}) {
        // The round trip works only because the screen point carries its distance in z; x and y
        // alone would name a whole ray.
        const kiln::Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(point));
        EXPECT_NEAR(glm::distance(back, point), 0, 1e-3);
    }
    // The middle of the right edge: at 90 degrees the half width is the depth times the aspect, 64
    // / 48 = 4 / 3, so x grows by 4 / 3 for each unit of z.
    ray = camera->ViewportPointToRay({1, 0.5f, 0});
    EXPECT_NEAR(ray.direction.x, ray.direction.z * 4 / 3.0f, 1e-4);
    // A turned camera maps through its rotation.
    camera->transform().SetPosition({0, 0, 0});
    // A quarter turn about y points the camera's forward from +z to +x, so (7, 0, 0) is 7 units
    // straight ahead.
    camera->transform().SetRotation(kiln::math::Euler({0, 90, 0}));
    const kiln::Vector3 ahead = camera->WorldToViewportPoint({7, 0, 0});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4);
    EXPECT_NEAR(ahead.z, 7, 1e-4);
}

TEST_F(RenderTest, LitShaderFollowsTheLight) {
    MakeCamera({0, 0, 0, 1});
    MakeCube({0, 0, 0}, {1, 1, 1, 1}, "Kiln/Lit");
    kiln::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    // The lambda draws and then reads in one expression. No light exists yet, so the white cube
    // shows the ambient colour alone.
    ExpectColor(([&] {
                    kiln::Graphics::DrawCameras();
                    return Pixel(width / 2, height / 2);
                })(),
                {0.2f, 0.2f, 0.2f});
    auto* sun = (new kiln::Sceno("Sun"))->AddComponent<kiln::Light>();
    sun->color = {1, 0.5f, 0, 1};
    // Shining along +z: straight onto the face the camera sees.
    kiln::Graphics::DrawCameras();
    // Ambient plus light on a white face is 0.2 + (1, 0.5, 0) = (1.2, 0.7, 0.2), and red is cut to
    // 1 in the target.
    ExpectColor(Pixel(width / 2, height / 2), {1, 0.7f, 0.2f});
    // From the side the face gets the ambient light alone.
    sun->transform().SetRotation(kiln::math::Euler({0, 90, 0}));
    // The light now runs along +x, parallel to the visible face, so its share there is zero.
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0.2f, 0.2f, 0.2f});
}

TEST_F(RenderTest, RenderTextureTargetAndBlitWithAMaterial) {
    kiln::Ref<kiln::RenderTexture> target = kiln::New<kiln::RenderTexture>(16, 16, 24);
    kiln::Camera* camera = MakeCamera({1, 0, 0, 1});
    camera->targetTexture = target;
    MakeCube({0, 0, 0}, {0, 1, 0, 1});
    kiln::Graphics::DrawCameras();
    // With a target texture set, the camera's pixel size is that of the texture, not of the 64 x
    // 48 screen.
    EXPECT_EQ(camera->pixelWidth(), 16);
    ExpectColor(Pixel(8, 8, target.Get()), {0, 1, 0});
    ExpectColor(Pixel(0, 0, target.Get()), {1, 0, 0});

    kiln::Ref<kiln::Shader> invert = kiln::Shader::Parse(
        PictureShader("Test/Invert", "property _Tint color 1 1 1 1\n",
                      "uniform vec4 _Tint;\n"
                      "void main() { color = vec4((1.0 - texture(_MainTex, uv).rgb) * _Tint.rgb, 1.0); }\n"),
        "invert.shader");
    // The tint scales only the inverted colour, so a wrong channel order or a property that never
    // reaches the shader shows up in the expected pixels.
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(invert.Get());
    material->SetColor("_Tint", {1, 0.5f, 1, 1});
    kiln::Ref<kiln::RenderTexture> result = kiln::New<kiln::RenderTexture>(8, 8, 0);
    kiln::Graphics::Blit(target.Get(), result.Get(), material.Get());
    // The middle was green: inverted (1, 0, 1), times the tint (1, 0.5, 1), it stays (1, 0, 1).
    // The corner was red: inverted (0, 1, 1), it becomes (0, 0.5, 1).
    ExpectColor(Pixel(4, 4, result.Get()), {1, 0, 1});
    ExpectColor(Pixel(0, 0, result.Get()), {0, 0.5f, 1});
    // A plain copy to the screen.
    kiln::Graphics::Blit(result.Get(), nullptr);
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 1});
}

TEST_F(RenderTest, TheMasterTextureLimitHalvesDecodedPicturesOnTheGpuOnly) {
    kiln::Texture2D made(2, 2);
    for (int y = 0; y < 2; ++y) {
        made.SetPixel(0, y, {1, 0, 0, 1});
        made.SetPixel(1, y, {0, 0, 1, 1});
    }
    // Point filtering keeps the two columns from blending when 2 texels are stretched over the
    // screen. The probes at a quarter and three quarters of the width then each read one pure
    // texel.
    made.SetFilterMode(kiln::FilterMode::Point);
    // The trip through PNG makes a decoded texture with the same pixels, so the two textures
    // differ only in how they came about, which decides whether the limit applies.
    kiln::Ref<kiln::Texture2D> decoded = kiln::Texture2D::Decode(made.EncodeToPNG(), "textures/halves.png");
    decoded->SetFilterMode(kiln::FilterMode::Point);
    const auto halves = [&](kiln::Texture2D& texture) {
        kiln::Graphics::Blit(&texture, nullptr);
        return std::pair(Pixel(width / 4, height / 2), Pixel(3 * width / 4, height / 2));
    };

    auto [left, right] = halves(*decoded);
    ExpectColor(left, {1, 0, 0});
    ExpectColor(right, {0, 0, 1});
    // A limit of 1 halves each side once: 2 x 2 becomes 1 x 1, and the average of red and blue,
    // (0.5, 0, 0.5), fills both halves. The texture has been drawn already, so a change of limit
    // must also reach pictures in use.
    kiln::Texture::SetMasterTextureLimit(1);
    std::tie(left, right) = halves(*decoded);
    ExpectColor(left, {0.5f, 0, 0.5f});
    ExpectColor(right, {0.5f, 0, 0.5f});
    EXPECT_EQ(decoded->GetPixel(0, 0), (kiln::Color{1, 0, 0, 1})) << "the CPU pixels stay";
    // A texture made by code keeps its size.
    std::tie(left, right) = halves(made);
    ExpectColor(left, {1, 0, 0});
    ExpectColor(right, {0, 0, 1});

    // A negative limit is clamped to 0. The full picture then returns, red and blue apart again,
    // which the averaged single texel could not have supplied.
    kiln::Texture::SetMasterTextureLimit(-2);
    EXPECT_EQ(kiln::Texture::masterTextureLimit(), 0);
    std::tie(left, right) = halves(*decoded);
    ExpectColor(left, {1, 0, 0});
    ExpectColor(right, {0, 0, 1});
}

/// Inverts the picture its camera drew.
class Negative : public kiln::ImageEffect {
public:
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override {
        ++calls;
        // The destination is passed on as it comes; Blit takes null for the screen. What happens
        // to the picture rests entirely on the material, so the depth test can use this same
        // effect with another shader.
        kiln::Graphics::Blit(&source, destination, material.Get());
    }
    kiln::Ref<kiln::Material> material;
    int calls = 0;
};

TEST_F(RenderTest, ImageEffectsGetWhatTheCameraDrew) {
    kiln::Types::Register<Negative, kiln::ImageEffect>();
    kiln::Camera* camera = MakeCamera({1, 0, 0, 1});
    MakeCube({0, 0, 0}, {0, 1, 0, 1});
    // The shader file has to be in place before Find, which looks for the name on the shader's
    // first line and not for the file name.
    Put("shaders/Negative.shader",
        PictureShader("Test/Negative", "",
                      "void main() { color = vec4(1.0 - texture(_MainTex, uv).rgb, 1.0); }\n"));
    auto* effect = camera->sceno().AddComponent<Negative>();
    effect->material = kiln::New<kiln::Material>(kiln::Shader::Find("Test/Negative"));
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(effect->calls, 1);
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 1});
    // The background is inverted along with the cube, red to cyan: the effect gets the whole
    // picture, clear included.
    ExpectColor(Pixel(1, 1), {0, 1, 1});
    // The temporary went back to the pool, and the next frame takes it again.
    const std::size_t pooled = kiln::RenderTexture::PoolSize();
    kiln::Graphics::DrawCameras();
    // A temporary that was not given back would make the pool one larger with every frame.
    EXPECT_EQ(kiln::RenderTexture::PoolSize(), pooled);
    effect->SetEnabled(false);
    kiln::Graphics::DrawCameras();
    // Once the effect is off, the camera's own red arrives unchanged.
    ExpectColor(Pixel(1, 1), {1, 0, 0});
}

TEST_F(RenderTest, ACameraAskedForDepthGivesItsEffectsTheSceneDepth) {
    kiln::Types::Register<Negative, kiln::ImageEffect>();
    kiln::Camera* camera = MakeCamera({1, 0, 0, 1});
    // Near and far are set to round values because the shader needs both to turn the curved depth
    // back into distance, and the expected grey is a fraction of the far plane.
    camera->nearClipPlane = 1;
    camera->farClipPlane = 21;
    camera->depthTextureMode = kiln::DepthTextureMode::Depth;
    // A cube face 4.5 units ahead on the left, the far plane beside it.
    MakeCube({-1, 0, 0}, {0, 1, 0, 1});
    // Distance over the far plane from the depth texture, as grey.
    Put("shaders/Depth.shader",
        PictureShader("Test/Depth", "",
                      "uniform highp sampler2D _CameraDepthTexture;\n"
                      "uniform vec4 _CameraDepthParams;\n"
                      "void main() {\n"
                      "    float n = _CameraDepthParams.x, f = _CameraDepthParams.y;\n"
                      "    float z = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;\n"
                      "    color = vec4(vec3(2.0 * n / (f + n - z * (f - n))), 1.0);\n"
                      "}\n"));
    auto* effect = camera->sceno().AddComponent<Negative>();
    effect->material = kiln::New<kiln::Material>(kiln::Shader::Find("Test/Depth"));
    kiln::Graphics::DrawCameras();
    // For the face 4.5 ahead, z is (22 - 42 / 4.5) / 20 = 0.633, and the shader gives 2 / (22 - 20
    // * 0.633) = 0.214, which is 4.5 / 21. Where nothing was drawn, z is 1 and the result is 2 / 2
    // = 1.
    ExpectColor(Pixel(width / 2 - 8, height / 2), {4.5f / 21, 4.5f / 21, 4.5f / 21});
    ExpectColor(Pixel(width - 2, height / 2), {1, 1, 1});
    // A shader that fails to compile is logged, not thrown, so an empty list shows that the depth
    // shader really ran.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RenderTest, TemporariesAreReusedAndTrimmed) {
    kiln::RenderTexture* a = kiln::RenderTexture::GetTemporary(32, 32, 0);
    kiln::RenderTexture* b = kiln::RenderTexture::GetTemporary(32, 32, 0);
    EXPECT_NE(a, b);
    kiln::RenderTexture::ReleaseTemporary(a);
    // A released texture is handed out again for a request with the same size and depth bits;
    // while it was held, the second request had to get another one.
    EXPECT_EQ(kiln::RenderTexture::GetTemporary(32, 32, 0), a);
    EXPECT_NE(kiln::RenderTexture::GetTemporary(32, 32, 16), a);
    kiln::RenderTexture::ReleaseTemporary(a);
    kiln::RenderTexture::ReleaseTemporary(b);
    // The pool counts textures in use as well as free ones: a and b are released, and the one with
    // 16 depth bits is still held.
    EXPECT_EQ(kiln::RenderTexture::PoolSize(), 3u);
    kiln::Graphics::Install();
    Frames(5);
    // The one still held stays.
    EXPECT_EQ(kiln::RenderTexture::PoolSize(), 1u);
}

TEST_F(RenderTest, SortingDrawsTransparentBackToFrontAndLayersInOrder) {
    MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Shader> blend = BlendShader();
    const auto quad = [&](float z, Color color) {
        kiln::MeshRenderer* renderer = MakeCube({0, 0, z}, color);
        renderer->sharedMaterial()->SetShader(blend.Get());
        return renderer;
    };
    // The nearer red half covers the farther green half: drawn last whatever the order of making.
    quad(0, {1, 0, 0, 0.5f});
    // From the camera at z = -5 this one is 7 away and the red one 5. It is made second, so
    // drawing in order of creation would put green on top and fail the check.
    kiln::MeshRenderer* far = quad(2, {0, 1, 0, 0.5f});
    kiln::Graphics::DrawCameras();
    const Color backToFront = Pixel(width / 2, height / 2);
    // Green first, then red, each at half strength over black, gives (0.5, 0.25, 0); the reverse
    // order gives (0.25, 0.5, 0). Comparing the two channels is therefore enough to tell the
    // order.
    EXPECT_GT(backToFront.r, backToFront.g);
    // A higher sorting order goes last, before distance.
    far->SetSortingOrder(1);
    kiln::Graphics::DrawCameras();
    const Color ordered = Pixel(width / 2, height / 2);
    EXPECT_GT(ordered.g, ordered.r);
    // A later sorting layer goes last too.
    far->SetSortingOrder(0);
    // The sorting order is back at 0, so only the layer can bring green to the front now.
    far->SetSortingLayerID(kiln::SortingLayers::Add("Front"));
    EXPECT_EQ(far->sortingLayerName(), "Front");
    kiln::Graphics::DrawCameras();
    EXPECT_GT(Pixel(width / 2, height / 2).g, Pixel(width / 2, height / 2).r);
}

TEST_F(RenderTest, MaterialsPastTheSubMeshesLayerOverTheMeshInSlotOrder) {
    MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Shader> blend = BlendShader();
    const auto layer = [&](Color color) {
        kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(blend.Get());
        material->SetColor(color);
        return material;
    };
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {0, 1, 0, 1});
    const kiln::Ref<kiln::Material> base = cube->sharedMaterial();
    // Both layers share a shader and so a queue, and lie at the same distance, which leaves the
    // slot as the only thing to order them by.
    const kiln::Ref<kiln::Material> red = layer({1, 0, 0, 0.5f}), blue = layer({0, 0, 1, 0.5f});
    // One sub-mesh, two materials: the second draws the cube once more, over the first.
    cube->SetSharedMaterials({base, red});
    kiln::Graphics::DrawCameras();
    // Half red over solid green: 0.5 * (1, 0, 0) + 0.5 * (0, 1, 0). The extra draw lies at the
    // same depth as the first, so the depth test has to let equal depths through.
    ExpectColor(Pixel(width / 2, height / 2), {0.5f, 0.5f, 0});
    // Layers of one queue keep the order of their slots.
    cube->SetSharedMaterials({base, red, blue});
    kiln::Graphics::DrawCameras();
    // Blue over that gives (0.25, 0.25, 0.5). With the two slots swapped, red has the 0.5 instead.
    EXPECT_GT(Pixel(width / 2, height / 2).b, Pixel(width / 2, height / 2).r);
    cube->SetSharedMaterials({base, blue, red});
    kiln::Graphics::DrawCameras();
    EXPECT_GT(Pixel(width / 2, height / 2).r, Pixel(width / 2, height / 2).b);
}

TEST_F(RenderTest, PropertyBlocksAndGlobalsAndInstances) {
    MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    // _Glow is declared only as a uniform, not as a property, so the material brings no value of
    // its own until one is set on it.
    kiln::Ref<kiln::Shader> global = kiln::Shader::Parse(R"(shader "Test/Global"
pass
#pragma vertex
void main() { gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0); }
#pragma fragment
uniform vec4 _Glow;
out vec4 color;
void main() { color = _Glow; }
)",
                                                         "global.shader");
    kiln::Material* shared = cube->sharedMaterial();
    kiln::MaterialPropertyBlock block;
    block.SetColor("_Color", {0, 0, 1, 1});
    // A block overrides the material for this renderer alone, without writing to the material;
    // setting an empty block takes the override away again.
    cube->SetPropertyBlock(block);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 0, 1});
    cube->SetPropertyBlock({});
    // material() makes the renderer's own copy; the shared one keeps its colour.
    cube->material()->SetColor({1, 1, 0, 1});
    // After material() the renderer's shared material is the new copy as well, so the pointer
    // taken earlier is the only way left here to reach the original.
    EXPECT_NE(cube->sharedMaterial(), shared);
    EXPECT_EQ(shared->color(), (Color{1, 1, 1, 1}));
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 1, 0});

    cube->material()->SetShader(global.Get());
    kiln::Shader::SetGlobalColor("_Glow", {0, 1, 1, 1});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 1});
    // A value set on the material wins over the global of the same name, which is still cyan.
    cube->material()->SetColor("_Glow", {1, 0, 0, 1});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
}

TEST_F(RenderTest, KeywordsSelectAVariant) {
    MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    kiln::Ref<kiln::Shader> shader = kiln::Shader::Parse(R"(shader "Test/Keyword"
keywords RED_ON
pass
#pragma vertex
void main() { gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 color;
void main() {
#ifdef RED_ON
    color = vec4(1.0, 0.0, 0.0, 1.0);
#else
    color = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
)",
                                                         "keyword.shader");
    cube->sharedMaterial()->SetShader(shader.Get());
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
    // The keyword is switched on after the material has been drawn once, so the variant must be
    // chosen anew for each draw and not fixed at the first.
    cube->sharedMaterial()->EnableKeyword("RED_ON");
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
}

TEST_F(RenderTest, ABrokenShaderNamesItsFileAndTheFrameGoesOn) {
    MakeCamera({1, 0, 0, 1});
    MakeCube({-1.5f, 0, 0}, {0, 1, 0, 1});
    // Only the fragment stage is at fault, through an undeclared name. The header and the vertex
    // stage are valid, so the message must pick out the right stage.
    Put("shaders/Broken.shader",
        "shader \"Test/Broken\"\npass\n#pragma vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
        "#pragma fragment\nout vec4 color;\nvoid main() { color = nothing; }\n");
    kiln::Shader* broken = kiln::Shader::Find("Test/Broken");
    // Find still returns the shader: a fault in the GLSL doesn't keep the file from being read.
    ASSERT_NE(broken, nullptr);
    MakeCube({1.5f, 0, 0}, {0, 1, 0, 1})->sharedMaterial()->SetShader(broken);
    kiln::Graphics::Install();
    EXPECT_NO_THROW(Frames(2));
    kiln::Graphics::DrawCameras();
    EXPECT_FALSE(broken->IsSupported());
    // Two frames and one direct draw have all met the broken shader, and still there is just one
    // message.
    ASSERT_EQ(errors.size(), 1u) << "logged once";
    EXPECT_NE(errors[0].find("shaders/Broken.shader: the fragment stage of pass 1 does not compile"),
              std::string::npos)
        << errors[0];
    // The good cube is drawn; the broken one is not.
    kiln::Camera* camera = kiln::Camera::allCameras()[0];
    const kiln::Vector3 good = camera->WorldToScreenPoint({-1.5f, 0, 0});
    const kiln::Vector3 bad = camera->WorldToScreenPoint({1.5f, 0, 0});
    ExpectColor(Pixel(static_cast<int>(good.x), height / 2), {0, 1, 0});
    ExpectColor(Pixel(static_cast<int>(bad.x), height / 2), {1, 0, 0});

    // Header faults are found when the file is read, with the line.
    for (const auto& [text, what] :
         {std::pair{"shader \"A\"\npass\nblend Sometimes Never\n", "3: no blend factor"},
          std::pair{"pass\n#pragma vertex\nx\n#pragma fragment\ny\n", "no name line"},
          std::pair{"shader \"A\"\n", "no pass"},
          std::pair{"shader \"A\"\nproperty _X colour\n", "2: no property type"},
          std::pair{"shader \"A\"\npass\n#pragma vertex\nvoid main(){}\n", "lacks"}}) {
        try {
            kiln::Shader::Parse(text, "shaders/Bad.shader");
            ADD_FAILURE() << text;
        } catch (const kiln::ShaderError& error) {
            EXPECT_NE(std::string(error.what()).find("shaders/Bad.shader"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(what), std::string::npos) << error.what();
        }
    }
}

TEST_F(RenderTest, ScenesHoldCamerasLightsAndRenderersWithMaterialsByPath) {
    // The scene names its mesh and material by path, so the resolver has to be set before the text
    // is built.
    kiln::Scenes::SetAssetResolver(&kiln::RenderAssets::Resolve);
    kiln::Texture2D picture(1, 1);
    picture.SetPixel(0, 0, {0, 1, 0, 1});
    Put("textures/green.png", picture.EncodeToPNG());
    Put("materials/Green.mat",
        R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "textures/green.png", "_Color": [1, 1, 1, 1] } })");
    kiln::Scenes::BuildFromText(R"({ "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -5] },
          "components": [ { "type": "Camera", "clearFlags": 2, "backgroundColor": [0, 0, 1, 1], "fieldOfView": 40 } ] },
        { "name": "Sun", "transform": { "rotation": [50, 0, 0] }, "components": [ { "type": "Light", "intensity": 0.5 } ] },
        { "name": "Lamp", "components": [ { "type": "Light", "lightType": 2, "intensity": 3 } ] },
        { "name": "Box", "components": [ { "type": "MeshFilter", "mesh": { "asset": "builtin/Cube" } },
                                         { "type": "MeshRenderer", "sortingOrder": 3,
                                           "materials": [ { "asset": "materials/Green.mat" } ] } ] } ] })",
                                "test.scene");
    kiln::Camera* camera = kiln::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 40);
    ASSERT_NE(kiln::Light::Sun(), nullptr);
    // The lamp has the higher intensity, 3 against 0.5, so choosing by brightness alone would
    // return it.
    EXPECT_EQ(kiln::Light::Sun()->intensity, 0.5f) << "a brighter point light is no sun";
    EXPECT_EQ(kiln::Sceno::Find("Lamp")->GetComponent<kiln::Light>()->type, kiln::LightType::Point);
    auto* box = kiln::Sceno::Find("Box")->GetComponent<kiln::MeshRenderer>();
    EXPECT_EQ(box->sortingOrder(), 3);
    kiln::Graphics::DrawCameras();
    // The green can only come from the picture, since the material's colour is white: the path
    // from scene to material to texture has worked throughout.
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
    ExpectColor(Pixel(1, 1), {0, 0, 1});
}

TEST_F(RenderTest, ABrokenPictureNamesItsFile) {
    // The data begins with a proper PNG signature, so it is recognised as a picture and fails only
    // when its content is decoded.
    Put("textures/broken.png", "\x89PNG\r\n\x1a\nthis is not a picture");
    EXPECT_FALSE(kiln::RenderAssets::Load("textures/broken.png"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("textures/broken.png"), std::string::npos) << errors[0];
    EXPECT_FALSE(kiln::RenderAssets::Load("textures/missing.png"));
    Put("materials/Bad.mat",
        R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "textures/broken.png" } })");
    EXPECT_FALSE(kiln::RenderAssets::Load("materials/Bad.mat"));
    // A texture that can't be loaded fails the material too, and the last message names the
    // material that asked for it.
    EXPECT_NE(errors.back().find("materials/Bad.mat"), std::string::npos) << errors.back();
}

TEST_F(RenderTest, BuiltInMaterialsDrawOnlyInsideTheirClipRectangle) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {0, 1, 0, 1});
    // The cube now reaches from -1.5 to 1.5 in x and y, so every probe lies on it. Its z scale
    // stays 1, which keeps the front face at the z = -0.5 that the probe uses.
    cube->transform().SetLocalScale({3, 3, 1});
    const auto at = [&](float x, float y) {
        const kiln::Vector3 screen = camera->WorldToScreenPoint({x, y, -0.5f});
        return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    };
    kiln::Graphics::DrawCameras();
    ExpectColor(at(-1, 0), {0, 1, 0});
    // Only what lies right of x = 0 and below y = 0.5, in the world.
    cube->sharedMaterial()->SetVector("_Clip", {0, -10, 10, 0.5f});
    kiln::Graphics::DrawCameras();
    ExpectColor(at(-1, 0), {0, 0, 0});
    ExpectColor(at(1, 0), {0, 1, 0});
    ExpectColor(at(1, 1), {0, 0, 0});
    // What a material gets when it leaves a clip mask, far from this cube.
    cube->sharedMaterial()->SetVector("_Clip", {-10, -10, 10, 10});
    kiln::Graphics::DrawCameras();
    // This point failed both limits of the earlier rectangle, so its return shows that the new one
    // has fully replaced it.
    ExpectColor(at(-1, 1), {0, 1, 0});
}

}  // namespace
}  // namespace test

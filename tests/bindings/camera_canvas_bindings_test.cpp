// Cameras' flat and two-dimensional members, canvases, and rectangles against the screen, on a screen of
// 200 x 100 pixels without a graphics device.

#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/light.h"
#include "kiln/render/renderer.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/register_types.h"
#include "vm_fixture.h"

namespace {

using kiln::Vector2;
using kiln::Vector3;

// Fixture on a 200 x 100 screen with no graphics device, small enough that pixel results can be
// worked out by hand. The helpers build objects in C++ and publish them as script globals, which
// the expressions in the tests then use by name.
class CameraCanvasBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterPhysicsTypes();
        kiln::ui::RegisterUiTypes();
        kiln::Graphics::Open(kiln::DeviceMode::None, 200, 100);
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        // `fmt` turns a whole result list into one string with two decimals: a table with z prints
        // as three numbers, one with width as [x, y, width, height], another table as a pair. It
        // walks `select('#', ...)`, so nil results keep their place. The last gsub drops the minus
        // of '-0.00', because a tiny negative such as -0.001 would otherwise not compare equal to
        // '0.00'.
        Run("V2 = KilnEngine.Vector2 V3 = KilnEngine.Vector3 U = KilnEngine.RectTransformUtility "
            "function fmt(...) local t = {} for i = 1, select('#', ...) do local v = select(i, ...) "
            "if type(v) == 'table' and v.z then v = string.format('(%.2f, %.2f, %.2f)', v.x, v.y, v.z) "
            "elseif type(v) == 'table' and v.width then "
            "v = string.format('[%.2f, %.2f, %.2f, %.2f]', v.x, v.y, v.width, v.height) "
            "elseif type(v) == 'table' then v = string.format('(%.2f, %.2f)', v.x, v.y) "
            "elseif type(v) == 'number' then v = string.format('%.2f', v + 0.0) end "
            "t[i] = tostring(v):gsub('%-(0%.00)', '%1') end return table.concat(t, ' ') end");
    }

    /// A camera at (0, 0, -10) looking along +z with a vertical view of 60 degrees.
    kiln::Camera* MakeCamera() {
        auto* object = new kiln::Sceno("eye");
        object->SetTag("MainCamera");
        object->transform().SetPosition({0, 0, -10});
        auto* camera = object->AddComponent<kiln::Camera>();
        // The global holds the camera component itself, whereas MakeRect publishes the scene
        // object.
        Global("cam", camera);
        return camera;
    }

    /// A rectangle of `size` whose pivot (its centre) stands at `position`.
    kiln::RectTransform* MakeRect(const char* name, Vector3 position, Vector2 size) {
        // The second argument makes a UI object, which has a RectTransform. With no parent to
        // stretch against, the size delta is the whole size, so {40, 20} at (100, 50) covers x 80
        // to 120 and y 40 to 60.
        auto* object = new kiln::Sceno(name, true);
        kiln::RectTransform* rect = object->rectTransform();
        rect->SetSizeDelta(size);
        rect->SetPosition(position);
        Global(name, object);
        return rect;
    }
};

TEST_F(CameraCanvasBindingsTest, ACamerasFlatAndTwoDimensionalMembers) {
    kiln::Camera* camera = MakeCamera();
    auto* target = new kiln::Sceno("target");
    // At 15 units the half height of the view is 15 * tan(30) = 8.66 for 50 pixels, or 0.1732
    // units a pixel, so 15 pixels make 2.598. The box is 0.5 wide and spans x 2.35 to 2.85: the
    // ray through pixel 115 hits it and the one through the centre passes it by.
    target->transform().SetPosition({2.6f, 0, 5});  // 15 pixels right of the centre, 15 units away
    target->AddComponent<kiln::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Global("target", target);

    // At 10 units the half height is 10 * tan(30) = 5.7735 for 50 pixels, so x = 5.7735 lies 50
    // pixels right of the centre, at 150. The third number of a screen point is the distance ahead
    // of the camera. Rays start on the near plane, 0.3 in front of z = -10, hence -9.70. The
    // camera matrix keeps depth ahead of the camera positive.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"cam:WorldToScreenPoint2(0, 0, 0)", "100.00 50.00 10.00"},
        {"cam:WorldToScreenPoint2(5.7735, 0, 0)", "150.00 50.00 10.00"},
        {"cam:ScreenToWorldPoint(V3(150, 50, 10))", "(5.77, 0.00, 0.00)"},
        {"cam:ScreenToViewportPoint(V2(50, 25))", "(0.25, 0.25, 0.00)"},
        {"cam:ScreenPointToRay(V2(100, 50)).direction", "(0.00, 0.00, 1.00)"},
        {"cam:ScreenPointToRay(V2(100, 50)).origin", "(0.00, 0.00, -9.70)"},
        {"cam:ScreenPointToRay2F(150, 50).direction.z < 1", "true"},
        {"cam.worldToCameraMatrix:MultiplyPoint(V3(0, 0, 0))", "(0.00, 0.00, 10.00)"},
        // A ray through a screen point meets what stands behind it.
        {"KilnEngine.Physics.Raycast(cam:ScreenPointToRay2F(115, 50), 100, -1).sceno == target", "true"},
        {"select('#', KilnEngine.Physics.Raycast(cam:ScreenPointToRay2F(100, 50), 100, -1))", "0.00"},
        {"KilnEngine.Camera.main == cam", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return fmt(") + c.expression + ")"), c.expected) << c.expression;

    // Each setter changes one side of the viewport rectangle and returns nothing; the height set
    // here must survive the width change that follows.
    EXPECT_EQ(Run("return select('#', cam:SetRectHeight(0.5)), fmt(cam.rect)"), "0 [0.00, 0.00, 1.00, 0.50]");
    EXPECT_EQ(Run("cam:SetRectWidth(0.25) return fmt(cam.rect)"), "[0.00, 0.00, 0.25, 0.50]");
    EXPECT_EQ(camera->rect, (kiln::Rect{0, 0, 0.25f, 0.5f}));

    // By type name: added once, then found; a name of no component type gives nil.
    EXPECT_EQ(Run("local a = cam:GetOrAddComponent('Light') local b = cam:GetOrAddComponent('Light') "
                  "return a == b, a.intensity ~= nil, cam:GetOrAddComponent('NoSuchThing')"),
              "true true nil");
    // The second GetOrAddComponent call must find the light of the first; a count of 2 would mean
    // that it added another.
    EXPECT_EQ(camera->sceno().GetComponents<kiln::Light>().size(), 1u);
    // A screen point that is not a vector: the binding core's error, and no result.
    EXPECT_EQ(Run("return select('#', cam:ScreenPointToRay(5))"), "0");
    EXPECT_EQ(Logged("Invalid vector2 argument at 2"), 1);
}

// EnableRaycast switches the ray-caster beside the canvas and returns nothing. A canvas without
// one is left as it is.
TEST_F(CameraCanvasBindingsTest, ACanvasSwitchesItsRayCaster) {
    auto* object = new kiln::Sceno("ui", true);
    auto* canvas = object->AddComponent<kiln::ui::Canvas>();
    auto* raycaster = object->AddComponent<kiln::ui::GraphicRaycaster>();
    Global("canvas", canvas);
    auto* bare = new kiln::Sceno("bare", true);
    Global("bare", bare->AddComponent<kiln::ui::Canvas>());

    EXPECT_EQ(Run("return select('#', canvas:EnableRaycast(false))"), "0");
    EXPECT_FALSE(raycaster->enabled());
    Run("canvas:EnableRaycast(true) bare:EnableRaycast(false)");
    EXPECT_TRUE(raycaster->enabled());
    // The two components are the RectTransform and the canvas.
    EXPECT_EQ(bare->Components().size(), 2u) << "a canvas without a ray-caster gets none";

    // The mode is written as an enum member and read back as its plain number, 2.
    EXPECT_EQ(Run("canvas.renderMode = KilnEngine.RenderMode.WorldSpace canvas.pixelPerfect = true "
                  "return canvas.renderMode, canvas.pixelPerfect, canvas.isRootCanvas"),
              "2 true true");
    EXPECT_EQ(canvas->renderMode(), kiln::ui::RenderMode::WorldSpace);
}

// Without a camera, by nil or by leaving the argument out, screen pixels and world units are the
// same, so results follow directly from the panel's position. With a camera, the screen point is
// cast as a ray onto the plane of the rectangle.
TEST_F(CameraCanvasBindingsTest, ScreenPointsAgainstRectanglesOfAnOverlayAndOfACamera) {
    MakeRect("panel", {100, 50, 0}, {40, 20});
    // The panel ends at x = 120, so 121 is just outside. 0/0 is NaN in Lua and must count as
    // outside rather than slip through a comparison. Local points are measured from the pivot:
    // (110, 55) less (100, 50) gives (10, 5). Without a camera, a ray starts at z = -100 and runs
    // along +z. Corners go bottom left, top left, top right, bottom right.
    const struct {
        const char* expression;
        const char* expected;
    } overlay[] = {
        {"U.RectangleContainsScreenPoint(panel, V2(110, 55))", "true"},
        {"U.RectangleContainsScreenPoint(panel, V2(121, 55), nil)", "false"},
        {"U.RectangleContainsScreenPoint(panel, V2(0/0, 55))", "false"},
        {"U.ScreenPointToLocalPointInRectangle(panel, V2(110, 55), nil)", "true (10.00, 5.00)"},
        {"U.ScreenPointToWorldPointInRectangle(panel, V2(110, 55), nil)", "true (110.00, 55.00, 0.00)"},
        {"U.WorldToScreenPoint(nil, V3(3, 4, 5))", "(3.00, 4.00)"},
        {"U.ScreenPointToRay(nil, V2(5, 6)).origin, U.ScreenPointToRay(nil, V2(5, 6)).direction",
         "(5.00, 6.00, -100.00) (0.00, 0.00, 1.00)"},
        {"U.GetWorldCornors(panel)",
         "(80.00, 40.00, 0.00) (80.00, 60.00, 0.00) (120.00, 60.00, 0.00) (120.00, 40.00, 0.00)"},
    };
    for (const auto& c : overlay)
        EXPECT_EQ(Run(std::string("return fmt(") + c.expression + ")"), c.expected) << c.expression;

    // Seen through the camera: a rectangle of 4 x 2 at the origin, facing it; a pixel is 0.1155 units.
    MakeCamera();
    kiln::RectTransform* sign = MakeRect("sign", {0, 0, 0}, {4, 2});
    // Half the sign's width is 2 units, about 17 pixels, so 10 pixels right of the centre is
    // inside and 50 is outside. The point 10 pixels right and 5 up lands at 10 * 0.1155 = 1.15 and
    // 5 * 0.1155 = 0.58.
    const struct {
        const char* expression;
        const char* expected;
    } seen[] = {
        {"U.RectangleContainsScreenPoint(sign, V2(110, 50), cam)", "true"},
        {"U.RectangleContainsScreenPoint(sign, V2(150, 50), cam)", "false"},
        {"U.ScreenPointToLocalPointInRectangle(sign, V2(110, 55), cam)", "true (1.15, 0.58)"},
        {"U.WorldToScreenPoint(cam, V3(0, 0, 0))", "(100.00, 50.00)"},
    };
    for (const auto& c : seen)
        EXPECT_EQ(Run(std::string("return fmt(") + c.expression + ")"), c.expected) << c.expression;
    // Turned edge-on to the camera, its plane holds the ray: no point, and the zero vector.
    sign->SetEulerAngles({0, 90, 0});
    EXPECT_EQ(Run("return fmt(U.ScreenPointToWorldPointInRectangle(sign, V2(100, 50), cam))"),
              "false (0.00, 0.00, 0.00)");
}

// The assertions from the first flip onwards build on one another: each call starts from the
// pivot, anchors and position the previous one left on `child`, so reordering them changes the
// expected numbers.
TEST_F(CameraCanvasBindingsTest, SubtreeBoundsAndMirroredLayouts) {
    kiln::RectTransform* panel = MakeRect("panel", {100, 50, 0}, {40, 20});
    auto* childObject = new kiln::Sceno("child", true);
    kiln::RectTransform* child = childObject->rectTransform();
    child->SetParent(panel, false);
    child->SetSizeDelta({10, 10});
    child->SetAnchoredPosition({30, 0});
    Global("child", childObject);
    Global("plain", new kiln::Sceno("plain"));

    // In the panel's space the panel covers x -20 to 20 and the child 25 to 35. The union, -20 to
    // 35, has its centre at 7.5 and a half width of 27.5; the panel alone decides the height.
    EXPECT_EQ(Run("local b = U.CalculateRelativeRectTransformBounds(panel) return fmt(b.center, b.extents)"),
              "(7.50, 0.00, 0.00) (27.50, 10.00, 0.00)");
    // With a second argument only that subtree is measured, still in the space of the first.
    EXPECT_EQ(
        Run("local b = U.CalculateRelativeRectTransformBounds(panel, child) return fmt(b.center, b.size)"),
        "(30.00, 0.00, 0.00) (10.00, 10.00, 0.00)");
    // An object without any rectangle gives empty bounds at the origin, not an error.
    EXPECT_EQ(Run("local b = U.CalculateRelativeRectTransformBounds(plain) return fmt(b.center, b.size)"),
              "(0.00, 0.00, 0.00) (0.00, 0.00, 0.00)");

    // Mirrored along x: the pivot, the anchors and the place; the size stays.
    child->SetPivot({0.2f, 0.5f});
    child->SetAnchorMin({0, 0.25f});
    child->SetAnchorMax({0.1f, 0.25f});
    // After the target come the axis, whether to keep the place, and whether to recurse. Mirroring
    // takes each value from 1 and swaps the anchors so that min stays below max: 0 and 0.1 become
    // 0.9 and 1.
    Run("U.FlipLayoutOnAxis(child, 0, false, false)");
    EXPECT_FLOAT_EQ(child->pivot().x, 0.8f);
    EXPECT_FLOAT_EQ(child->anchorMin().x, 0.9f);
    EXPECT_FLOAT_EQ(child->anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(child->anchorMin().y, 0.25f);
    EXPECT_EQ(child->anchoredPosition(), Vector2(-30, 0));
    // Keeping the place flips only the pivot; recursive flips every rectangle below in full.
    Run("U.FlipLayoutOnAxis(panel, 1, true, true)");
    // The panel's centred pivot mirrors onto itself, so the effect shows on the child, whose
    // anchor goes from 0.25 to 0.75 although the panel keeps its place.
    EXPECT_FLOAT_EQ(panel->pivot().y, 0.5f);
    EXPECT_FLOAT_EQ(child->anchorMin().y, 0.75f);
    EXPECT_FLOAT_EQ(child->pivot().y, 0.5f);
    // Axes swapped: pivot and size; keeping the place leaves the anchors.
    child->SetSizeDelta({10, 6});
    Run("U.FlipLayoutAxes(child, true, false)");
    // The pivot was (0.8, 0.5) after the mirroring, so swapping its axes gives (0.5, 0.8).
    EXPECT_EQ(child->pivot(), Vector2(0.5f, 0.8f));
    EXPECT_EQ(child->sizeDelta(), Vector2(6, 10));
    EXPECT_FLOAT_EQ(child->anchorMin().x, 0.9f);
    // Without keeping the place, the anchors and the position swap too: (-30, 0) becomes (0, -30),
    // and anchorMin (0.9, 0.75) now starts with 0.75.
    Run("U.FlipLayoutAxes(child, false, false)");
    EXPECT_EQ(child->anchoredPosition(), Vector2(0, -30));
    EXPECT_FLOAT_EQ(child->anchorMin().x, 0.75f);
}

TEST_F(CameraCanvasBindingsTest, PixelAdjustmentSnapsOnlyOnAPixelPerfectScreenCanvas) {
    // The fraction 0.3 puts the panel off the pixel grid, so that snapping has a visible effect.
    MakeRect("panel", {100.3f, 50, 0}, {40, 20});
    auto* object = new kiln::Sceno("ui", true);
    auto* canvas = object->AddComponent<kiln::ui::Canvas>();
    Global("canvas", canvas);

    EXPECT_EQ(
        Run("return fmt(U.PixelAdjustPoint(V2(0.4, 0.6), panel, canvas), U.PixelAdjustRect(panel, canvas))"),
        "(0.40, 0.60) [-20.00, -10.00, 40.00, 20.00]");
    canvas->pixelPerfect = true;
    // Snapping rounds on the screen and returns to local space. The point (0.4, 0.6) stands at
    // (100.7, 50.6), rounds to (101, 51) and comes back as (0.7, 1). The left edge at 80.3 rounds
    // to 80, which is -20.3 from the pivot, and the width stays 40.
    EXPECT_EQ(
        Run("return fmt(U.PixelAdjustPoint(V2(0.4, 0.6), panel, canvas), U.PixelAdjustRect(panel, canvas))"),
        "(0.70, 1.00) [-20.30, -10.00, 40.00, 20.00]");
    EXPECT_EQ(Run("return fmt(U.PixelAdjustPoint(V2(0.4, 0.6), panel, nil))"), "(0.40, 0.60)");
    canvas->SetRenderMode(kiln::ui::RenderMode::WorldSpace);
    // pixelPerfect is still true here; the world-space mode alone turns snapping off.
    EXPECT_EQ(Run("return fmt(U.PixelAdjustPoint(V2(0.4, 0.6), panel, canvas))"), "(0.40, 0.60)");
}

TEST_F(CameraCanvasBindingsTest, BadRectanglesAreTheBindingCoresErrors) {
    MakeRect("panel", {100, 50, 0}, {40, 20});
    Global("plain", new kiln::Sceno("plain"));
    const char* calls[] = {
        "U.RectangleContainsScreenPoint(nil, V2(1, 1))",
        "U.RectangleContainsScreenPoint(plain, V2(1, 1))",
        "U.GetWorldCornors(plain)",
        "U.RectangleContainsScreenPoint(panel, 'x')",
        "U.FlipLayoutOnAxis(panel, 2, false, false)",
        "U.CalculateRelativeRectTransformBounds()",
    };
    // A count of 0 shows that a failed call returns no value at all; a returned nil would count as
    // 1.
    for (const char* call : calls)
        EXPECT_EQ(Run(std::string("return select('#', ") + call + ")"), "0") << call;
    // The three are the nil rectangle and the two calls on `plain`, which has no RectTransform.
    // Each of the other calls accounts for one of the messages below.
    EXPECT_EQ(Logged("a required RectTransform is none"), 3);
    EXPECT_EQ(Logged("Invalid vector2 argument at 2"), 1);
    EXPECT_EQ(Logged("the axis is 0 (x) or 1 (y), not 2"), 1);
    EXPECT_EQ(Logged("No matched override function to call"), 1);
}

}  // namespace

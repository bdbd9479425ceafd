/*
 * Checks the bound input, camera, mesh and material classes by letting scripts read what native
 * code set, and native code read what scripts wrote. Input comes from a replay text keyed by frame
 * number, so the test steps the engine to a known frame before it probes. Bad arguments raise
 * script errors, which show as a nil result and a line in the log.
 */
#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "vm_fixture.h"

namespace {

// Adds the render types and the engine's script classes to a plain script machine; each test
// builds the objects it needs.
class RenderInputBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
    }
};

TEST_F(RenderInputBindingsTest, ScriptsReadKeysAndTouchesOfTheFrame) {
    kiln::Input::Install();
    // Each line starts with the frame it belongs to: Escape and finger 0 go down in frame 2, and
    // in frame 3 the key is released while the finger moves from x 10 to x 15.
    kiln::InputReplay::Parse(
        "2 key down Escape\n2 touch down 0 10 20\n3 key up Escape\n3 touch move 0 15 20\n", "replay");
    // One chunk serves both frames. With no touch, t is false and the later fields give false too,
    // where GetTouch(0) would raise an error.
    const std::string probe =
        "local I = KilnEngine.Input local K = KilnEngine.KeyCode "
        "local t = I.touchCount > 0 and I.GetTouch(0) "
        "return I.GetKeyDown(K.Escape), I.GetKey('escape'), I.GetKeyUp(K.Escape), I.anyKey, I.touchCount, "
        "t and t.fingerId, t and t.phase == KilnEngine.TouchPhase.Moved, t and t.deltaPosition.x";
    while (kiln::Time::frameCount() < 2) kiln::Engine::RunFrame();
    // In frame 2 the key is both newly down and held; the touch has just begun, so it has not
    // moved and its delta is 0.
    EXPECT_EQ(Run(probe), "true true false true 1 0 false 0.0");
    kiln::Engine::RunFrame();
    // One frame later the key counts as released and no longer as held, and the touch has moved by
    // 15 - 10 = 5.
    EXPECT_EQ(Run(probe), "false false true false 1 0 true 5.0");
    // The key codes are character codes, with letters in lower case: W is 119, the code of 'w'.
    EXPECT_EQ(Run("return KilnEngine.KeyCode.Return, KilnEngine.KeyCode.Tab, KilnEngine.KeyCode.W"),
              "13 9 119");
    // A bad key name and a touch that is not there are script errors, not crashes.
    EXPECT_EQ(Run("return KilnEngine.Input.GetKeyUp('nokey')"), "nil");
    EXPECT_EQ(Run("return KilnEngine.Input.GetTouch(3)"), "nil");
    // The gyro is fetched a second time after the write, so a binding that handed out a copy would
    // fail here.
    EXPECT_EQ(Run("local g = KilnEngine.Input.gyro g.enabled = true return KilnEngine.Input.gyro.enabled"),
              "true");
    EXPECT_TRUE(kiln::Input::gyro().enabled);
    EXPECT_EQ(Logged("Input Key named: nokey is unknown"), 1);
    EXPECT_EQ(Logged("no touch 3 of 1"), 1);
}

TEST_F(RenderInputBindingsTest, ScriptsReadAndWriteACamerasFields) {
    auto* object = new kiln::Sceno("eye");
    // The tag is what lets the scripts find this camera through Camera.main.
    object->SetTag("MainCamera");
    auto* camera = object->AddComponent<kiln::Camera>();
    camera->fieldOfView = 45;
    camera->rect = {0, 0, 0.5f, 1};
    // The near plane is tested against a range because a decimal such as 0.3 has no exact float
    // value.
    EXPECT_EQ(Run("local c = KilnEngine.Camera.main "
                  "return c.fieldOfView, c.rect.width, c.clearFlags == KilnEngine.CameraClearFlags.Skybox, "
                  "c.orthographic, c.nearClipPlane > 0.29 and c.nearClipPlane < 0.31"),
              "45.0 0.5 true false true");
    // Besides testing the setters, this makes the view orthographic, which the ray check below
    // relies on.
    Run("local c = KilnEngine.Camera.main c.depth = 3 c.orthographic = true c.orthographicSize = 2 "
        "c.clearFlags = KilnEngine.CameraClearFlags.SolidColor c.backgroundColor = KilnEngine.Color(1, 0, 0, "
        "1)");
    EXPECT_EQ(camera->depth, 3);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 2);
    EXPECT_EQ(camera->clearFlags, kiln::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor.r, 1);
    // A screen point through the centre of an orthographic view lies on the camera's axis.
    EXPECT_EQ(Run("local c = KilnEngine.Camera.main local r = c:ViewportPointToRay(KilnEngine.Vector3(0.5, "
                  "0.5, 0)) "
                  "local d = r.direction return d.x, d.y, d.z"),
              "0.0 0.0 1.0");
    EXPECT_EQ(Run("return KilnEngine.Camera.allCamerasCount"), "1");
}

TEST_F(RenderInputBindingsTest, MeshesAndMaterialsCrossWithTheirValues) {
    auto* object = new kiln::Sceno("box");
    object->AddComponent<kiln::MeshFilter>();
    auto* renderer = object->AddComponent<kiln::MeshRenderer>();
    Global("box", object);
    // A quad has four corners and two triangles of three indices each, hence 4 and 6.
    EXPECT_EQ(Run("local f = box:GetComponent('MeshFilter') f.sharedMesh = KilnEngine.Mesh.CreatePrimitive("
                  "KilnEngine.PrimitiveType.Quad) local m = f.sharedMesh "
                  "return m.vertexCount, #m.triangles, m.bounds.size.x"),
              "4 6 1.0");
    // No shader has this name, yet the material is made and keeps its values: the shader reads as
    // nil and there are no passes. 0.25 is exact in a float, so it can be compared as text.
    EXPECT_EQ(Run("local m = KilnEngine.Material(KilnEngine.Shader.Find('Kiln/None')) "
                  "m:SetFloat('_Cutoff', 0.25) m.color = KilnEngine.Color(0, 1, 0, 1) "
                  "box:GetComponent('MeshRenderer').sharedMaterial = m "
                  "return m:GetFloat('_Cutoff'), m.color.g, m.shader, m.passCount"),
              "0.25 1.0 nil 0");
    // Stops the test here if the script's assignment did not arrive, because the next line
    // dereferences the material.
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->GetFloat("_Cutoff"), 0.25f);
}

}  // namespace

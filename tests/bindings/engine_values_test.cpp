/*
 * Runs short Lua chunks against the bound engine types and compares what they return, joined into
 * one string, with the expected text. The fixture registers two component types, fills the VM with
 * the bindings and adds a few Lua shorthands. Tests then publish C++ objects as globals, run
 * chunks on them and, where a call is refused, count the logged reports. Objects and globals live
 * on between the chunks of one test, so many expectations build on the pose or size an earlier one
 * left behind.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "temp_folder.h"
#include "vm_fixture.h"

namespace {

// The two differ in their base: Gauge has the behaviour members such as enabled, while Marker sits
// directly on Component and lacks them.
class Gauge : public kiln::ScriptComponent {};
class Marker : public kiln::Component {};

/// One static member per value kind, to show how each kind's arguments are read.
struct Probe {};
float TakeVector2(kiln::Vector2 v) {
    return v.x + v.y;
}
// Returns w, the one component that a table with x, y and z leaves out.
float TakeVector4(kiln::Vector4 v) {
    return v.w;
}
float TakeRect(kiln::Rect r) {
    return r.width;
}
// Returns alpha, which tells a colour built from three numbers (alpha 1) from a table without a,
// which is refused.
float TakeColor(kiln::Color c) {
    return c.a;
}

class EngineValuesTest : public test::VmTest {
protected:
    // The base set-up comes first because everything after it works on L. The chunk at the end
    // needs the bindings, as it reads KilnEngine.
    void SetUp() override {
        VmTest::SetUp();
        kiln::Types::Register<Gauge, kiln::ScriptComponent>();
        kiln::Types::Register<Marker, kiln::Component>();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        hbr::bindings::Type<Probe>(L, "test.Probe")
            .Static<&TakeVector2>("Vector2")
            .Static<&TakeVector4>("Vector4")
            .Static<&TakeRect>("Rect")
            .Static<&TakeColor>("Color")
            .Finish();
        // round keeps three decimals, so 0.70710 becomes floor(707.6) / 1000 = 0.707. The division
        // yields a float and the floor an integer, so a tiny negative error prints as 0.0 and not
        // -0.0.
        Run("V2, V3, Q = KilnEngine.Vector2, KilnEngine.Vector3, KilnEngine.Quaternion "
            "function round(...) local t = {...} for i = 1, #t do t[i] = math.floor(t[i] * 1000 + 0.5) / "
            "1000 "
            "end return table.unpack(t) end");
    }
};

TEST_F(EngineValuesTest, TransformVectorsRoundTripAsVectorValues) {
    auto* parent = new kiln::Sceno("p");
    auto* child = new kiln::Sceno("c");
    child->transform().SetParent(&parent->transform());
    Global("p", parent);
    Global("c", child);
    EXPECT_EQ(Run("p:SetPos(1, 2, 3) local v = p.position return v.x, v.y, v.z, getmetatable(v).__typename"),
              "1.0 2.0 3.0 Vector3");
    // The parent is at (1, 2, 3) without turn or scale, so world (2, 2, 2) is 2 - 1, 2 - 2, 2 - 3
    // in its space.
    EXPECT_EQ(Run("c.position = V3(2, 2, 2) local l = c.localPosition return l.x, l.y, l.z"), "1.0 0.0 -1.0")
        << "a vector handle reads as its vector";
    // A plain table with the right fields serves as a vector too, and GetLocalPos returns three
    // numbers where the property gives one handle.
    EXPECT_EQ(Run("c.localPosition = {x = 5, y = 0, z = 0} return c:GetLocalPos()"), "5.0 0.0 0.0");
    EXPECT_EQ(
        Run("p.localEulerAngles = V3(0, 90, 0) local e = p.localEulerAngles return round(e.x, e.y, e.z)"),
        "0.0 90.0 0.0");
    // Relies on the 90 degree turn about y made just above, which carries forward from z to x.
    EXPECT_EQ(Run("local f = p.forward return round(f.x, f.y, f.z)"), "1.0 0.0 0.0");
    EXPECT_EQ(Run("p.up = V3(1, 0, 0) local u = p.up return round(u.x, u.y, u.z)"), "1.0 0.0 0.0");
    EXPECT_EQ(Run("p.localScale = V3(2, 2, 2) local s = c.lossyScale return s.x, s.y, s.z"), "2.0 2.0 2.0");
    // The reset has to undo the turn and the scale of 2 set above: the point then lands at 1 + 0,
    // 0, 0 + 1, whereas a scale left in place would give z = 2. TransformPointTo3F returns the
    // same point as three numbers.
    EXPECT_EQ(Run("p:ResetToOrigin() p.position = V3(1, 0, 0) local w = p:TransformPoint(V3(0, 0, 1)) "
                  "return w.x, w.z, p:TransformPointTo3F(V3(0, 0, 1))"),
              "1.0 1.0 1.0 0.0 1.0");
    EXPECT_EQ(Run("local v = p:Transform3F(0, 1, 0) return v.y, p:InverseTransformPoint(1, 0, 5).z"),
              "1.0 5.0");
}

TEST_F(EngineValuesTest, RectPropertiesAndCornersOfAUIElement) {
    // The second argument makes the object a UI element with a RectTransform; the plain one below
    // has none.
    Global("ui", new kiln::Sceno("ui", true));
    Global("plain", new kiln::Sceno("plain"));
    // The rect is measured from the pivot: x = -0.25 * 200 = -50 and y = -0.5 * 100 = -50.
    EXPECT_EQ(Run("ui.sizeDelta = V2(200, 100) ui.pivot = V2(0.25, 0.5) local r = ui.rect "
                  "return r.x, r.y, r.width, r.height, getmetatable(r).__typename"),
              "-50.0 -50.0 200.0 100.0 Rect");
    EXPECT_EQ(Run("ui.anchoredPosition = V2(3, 4) local a = ui.anchoredPosition3D return a.x, a.y, a.z"),
              "3.0 4.0 0.0");
    EXPECT_EQ(Run("ui.anchorMin = V2(0, 0) ui.anchorMax = V2(1, 1) local a, b = ui.anchorMin, ui.anchorMax "
                  "return a.x, b.y"),
              "0.0 1.0");
    // The size is still 200 by 100, as ui was given no parent for the stretched anchors to follow.
    // The upper right corner is thus -50 + 200 = 150 and -50 + 100 = 50.
    EXPECT_EQ(Run("local t = {} ui:GetLocalCorners(t) return #t, t[1].x, t[3].x, t[3].y"),
              "4 -50.0 150.0 50.0")
        << "lower left first, upper right third";
    EXPECT_EQ(Run("ui.offsetMin = V2(1, 2) local o = ui.offsetMin return o.x, o.y"), "1.0 2.0");
    // A missing RectTransform gives nil and a log entry; the chunk itself goes on without an
    // error.
    EXPECT_EQ(Run("return plain.rect"), "nil");
    EXPECT_EQ(Logged("the RectTransform of this call is null"), 1);
}

TEST_F(EngineValuesTest, ABadVectorEndsTheCallWithItsKindAndPosition) {
    Global("o", new kiln::Sceno("o"));
    Global("ui", new kiln::Sceno("ui", true));
    // Setters and methods report position 2 because the object itself is argument 1; the static
    // functions of Probe start at 1. A handle must be of the right kind, so a Vector3 is refused
    // for a pivot although it has x and y.
    const std::pair<const char*, const char*> cases[] = {
        {"o.position = 5", "Invalid vector3 argument at 2"},
        {"return select('#', o:TransformPoint('x'))", "Invalid vector3 argument at 2"},
        {"ui.pivot = V3(1, 1, 1)", "Invalid vector2 argument at 2"},
        {"return select('#', test.Probe.Vector2(nil))", "Invalid vector2 argument at 1"},
        {"return select('#', test.Probe.Vector4({x = 1, y = 2, z = 3}))", "Invalid vector4 argument at 1"},
        {"return select('#', test.Probe.Rect(V3(1, 2, 3)))", "Invalid rect argument at 1"},
        {"return select('#', test.Probe.Color({r = 1, g = 1, b = 1}))", "Invalid color argument at 1"},
        {"o.rotation = V3(0, 0, 0)", "Invalid quaternion argument at 2"},
    };
    // Reports are counted because one text can come from several cases: the vector3 one at 2 is
    // expected twice, from the position and from TransformPoint.
    std::map<std::string, int> expected;
    for (const auto& [chunk, report] : cases) {
        const std::string result = Run(chunk);
        // A chunk that returns nothing reads as nil, and select gives 0 when the call returned no
        // values. A raised error would show as a text starting with error.
        EXPECT_TRUE(result == "nil" || result == "0") << chunk << " gave " << result;
        ++expected[report];
    }
    // The refused assignment must leave the old position in place.
    EXPECT_EQ(Run("local p = o.position return p.x, p.y, p.z"), "0.0 0.0 0.0");
    EXPECT_EQ(Run("return test.Probe.Rect(KilnEngine.Rect(0, 0, 7, 1)), test.Probe.Color(KilnEngine.Color(1, "
                  "1, 1))"),
              "7.0 1.0")
        << "the boxed rect of a rect handle, and a colour value";
    for (const auto& [report, count] : expected) EXPECT_EQ(Logged(report), count) << report;
}

TEST_F(EngineValuesTest, MovesAndTurnsChooseTheirFormByArguments) {
    Global("o", new kiln::Sceno("o"));
    Global("t", new kiln::Sceno("t"));
    // Each step below starts from the position and turn left by the one before. Here a yaw of 90
    // turns the local z axis to world x.
    EXPECT_EQ(Run("o.eulerAngles = V3(0, 90, 0) o:Translate(V3(0, 0, 1)) return round(o:GetPos())"),
              "1.0 0.0 0.0")
        << "along its own axes by default";
    EXPECT_EQ(Run("o:Translate(V3(0, 0, 1), KilnEngine.Space.World) return round(o:GetPos())"),
              "1.0 0.0 1.0");
    // The explicit nil counts as an argument. With it the second move adds 1 to world x; without
    // it the move would follow the object's own x axis, now world -z, and end at (1, 1, 0).
    EXPECT_EQ(Run("o:Translate(0, 1, 0) o:Translate(1, 0, 0, nil) return round(o:GetPos())"), "2.0 1.0 1.0")
        << "relative to no object: the world's axes";
    // The yaw of t is 180, so its z axis points to world -z and z drops from 1 to 0.
    EXPECT_EQ(Run("t.eulerAngles = V3(0, 180, 0) o:Translate(V3(0, 0, 1), t) return round(o:GetPos())"),
              "2.0 1.0 0.0");
    EXPECT_EQ(Run("o.eulerAngles = V3(0, 0, 0) o:Rotate(V3.up, 90) return round(o.eulerAngles.y)"), "90.0")
        << "an axis and an angle, not Euler angles in a space";
    // Adds 90 to the 90 from above; the form with three numbers then adds nothing.
    EXPECT_EQ(
        Run("o:Rotate(V3(0, 90, 0), KilnEngine.Space.Self) o:Rotate(0, 0, 0) return round(o.eulerAngles.y)"),
        "180.0");
    EXPECT_EQ(
        Run("o:SetPos(0, 0, 0) t:SetPos(5, 0, 0) o:LookAt(t) local f = o.forward return round(f.x, f.z)"),
        "1.0 0.0");
    EXPECT_EQ(Run("o:LookAt(V3(0, 0, -5)) return round(o.forward.z)"), "-1.0");
    // The object stands on the pivot point, so it turns without moving: from 180 to 270 degrees,
    // where forward is -x.
    EXPECT_EQ(Run("o:RotateAround(V3(0, 0, 0), V3.up, 90) t.eulerAngles = V3.zero "
                  "return round(o:TransformDirection(V3.forward).x, t:InverseTransformDirection(1, 0, 0).x)"),
              "-1.0 1.0");
    // Two numbers fit none of the forms, which gives nil and one report.
    EXPECT_EQ(Run("return o:Translate(1, 2)"), "nil");
    EXPECT_EQ(Logged("No matched override function to call"), 1);
}

TEST_F(EngineValuesTest, VectorHandlesConstantsAndReflect) {
    EXPECT_EQ(Run("return V3(1, 2, 3):Unpack()"), "1.0 2.0 3.0");
    // Reflection is v - 2 * dot(v, n) * n: the dot product is -1, so y becomes -1 + 2 = 1.
    EXPECT_EQ(Run("local r = V3.Reflect(V3(1, -1, 0), V3(0, 1, 0)) return r.x, r.y, r.z"), "1.0 1.0 0.0");
    EXPECT_EQ(Run("local r = V3.Reflect({x = 1, y = -1, z = 0}, V3.up) return r.x, r.y, r.z"), "1.0 1.0 0.0");
    EXPECT_EQ(Run("local f, b, l, d = V3.forward, V3.back, V3.left, V3.down return f.z, b.z, l.x, d.y"),
              "1.0 -1.0 -1.0 -1.0");
    EXPECT_EQ(
        Run("return V3.one.y, V3.zero.x, V3.right.x, V3.up.y, V2.up.y, V2.right.x, V2.one.x, V2.zero.y"),
        "1.0 0.0 1.0 1.0 1.0 1.0 1.0 0.0");
    EXPECT_EQ(Run("local z = V3.zero z.x = 5 return V3.zero.x"), "0.0") << "each read is a fresh value";
    EXPECT_EQ(Run("local v = KilnEngine.Vector4(1, 2, 3, 4) v:Set(5, 6, 7, 8) return v:Unpack()"),
              "5.0 6.0 7.0 8.0");
    EXPECT_EQ(Run("return V3.Reflect(V3.up)"), "nil");
}

TEST_F(EngineValuesTest, RotationsAreQuaternionHandles) {
    Global("o", new kiln::Sceno("o"));
    // A turn of 90 degrees stores the sine and cosine of 45, both 0.707.
    EXPECT_EQ(Run("o.rotation = Q.Euler(0, 90, 0) local q = o.rotation "
                  "return tostring(q), round(q.x, q.y, q.z, q.w)"),
              "Quaternion 0.0 0.707 0.0 0.707");
    // Writing eulerAngles changes the handle q; the assignment after it brings the turn to the
    // object.
    EXPECT_EQ(Run("local q = o.rotation q.eulerAngles = V3(0, 0, 90) o.localRotation = q "
                  "return round(o.localEulerAngles.z, Q.identity.w)"),
              "90.0 1.0");
    // op_Multiply chooses by its argument: a vector comes back turned, a quaternion comes back
    // combined. A rotation times its inverse is the identity, with w = 1.
    EXPECT_EQ(Run("local q = Q.AngleAxis(90, V3.up) local f = q:op_Multiply(V3.forward) "
                  "return round(f.x, f.z, q:op_Multiply(Q.Inverse(q)).w)"),
              "1.0 0.0 1.0");
    EXPECT_EQ(Run("local q = Q(0, 0, 0, 1) q:Set(0, 1, 0, 0) return q:Unpack()"), "0.0 1.0 0.0 0.0");
    EXPECT_EQ(Run("return round(Q.Slerp(Q.identity, Q.Euler(V3(0, 90, 0)), 0.5).eulerAngles.y)"), "45.0");
}

TEST_F(EngineValuesTest, EnumerationsAndStaticEngineValuesAreReadable) {
    hbr::test::TempFolder data;
    kiln::Application::SetPersistentDataPath(data.Path().string());
    kiln::Application::SetPlatform(kiln::RuntimePlatform::Android);
    kiln::Application::SetVersion("5.1.2");
    EXPECT_EQ(Run("return KilnEngine.Application.platform == KilnEngine.RuntimePlatform.Android, "
                  "KilnEngine.Application.version, KilnEngine.Application.isMobilePlatform"),
              "true 5.1.2 true");
    // Enumeration values reach Lua as plain integers, hence 0 and not 0.0.
    EXPECT_EQ(Run("return KilnEngine.Space.World, KilnEngine.Space.Self, KilnEngine.LogType.Exception, "
                  "KilnEngine.LoadSceneMode.Additive, KilnEngine.RectTransform.Edge.Bottom"),
              "0 1 4 1 3");
    Frames(3);
    EXPECT_EQ(
        Run("KilnEngine.Time.timeScale = 0.5 return KilnEngine.Time.timeScale, KilnEngine.Time.frameCount"),
        "0.5 3");
    EXPECT_FLOAT_EQ(kiln::Time::timeScale(), 0.5f);
    // The engine's 0.02 is a 32-bit float; widened to Lua's double and printed with 14 digits it
    // shows its rounding.
    EXPECT_EQ(Run("return KilnEngine.Time.deltaTime >= 0, KilnEngine.Time.fixedDeltaTime"),
              "true 0.019999999552965");
    // Writing a read-only property raises a Lua error, unlike a bad vector, which is logged.
    EXPECT_EQ(Run("KilnEngine.Time.frameCount = 1"),
              "error: [string \"KilnEngine.Time.frameCount = 1\"]:1: property frameCount is read only");
    EXPECT_EQ(Run("KilnEngine.PlayerPrefs.SetInt('k', 7) return KilnEngine.PlayerPrefs.GetInt('k'), "
                  "KilnEngine.PlayerPrefs.GetInt('none', 3), KilnEngine.PlayerPrefs.HasKey('k')"),
              "7 3 true");
    // A half rounds to the even neighbour, so 2.5 gives 2. An unknown layer name gives -1.
    EXPECT_EQ(Run("return KilnEngine.Mathf.Clamp01(2), KilnEngine.Mathf.RoundToInt(2.5), "
                  "KilnEngine.Layers.NameToLayer('nothing')"),
              "1.0 2 -1");
    // Rounding ends at int's range, and not a number rounds to 0.
    EXPECT_EQ(
        Run("local R = KilnEngine.Mathf.RoundToInt return R(1e300), R(-1e300), R(0 / 0), R(math.maxinteger)"),
        "2147483647 -2147483648 0 2147483647");
    EXPECT_EQ(Run("return KilnEngine.Application()"), "nil");
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

TEST_F(EngineValuesTest, ComponentHandlesReachTheirTypesChain) {
    auto* object = new kiln::Sceno("o");
    object->SetTag("Player");
    Global("m", object->AddComponent<Marker>());
    Global("g", object->AddComponent<Gauge>());
    Global("o", object);
    // Tag, owner and sibling components are reached through the component, and two handles to one
    // object compare equal.
    EXPECT_EQ(Run("return m.tag, m.sceno == o, m:GetComponent('Gauge') == g, m:CompareTag('Player')"),
              "Player true true true");
    EXPECT_EQ(Run("return m.enabled"), "error: [string \"return m.enabled\"]:1: Can not find enabled")
        << "a plain component is no behaviour";
    EXPECT_EQ(Run("g:StopAllRoutines() g.enabled = false return g.enabled, g:GetInstanceID() > 0"),
              "false true");
    // The object is a Gauge, but the type it reports is the engine base it derives from.
    EXPECT_EQ(Run("return tostring(g:GetType())"), "KilnEngine.ScriptComponent");
}

}  // namespace

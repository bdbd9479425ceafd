/*
 * Runs small scripts against live scene objects and compares what they return, as text, with the
 * state on the C++ side. Objects are created in C++, published as globals and then moved,
 * searched, copied or destroyed from the script. The central rule is that a scene object and its
 * transform share one handle, and that a handle can die before or after its object does. Several
 * tests therefore step a frame between script calls, because a destroyed object leaves the scene
 * later than its handle dies. Failing calls are checked twice: by what they return and by counting
 * logged messages.
 */
#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "host/lua_bind_utils.h"
#include "kiln/core/sceno.h"
#include "vm_fixture.h"

namespace {

// An empty script component; registering it in SetUp lets scripts name it as 'Gauge'.
class Gauge : public kiln::ScriptComponent {};

class EngineObjectsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::Types::Register<Gauge, kiln::ScriptComponent>();
        hbr::bindings::BindEngineObjects(L);
        hbr::LuaBindUtils::RegGlobalFunc(L);
    }
    /// A scene object with a child under it, both reachable by name from the scripts.
    kiln::Sceno* Tree(const char* name, const char* child) {
        auto* object = new kiln::Sceno(name);
        (new kiln::Sceno(child))->transform().SetParent(&object->transform());
        // Only the parent becomes a global; scripts reach the child through it, as in
        // `p:Find('c')`.
        Global(name, object);
        return object;
    }
};

TEST_F(EngineObjectsTest, AnObjectItsTransformAndItsChildrensParentAreOneHandle) {
    kiln::Sceno* object = Tree("a", "kid");
    EXPECT_EQ(Run("return a.transform == a, a.sceno == a, a:GetChild(0).parent == a, a:op_Equality(a)"),
              "true true true true");
    // Pushing the transform through the cache must find the handle already made for its object.
    // rawequal then checks identity without any equality metamethod that could hide a second
    // handle.
    hbr::ObjectCache::get(L)->push(L, &object->transform());
    lua_setglobal(L, "t");
    EXPECT_EQ(Run("return rawequal(t, a), a:GetInstanceID() == t:GetInstanceID()"), "true true");
    EXPECT_EQ(Run("return a:GetPath(), a:Find('kid'):GetPath(), a.childCount"), "a a/kid 1");
}

TEST_F(EngineObjectsTest, FlatPositionsAreWorldOrLocalAndPushPlainNumbers) {
    kiln::Sceno* parent = Tree("p", "c");
    parent->transform().SetPosition({1, 0, 0});
    // The parent stands at x = 1, so a world position of 5 is a local 4.
    EXPECT_EQ(Run("local c = p:Find('c') c:SetPos(5, 5, 5) return c:GetPos()"), "5.0 5.0 5.0");
    EXPECT_EQ(Run("return p:Find('c'):GetLocalPos()"), "4.0 5.0 5.0");
    // World to local takes off the position and then divides by the scale: (3 - 1) / 2 = 1.
    EXPECT_EQ(Run("p:SetScale(2, 2, 2) return p:World2LocalTransform(3, 0, 0)"), "1.0 0.0 0.0");
    EXPECT_EQ(Run("p:SetRotWithYaw(90) return math.floor(p:GetYaw() + 0.5)"), "90");
    // A yaw of 90 turns forward from +z to +x. Rounding and the tolerance absorb the float error
    // of the rotation.
    EXPECT_EQ(Run("local x, y, z = p:UnPackForward() return math.floor(x + 0.5), math.abs(z) < 1e-6"),
              "1 true");
    EXPECT_EQ(Run("return select('#', p:UnpackPosAndForward())"), "6");
}

// Two leaves share a name and differ by tag, so the tag tells which one a search reached first.
TEST_F(EngineObjectsTest, ChildrenAreFoundByPathNameAndDepth) {
    auto* root = new kiln::Sceno("root");
    auto add = [](kiln::Sceno* parent, const char* name) {
        auto* child = new kiln::Sceno(name);
        child->transform().SetParent(&parent->transform());
        return child;
    };
    kiln::Sceno* first = add(root, "first");
    kiln::Sceno* second = add(root, "second");
    add(first, "leaf")->SetTag("early");
    add(second, "leaf")->SetTag("late");
    Global("root", root);
    // The search includes the object it starts from.
    EXPECT_EQ(Run("return root:FindChildRecursively('root') == root"), "true");
    EXPECT_EQ(Run("return root:FindChildRecursively('leaf').tag"), "late")
        << "the walk visits the last child first";
    EXPECT_EQ(Run("return root:FindChildRecursively('first/leaf').tag"), "early");
    EXPECT_EQ(Run("return root:FindChildRecursively('none'), root:Find('second/leaf').tag"), "nil late");
    EXPECT_EQ(Run("return KilnEngine.Sceno.Find('second') == root:GetChild(1)"), "true");
    EXPECT_EQ(Run("root:SetLayerRecursive(5) return root:Find('first/leaf').layer, root.layer"), "5 5");
}

TEST_F(EngineObjectsTest, ActivationAndLayersFromPairsStopAtTheFirstBadPair) {
    Global("a", new kiln::Sceno("a"));
    Global("b", new kiln::Sceno("b"));
    // The count is in pairs, not in values: 2 covers all four entries of the flat list.
    EXPECT_EQ(Run("KilnEngine.Sceno.ApplyActive(2, {a, true, b, false}) return a.activeSelf, b.activeSelf"),
              "true false");
    // A count of 0 changes nothing, even though the list holds a pair.
    EXPECT_EQ(Run("KilnEngine.Sceno.ApplyActive(0, {a, false}) return a.activeSelf"), "true");
    // The pair (a, 4) is applied, the number 7 in the second pair is no object, and the loop ends
    // there, so `b` keeps layer 0.
    EXPECT_EQ(Run("KilnEngine.Sceno.ApplyLayer(3, {a, 4, 7, 2, b, 6}) return a.layer, b.layer"), "4 0");
    EXPECT_EQ(Logged("pair 2 holds no live scene object"), 1);
}

TEST_F(EngineObjectsTest, ComponentsByNameAreCachedAndADestroyedOneIsMissing) {
    auto* object = new kiln::Sceno("o");
    Global("o", object);
    EXPECT_EQ(Run("return o:GetComponent('Gauge')"), "nil");
    EXPECT_EQ(Run("g = o:GetOrAddComponent('Gauge') return g == o:GetComponent('Gauge'), g.sceno == o"),
              "true true");
    // Asking for the transform gives the object's own handle. A plain object has no RectTransform.
    EXPECT_EQ(Run("return o:GetComponent('Transform') == o, o:GetComponent('RectTransform')"), "true nil");
    // The component dies in C++, behind the script's back. The lookup by name must notice this
    // instead of returning the cached one, and adding again must leave exactly one.
    kiln::DestroyImmediate(object->GetComponent<Gauge>());
    EXPECT_EQ(Run("return o:GetComponent('Gauge')"), "nil");
    EXPECT_EQ(Run("return o:GetOrAddComponent('Gauge') ~= nil, #o:GetComponents('Gauge')"), "true 1");
    EXPECT_EQ(Run("return o:GetOrAddComponent('NoSuchType')"), "nil");
}

TEST_F(EngineObjectsTest, PlacementUnderATargetsChild) {
    kiln::Sceno* target = Tree("target", "socket");
    target->transform().SetPosition({10, 0, 0});
    Global("fx", new kiln::Sceno("fx"));
    // After SetParentChild the local position is (1, 1, 1), not zero.
    EXPECT_EQ(Run("fx:SetParentChild(target, 'socket') return fx:GetLocalPos()"), "1.0 1.0 1.0");
    EXPECT_EQ(Run("return fx.parent == target:Find('socket')"), "true");
    // AlignToChild takes the child's world position and leaves `fx` without a parent, undoing the
    // attachment made above.
    EXPECT_EQ(Run("fx:AlignToChild(target, 'socket') return fx.parent, fx:GetPos()"), "nil 10.0 0.0 0.0");
    // A number is no target: the call is logged and `fx` stays where it was.
    EXPECT_EQ(Run("fx:AlignTo(7) return fx:GetPos()"), "10.0 0.0 0.0");
    // The first three numbers of the list are an offset from the target's position, here 2 up.
    EXPECT_EQ(Run("fx:AlignTo(target, {0, 2, 0, 0, 0, 0}) return fx:GetPos()"), "10.0 2.0 0.0");
    EXPECT_EQ(Run("return fx:AnchorChild(target, 'nothing')"), "nil");
    EXPECT_EQ(Logged("AlignToObject must has Sceno as second param"), 1);
    EXPECT_EQ(Logged("no child at nothing"), 1);
}

TEST_F(EngineObjectsTest, RectangleMembersWorkOnUiObjectsAndFailOnOthers) {
    Global("ui", new kiln::Sceno("ui", true));
    Global("plain", new kiln::Sceno("plain"));
    // The rectangle is relative to the pivot: with a pivot of 0.5 and a size of 40 x 20 its corner
    // is at (-20, -10).
    EXPECT_EQ(Run("ui:SetSizeDelta(40, 20) ui:SetPivot(0.5, 0.5) return ui:GetRect()"),
              "-20.0 -10.0 40.0 20.0");
    EXPECT_EQ(Run("ui:SetAnchoredPos(1, 2, 3) return ui:GetAnchoredPos()"), "1.0 2.0 3.0");
    EXPECT_EQ(Run("return plain:GetRectWidth()"), "nil");
    EXPECT_EQ(Run("return KilnEngine.Sceno.GetRect ~= nil"), "error: [string \"return "
                                                             "KilnEngine.Sceno.GetRect ~= nil\"]:1: Can not "
                                                             "find GetRect")
        << "instance members are not on the type table";
    // The dot call passes 5 as the receiver, so it fails on the handle check before any position
    // is read.
    EXPECT_EQ(Run("return plain.GetPos(5)"), "nil");
    EXPECT_EQ(Logged("the RectTransform of this call is null"), 1);
    EXPECT_EQ(Logged("expect ScenoWrapper, but get null"), 1);
}

TEST_F(EngineObjectsTest, DestroyTakesTheLastArgumentAndIsAliveFollowsTheObject) {
    auto* a = new kiln::Sceno("a");
    auto* b = new kiln::Sceno("b");
    Global("a", a);
    Global("b", b);
    // With two arguments only the last is destroyed. Its handle is dead at once and prints as
    // null, while the object goes with the next frame.
    EXPECT_EQ(Run("KilnEngine.Object.Destroy(a, b) return IsAlive(a), IsAlive(b), tostring(b)"),
              "true false null");
    Frames();
    EXPECT_EQ(kiln::Sceno::Find("b"), nullptr);
    EXPECT_NE(kiln::Sceno::Find("a"), nullptr);

    // Destroyed from C++ this time: the script's handle was never released, yet it must report
    // dead.
    kiln::DestroyImmediate(a);
    EXPECT_EQ(Run("return IsAlive(a), IsAlive(nil), IsAlive(3), KilnEngine.Sceno.Find('a')"),
              "false false false nil");
    EXPECT_EQ(Run("return IsAlive(KilnEngine.Vector3(1, 2, 3))"), "false");
    EXPECT_EQ(Logged("unknown type is alive\tnumber"), 1);
    EXPECT_EQ(Logged("unknown type is alive\tVector3"), 1) << "a value handle is no engine object";
    // The total of 2 covers the number and the vector, so asking about nil or a dead object logs
    // nothing.
    EXPECT_EQ(Logged("unknown type is alive"), 2) << "dead and released handles are only dead";
}

// DestroyAll on a component ends the script's handle but leaves the component on its object. A
// scene object is really destroyed, and passing nil is tolerated.
TEST_F(EngineObjectsTest, DestroyingAComponentHandleOnlyReleasesIt) {
    auto* object = new kiln::Sceno("o");
    Global("g", object->AddComponent<Gauge>());
    Global("o", object);
    EXPECT_EQ(Run("KilnEngine.Object.DestroyAll({g}) return IsAlive(g), o:GetComponent('Gauge') ~= nil"),
              "false true");
    EXPECT_NE(object->GetComponent<Gauge>(), nullptr);
    EXPECT_EQ(Run("KilnEngine.Sceno.Destroy(o) KilnEngine.Sceno.Destroy(nil) return IsAlive(o)"), "false");
    Frames();
    EXPECT_EQ(kiln::Sceno::Find("o"), nullptr);
}

TEST_F(EngineObjectsTest, AReleasedHandleNeverReachesTheObjectThatTookItsSlot) {
    Global("old", new kiln::Sceno("old"));
    // `stale` keeps the released handle reachable after `old` is cleared, so it outlives the
    // object and can be used once another has been created.
    EXPECT_EQ(Run("stale = old KilnEngine.Sceno.Destroy(old) old = nil"), "nil");
    auto* next = new kiln::Sceno("next");
    Global("next", next);
    EXPECT_EQ(Run("stale:SetPos(9, 9, 9) return stale.name, next:GetPos()"), "nil 0.0 0.0 0.0");
    // Dropping the last reference lets the collector finalise the handle. In Lua a value with a
    // finaliser is freed only in a later cycle, hence the second collection.
    EXPECT_EQ(Run("stale = nil collectgarbage() collectgarbage() return next.name"), "next")
        << "the late finaliser of the released handle leaves the new occupant alone";
    EXPECT_EQ(Run("return next == KilnEngine.Sceno.Find('next')"), "true");

    // The object gets a fresh handle and the previous one is released; code that kept the old one
    // reads nil from then on.
    EXPECT_EQ(Run("local h = next return KilnEngine.Sceno.ChangeObjectWrapper(next) ~= h"), "true");
    EXPECT_EQ(Run("return next.name"), "nil") << "the old handle is released, the object lives on";
    EXPECT_EQ(Run("return KilnEngine.Sceno.Find('next').name"), "next");
}

TEST_F(EngineObjectsTest, InstantiateCopiesSceneObjectsAndComponents) {
    auto* object = new kiln::Sceno("orig");
    Global("g", object->AddComponent<Gauge>());
    Global("o", object);
    EXPECT_EQ(Run("local c = Instantiate(o) return c.name, c ~= o"), "orig (Clone) true");
    // Instantiating a component copies its whole object and returns the matching component, whose
    // sceno is therefore a new one.
    EXPECT_EQ(Run("local c = KilnEngine.Object.Instantiate(g) return c ~= g, c.sceno ~= o"), "true true");
    EXPECT_EQ(Run("local c = o:Copy() return c.name, c ~= o, c:GetComponent('Gauge') ~= nil"),
              "orig (Clone) true true");
    EXPECT_EQ(Run("return Instantiate(5)"), "nil");
    EXPECT_EQ(Run("return Instantiate(nil)"), "nil");
    // A copy of a child stays beside its original: same parent, local position and scale.
    auto* child = new kiln::Sceno("child");
    // Passing false keeps the local placement instead of the world one; the position and scale set
    // next are what the copy must repeat.
    child->transform().SetParent(&object->transform(), false);
    child->transform().SetLocalPosition({3, 4, 5});
    child->transform().SetLocalScale({2, 2, 2});
    Global("child", child);
    EXPECT_EQ(Run("local c = child:Copy() local x, y, z = c:GetLocalPos() local sx = c:GetScale() "
                  "return c.parent == o, x, y, z, sx"),
              "true 3.0 4.0 5.0 2.0");
    EXPECT_EQ(Run("return KilnEngine.Sceno.Create('made').name"), "made");
    // The logged text ends with the Lua type name of the argument, number, which comes from
    // Instantiate(5); nil has a message of its own.
    EXPECT_EQ(Logged("<color=red>------2342342342342342342424242342342</color>number"), 1);
    EXPECT_EQ(Logged("Instantiate of nil"), 1);
}

TEST_F(EngineObjectsTest, BehavioursReachTheirObjectAndItsComponents) {
    auto* object = new kiln::Sceno("o");
    auto* gauge = object->AddComponent<Gauge>();
    Global("g", gauge);
    Global("o", object);
    EXPECT_EQ(Run("g.enabled = false return g.enabled, g.isActiveAndEnabled"), "false false");
    EXPECT_FALSE(gauge->enabled());
    // A tag set through the component lands on its object, and the component's transform is again
    // the object's handle.
    EXPECT_EQ(Run("g.tag = 'Player' return g.transform == o, o.tag, g:CompareTag('Player')"),
              "true Player true");
    EXPECT_EQ(Run("return g:GetComponent('Gauge') == g, #g:GetComponents('Gauge'), g:GetInstanceID() > 0"),
              "true 1 true");
    // A table passed in is refilled from the start and its leftovers are removed: three entries
    // become one.
    EXPECT_EQ(Run("local t = {1, 2, 3} g:GetComponents('Gauge', t) return #t, t[1] == g"), "1 true");
    EXPECT_EQ(Run("return g:GetComponent(7)"), "nil");
    EXPECT_EQ(Run("return g:GetComponentsInChildren('Gauge', true, 1)"), "nil");
    EXPECT_EQ(Run("return KilnEngine.Object.op_Equality"), "error: [string \"return "
                                                           "KilnEngine.Object.op_Equality\"]:1: Can not "
                                                           "find op_Equality");
    kiln::DestroyImmediate(gauge);
    Global("none", nullptr);
    EXPECT_EQ(Run("return g.name"), "nil");
    // The two are GetComponent with a number and GetComponentsInChildren with one argument too
    // many.
    EXPECT_EQ(Logged("No matched override function to call"), 2);
    EXPECT_EQ(Logged("NoMatchedOverride"), 0) << "reported as its bare text";
}

TEST_F(EngineObjectsTest, VectorHandlesSetAndUnpackInPlace) {
    // The first Unpack is stored before Set runs, so the output shows the old and the new numbers
    // of one handle. Integers come back as floats.
    EXPECT_EQ(Run("local v = KilnEngine.Vector3(1, 2, 3) local a, b, c = v:Unpack() v:Set(4, 5, 6) "
                  "return a, b, c, v:Unpack()"),
              "1.0 2.0 3.0 4.0 5.0 6.0");
    EXPECT_EQ(Run("local v = KilnEngine.Vector2(1, 2) v:Set(3, 4) return v:Unpack()"), "3.0 4.0");
    EXPECT_EQ(Run("return tostring(KilnEngine.Vector3(0, 0, 0))"), "Vector3");
    EXPECT_EQ(Run("local v = KilnEngine.Vector2(1, 2) return KilnEngine.Vector3(0, 0, 0).Unpack(v)"), "nil")
        << "a vector of the other kind fails";
    EXPECT_EQ(Logged("expect self, but get null"), 1);
}

}  // namespace

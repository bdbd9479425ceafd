#include "host/object_cache.h"

#include <vector>

#include <gtest/gtest.h>

#include "../bindings/vm_fixture.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "scene/anim/kiln_event_listener.h"

namespace {

class ObjectCacheTest : public test::VmTest {
protected:
    hbr::ObjectCache& Cache() { return *hbr::ObjectCache::get(L); }
    /// Pushes a new scene object, keeps its handle in the script table `held`, and answers its slot.
    int Hold(kiln::Sceno* object) {
        lua_getglobal(L, "held");
        Cache().push(L, object);
        const int slot = vq::HandleSlot(L, -1);
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2) + 1));
        lua_pop(L, 1);
        return slot;
    }
};

TEST_F(ObjectCacheTest, AReleaseStepExaminesAtMost299SlotsAndStartsOverAfterTheEnd) {
    hbr::bindings::BindEngineObjects(L);
    Run("held = {}");
    std::vector<kiln::Sceno*> objects;
    for (int i = 1; i <= 1000; ++i) {
        objects.push_back(new kiln::Sceno("o" + std::to_string(i)));
        ASSERT_EQ(Hold(objects.back()), i);
    }
    // The objects of slots 299, 300 and 1000 die on the host side while the scripts hold their handles.
    for (int slot : {299, 300, 1000}) kiln::DestroyImmediate(objects[static_cast<std::size_t>(slot - 1)]);

    Cache().gcOneStep(L);
    EXPECT_EQ(Cache().gcStepIdx, 300);
    EXPECT_EQ(Cache().OccupiedSlots(), 999u) << "slots 1-299: the dead object of slot 299 is released";
    EXPECT_EQ(Run("return held[299].name, held[300].name"), "nil nil")
        << "a released handle reads as no object, and a dead one reports nothing";

    Cache().gcOneStep(L);
    EXPECT_EQ(Cache().gcStepIdx, 599);
    EXPECT_EQ(Cache().OccupiedSlots(), 998u) << "slots 300-598";
    Cache().gcOneStep(L);
    EXPECT_EQ(Cache().gcStepIdx, 898);
    EXPECT_EQ(Cache().OccupiedSlots(), 998u) << "slots 599-897";
    Cache().gcOneStep(L);
    EXPECT_EQ(Cache().OccupiedSlots(), 997u) << "slots 898-1000, the end";
    EXPECT_EQ(Cache().gcStepIdx, 0) << "the step reached the end of the slots and starts over";

    // A freed slot is taken again by the next new object.
    auto* next = new kiln::Sceno("next");
    EXPECT_EQ(Hold(next), 1000);
    EXPECT_EQ(Run("return held[#held].name, held[299].name"), "next nil");
}

TEST_F(ObjectCacheTest, AFullPassReleasesEveryDeadOrCollectedHandle) {
    hbr::bindings::BindEngineObjects(L);
    Run("held = {}");
    auto* kept = new kiln::Sceno("kept");
    auto* dead = new kiln::Sceno("dead");
    Hold(kept);
    Hold(dead);
    Cache().push(L, new kiln::Sceno("dropped"));  // Its handle is dropped at once and collected.
    lua_pop(L, 1);
    Run("collectgarbage() collectgarbage()");
    kiln::DestroyImmediate(dead);
    Cache().gcStepIdx = 2;
    Cache().gcAll(L);
    EXPECT_EQ(Cache().OccupiedSlots(), 1u);
    EXPECT_EQ(Cache().gcStepIdx, 1);
    EXPECT_EQ(Run("return held[1].name, held[2] and held[2].name"), "kept nil");
}

TEST_F(ObjectCacheTest, DestroyingAProtectedRootThroughItsHandleIsReportedAndStillDone) {
    kiln::Types::Register<hbr::KilnEventListener, kiln::ScriptComponent>();
    hbr::bindings::BindEngineObjects(L);
    auto* root = new kiln::Sceno("UIRoot");
    auto* plain = new kiln::Sceno("Plain");
    plain->transform().SetParent(&root->transform());
    root->AddComponent<hbr::KilnEventListener>()->Init(1, true);
    for (auto [name, object] : {std::pair{"root", root}, std::pair{"plain", plain}}) {
        Cache().push(L, object);
        lua_setglobal(L, name);
    }
    Run("function tidy() KilnEngine.Object.Destroy(plain) KilnEngine.Object.Destroy(root) end tidy()");
    EXPECT_EQ(Logged("ERROR Destroy UIRoot"), 1);
    EXPECT_EQ(Logged("ERROR Destroy Plain"), 0);
    EXPECT_EQ(Logged("in function 'tidy'"), 1) << "the report carries the script's traceback";
    EXPECT_TRUE(root->IsDestroying());
    EXPECT_TRUE(plain->IsDestroying());
    EXPECT_EQ(Cache().OccupiedSlots(), 0u);
}

TEST_F(ObjectCacheTest, AValueOfNoScriptTypeTakesNoSlot) {
    // Nothing but the base tables is registered: neither a scene object nor a host value has a type.
    const auto value = std::make_shared<int>(7);
    EXPECT_THROW(Cache().pushValue(L, value, typeid(int)), std::logic_error);
    EXPECT_THROW(Cache().push(L, new kiln::Sceno("plain")), std::logic_error);
    EXPECT_EQ(Cache().OccupiedSlots(), 0u);
    EXPECT_EQ(value.use_count(), 1) << "the cache keeps nothing of the value";

    // Once its type is registered the same value takes a slot; the first one, as nothing leaked.
    hbr::bindings::BindEngineObjects(L);
    auto* object = new kiln::Sceno("plain2");
    Cache().push(L, object);
    EXPECT_EQ(vq::HandleSlot(L, -1), 1);
    lua_pop(L, 1);
}

}  // namespace

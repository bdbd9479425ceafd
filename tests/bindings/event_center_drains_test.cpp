/*
 * Checks how scripts empty the event queues that C++ code fills. The Add functions queue records
 * and mark them in a dirty mask; a Lua drain then writes its records flat into the caller's table
 * from slot 1, returns counts or boundaries, and empties its queue. With nothing queued it returns
 * no values at all, and a drain that fails keeps its records for the next call. Two allocators
 * wrapped around the VM's own show that idle polling costs no memory and that running out of it
 * loses no event.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/sceno.h"
#include "script_fixture.h"
#include "services/events/event_center.h"
#include "services/http/http_srv.h"

namespace hbr::test {
namespace {

using namespace EventCenter;

using EventDrains = ScriptTest;

// Names in hbr.EventCenter that take a table to fill. A new drain belongs here and in the poll
// function below, which spells its calls out.
const char* const drains[] = {"GetAOIEvent",     "GetUIEvent",    "GetNewUIEvent",   "GetResEvent",
                              "GetCamPermEvent", "GetInput",      "GetAnimEnd",      "GetAnimFrame",
                              "GetCameraEvent",  "GetVoiceEvent", "GetOnStartEvent", "GetTimerUp",
                              "GetUMsg"};

/// Counts the VM's allocations while installed.
struct CountingAllocator {
    // The VM's own function and its data pointer belong together: both are needed to pass requests
    // on and to put the allocator back.
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    long allocations = 0;

    // Static because Lua takes a plain function pointer; the object comes back through the user
    // data argument.
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
        auto* counter = static_cast<CountingAllocator*>(self);
        // Counts new blocks and growth, not frees or shrinking: from 64 to 128 bytes counts, from
        // 128 to 64 does not. The null test stands apart because for a new block Lua passes a kind
        // of object in oldSize, not a size.
        if (newSize > 0 && (block == nullptr || newSize > oldSize)) ++counter->allocations;
        return counter->inner(counter->innerData, block, oldSize, newSize);
    }
};

TEST_F(EventDrains, EmptyDrainsReturnNothingAndAllocateNothing) {
    // select tells no values from a single nil, which a comparison with nil could not.
    for (const char* drain : drains)
        EXPECT_EQ(Run(std::string("return select('#', hbr.EventCenter.") + drain + "({}))"), "0") << drain;

    // poll keeps one table for all its calls, since a fresh one per frame would itself allocate.
    // It runs once here so that first-time work falls outside the count.
    Run("local t, ec = {}, hbr.EventCenter "
        "function poll() ec.GetEventFlag() ec.IsSyncLoadDone() "
        "ec.GetAOIEvent(t) ec.GetUIEvent(t) ec.GetNewUIEvent(t) ec.GetResEvent(t) ec.GetCamPermEvent(t) "
        "ec.GetInput(t) ec.GetAnimEnd(t) "
        "ec.GetAnimFrame(t) ec.GetCameraEvent(t) ec.GetVoiceEvent(t) ec.GetOnStartEvent(t) "
        "ec.GetTimerUp(t) ec.GetUMsg(t) hbr.Service.HttpSrv.GetEvents(t) end poll()");
    CountingAllocator counter;
    // The inner function and data must be in place before the swap, as the VM may call the new
    // allocator from then on.
    counter.inner = lua_getallocf(L, &counter.innerData);
    lua_setallocf(L, &CountingAllocator::Allocate, &counter);
    // Calls the function directly, because Run would compile a chunk and so allocate.
    for (int frame = 0; frame < 100; ++frame) {
        lua_getglobal(L, "poll");
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK);
    }
    EXPECT_EQ(counter.allocations, 0);
    // The counter check: one record must make the empty table grow, or the zero above would prove
    // nothing.
    AddTimerEvent(1);
    lua_getglobal(L, "poll");
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK);
    EXPECT_GT(counter.allocations, 0) << "the count sees the table grow";
    // The counter is a local, so the VM must have its own allocator back before the counter goes
    // out of scope.
    lua_setallocf(L, counter.inner, counter.innerData);
}

/// Fails every allocation that needs new memory while `failing` is set.
struct FailingAllocator {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    bool failing = false;

    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
        auto* allocator = static_cast<FailingAllocator*>(self);
        // Refuses new blocks and growth. Frees and shrinking still go through, so the VM can give
        // memory back while it fails.
        if (allocator->failing && newSize > 0 && (block == nullptr || newSize > oldSize)) return nullptr;
        return allocator->inner(allocator->innerData, block, oldSize, newSize);
    }
};

TEST_F(EventDrains, TheVmsOwnErrorsPassThroughADrainThatKeepsItsRecords) {
    // At 50 characters and more, these texts exceed the 40 up to which Lua by default shares equal
    // strings, so each push needs a new block.
    for (int i = 0; i < 50; ++i)
        AddAnimFrameEvent("a frame event's text, long enough to be allocated " + std::to_string(i));
    // Compiled ahead, since nothing could be compiled once allocations fail.
    Run("t = {} function drain() return hbr.EventCenter.GetAnimFrame(t) end");
    FailingAllocator allocator;
    allocator.inner = lua_getallocf(L, &allocator.innerData);
    lua_setallocf(L, &FailingAllocator::Allocate, &allocator);
    lua_getglobal(L, "drain");
    // Switched on after the function is on the stack and off right after the call, so the failure
    // strikes inside the drain.
    allocator.failing = true;
    const int status = lua_pcall(L, 0, 1, 0);
    allocator.failing = false;
    lua_setallocf(L, allocator.inner, allocator.innerData);
    EXPECT_EQ(status, LUA_ERRMEM);
    // Lua keeps this message ready from the start, so it can be delivered without memory.
    EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
    lua_pop(L, 1);
    EXPECT_EQ(State().animFrameEvents.size(), 50u) << "the records stay for the next call";
    // The table is filled from the first record again; the last of 50 texts has number 49 because
    // the numbers start at 0.
    EXPECT_EQ(Run("return drain(), t[50]"), "50 a frame event's text, long enough to be allocated 49");
}

TEST_F(EventDrains, DrainsRunInsideAScriptCoroutine) {
    auto* effect = new kiln::Sceno("fx");
    AddKeyUpEvent(27);
    AddParticleEnd(kiln::Ref<kiln::Sceno>(effect));
    Service::HttpSrv::events().push_back({4, Service::HttpSrv::HttpEventType::Progress, 10, {}});
    // The first co() stops at the yield and the second runs the drains, so they must work on the
    // coroutine's own stack. The slots are turned into text before the next drain overwrites the
    // shared table. The HTTP record takes three slots: id 4, kind 2 and progress 10.
    EXPECT_EQ(Run("local co = coroutine.wrap(function() "
                  "  local t = {} coroutine.yield() "
                  "  local a, b = hbr.EventCenter.GetInput(t) local input = slots(t, 3) "
                  "  local _, _, c = hbr.EventCenter.GetResEvent(t) local fx = t[1] "
                  "  local n = hbr.Service.HttpSrv.GetEvents(t) "
                  "  return a, b, input, c, fx.name, n, slots(t, 3), select('#', hbr.EventCenter.GetInput()) "
                  "end) co() return co()"),
              "1 0 103,nil,27 1 fx 3 4,2,10 0");
    AddTimerEvent(1);
    EXPECT_EQ(
        Run("return coroutine.wrap(function() return select('#', hbr.EventCenter.GetTimerUp(7)) end)()"),
        "0");
    EXPECT_EQ(Logged("GetTimerUp expects a table to fill at 1, but gets LUA_TNUMBER"), 1)
        << "a failure inside a coroutine is reported like any other";
    // The refused call left the timer record in its queue.
    EXPECT_EQ(State().TimerUpEvents.size(), 1u);
}

TEST_F(EventDrains, InputAndJoystickRecordsAreFlatWithTheirCounts) {
    // A key record takes three slots, the middle one nil here, so the length operator cannot be
    // trusted to give the number of slots.
    AddKeyUpEvent(27);
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetInput(t) return a, b, slots(t, 3)"),
              "1 0 103,nil,27");
    AddJoystickMoveEvent({0.5f, 0, -1});
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetInput(t) return a, b, slots(t, 4)"),
              "0 1 201,0.5,0.0,-1.0");
    AddJoystickStartEvent();
    AddKeyUpEvent(13);
    AddJoystickEndEvent();
    // The key was queued between the two joystick events yet comes out first, as the kinds have
    // separate queues. The slots add up to 3 + 1 + 1 = 5.
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetInput(t) return a, b, slots(t, 5)"),
              "1 2 103,nil,13,200,202")
        << "input records first, start and end take one slot";
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetInput({}))"), "0") << "the queues were emptied";
}

TEST_F(EventDrains, SectionedDrainsReturnTheirCountsOrBoundaries) {
    EventCenterState& q = State();
    q.LeaveViewEvent = {7};
    q.EnterViewEvent = {8, 9};
    // Both results are counts: one id left and two entered, so the second section fills slots 2 to
    // 3.
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetAOIEvent(t) return a, b, slots(t, 3)"),
              "1 2 7,8,9")
        << "the ids that left come first";

    AddAnimEndEvent(1);
    AddAnimEndEvent(2);
    AddAnimDestroyEvent(3);
    // Here the second result is a boundary: two animations ended, and the one destroyed lies in
    // slot 3, the last one used.
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetAnimEnd(t) return a, b, slots(t, 3)"),
              "2 3 1,2,3");

    AddVoiceEvent(VoiceEventType::StopPlay);
    AddVoiceEvent(VoiceEventType::ErrorOccur, "busy");
    // Two slots a record, kind and text, so two records give 4. An event without a text gets an
    // empty string, which keeps the pairs aligned.
    EXPECT_EQ(Run("local t = {} local n = hbr.EventCenter.GetVoiceEvent(t) return n, slots(t, n)"),
              "4 3,,4,busy");

    const std::int32_t params[] = {5, 6};
    AddUMsg(UMSG::trigger_enter, 42, params);
    AddUMsg(UMSG::trigger_exit, 43);
    // Each message is an id, a kind, a parameter count and the parameters: 3 + 2 slots for the
    // first and 3 + 0 for the second make 8.
    EXPECT_EQ(Run("local t = {} local n = hbr.EventCenter.GetUMsg(t) return n, slots(t, n)"),
              "8 42,1,2,5,6,43,2,0")
        << "the count is of ints, not of messages";

    OnCameraPermissionChange();
    OnCameraPermissionChange();
    // Two changes before one drain stay two records and are not merged.
    EXPECT_EQ(Run("local t = {} local n = hbr.EventCenter.GetCamPermEvent(t) return n, slots(t, n)"),
              "2 1,1");
}

TEST_F(EventDrains, SingleQueueDrainsWriteOneSlotARecord) {
    AddAnimFrameEvent("hit");
    AddAnimFrameEvent("step");
    AddCameraEvent("shake");
    AddOnStart(11);
    AddTimerEvent(3);
    AddTimerEvent(4);
    const std::pair<const char*, const char*> cases[] = {{"GetAnimFrame", "2 hit,step"},
                                                         {"GetCameraEvent", "1 shake"},
                                                         {"GetOnStartEvent", "1 11"},
                                                         {"GetTimerUp", "2 3,4"}};
    for (const auto& [drain, expected] : cases) {
        // Both chunks declare their own local t for this call to fill; the second one shows that
        // the first emptied the queue.
        const std::string call = std::string("hbr.EventCenter.") + drain + "(t)";
        EXPECT_EQ(Run("local t = {} local n = " + call + " return n, slots(t, n)"), expected) << drain;
        EXPECT_EQ(Run("local t = {} return select('#', " + call + ")"), "0") << drain;
    }
}

TEST_F(EventDrains, ResourceEventsReportTheProgressOnceAndEffectsAsHandles) {
    auto* effect = new kiln::Sceno("fx");
    auto* gone = new kiln::Sceno("gone");
    AddLevelLoaded(1);
    AddAssetsLoaded(20);
    AddAssetsLoaded(21);
    AddParticleEnd(kiln::Ref<kiln::Sceno>(effect));
    AddParticleEnd(kiln::Ref<kiln::Sceno>(gone));
    // Destroyed after it was queued, so the drain meets a reference whose object is gone.
    kiln::DestroyImmediate(gone);
    SetSceneLoadinggProgress(70);
    // One level, two assets and two effects fill slots 1, 2 to 3 and 4 to 5. The effect count
    // stays 2, so a script must expect nil inside that section.
    EXPECT_EQ(Run("local t = {} local a, b, c, p = hbr.EventCenter.GetResEvent(t) "
                  "return a, b, c, p, t[1], t[2], t[3], type(t[4]), t[5]"),
              "1 2 2 70 1 20 21 userdata nil")
        << "a destroyed effect is nil but keeps its slot";
    EXPECT_EQ(State().sceneLoadinggProgress, -1);
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetResEvent({}))"), "0");

    // With -1 standing for no progress, 0 is a real value and must be reported although the three
    // queues are empty.
    SetSceneLoadinggProgress(0);
    EXPECT_EQ(Run("return hbr.EventCenter.GetResEvent({})"), "0 0 0 0") << "a progress alone reports";
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetResEvent({}))"), "0");
}

TEST_F(EventDrains, TheDirtyMaskIsReadAndClearedOnlyByGetEventFlag) {
    AddTimerEvent(1);
    AddVoiceEvent(VoiceEventType::StartRecord);
    AddKeyUpEvent(9);
    // 97 is 64 + 32 + 1, one bit for each of the three kinds queued, including the timer already
    // drained.
    EXPECT_EQ(Run("hbr.EventCenter.GetTimerUp({}) return hbr.EventCenter.GetEventFlag()"), "97")
        << "a drain leaves the mask alone";
    EXPECT_EQ(Run("return hbr.EventCenter.GetEventFlag()"), "0");

    SetIsSyncLoadDone(true);
    // Reading the flag also clears it, so the second read in the same chunk is false.
    EXPECT_EQ(Run("return hbr.EventCenter.IsSyncLoadDone(), hbr.EventCenter.IsSyncLoadDone()"), "true false");
}

TEST_F(EventDrains, AReusedTableKeepsItsPositionsPastTheWrittenOnes) {
    AddTimerEvent(1);
    AddTimerEvent(2);
    // Slots 1 and 2 are overwritten and the rest is left alone, so a script must go by the
    // returned count and not by the table's length.
    EXPECT_EQ(
        Run("t = {'a', 'b', 'c', 'd', 'e', x = 'y'} return hbr.EventCenter.GetTimerUp(t), slots(t, 5), t.x"),
        "2 1,2,c,d,e y");
}

TEST_F(EventDrains, ADrainWithoutATableReportsItAndKeepsItsRecords) {
    AddKeyUpEvent(27);
    AddTimerEvent(5);
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetInput())"), "0");
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetTimerUp(5))"), "0");
    EXPECT_EQ(Run("local t = {} local a, b = hbr.EventCenter.GetInput(t) return a, b, t[3]"), "1 0 27");
    EXPECT_EQ(Run("local t = {} local n = hbr.EventCenter.GetTimerUp(t) return n, t[1]"), "1 5");
    // A missing argument is reported at 0 as LUA_TNONE, one of the wrong type at its own position.
    EXPECT_EQ(Logged("GetInput expects a table to fill at 0, but gets LUA_TNONE"), 1);
    EXPECT_EQ(Logged("GetTimerUp expects a table to fill at 1, but gets LUA_TNUMBER"), 1);
}

TEST_F(EventDrains, UnregisteringTheArEventsDropsPendingPermissionChanges) {
    OnCameraPermissionChange();
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.RegAREvent())"), "0");
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetAREvent())"), "0");
    // The change queued at the start would otherwise come out here as one record.
    EXPECT_EQ(Run("hbr.EventCenter.UnregAREvent() return select('#', hbr.EventCenter.GetCamPermEvent({}))"),
              "0");
}

TEST_F(EventDrains, AFinalizerThatDrainsDuringADrainCannotBreakIt) {
    // Garbage that makes more of itself, whose finalizers drain the same queues once armed; the collector
    // runs at every allocation, so they run while the outer drains push their texts. When a collection
    // falls between the drains, the next round is tried.
    Run("armed, inner = false, 0 "
        "local mt = {} mt.__gc = function() "
        "  setmetatable({}, mt) "
        "  if armed and hbr.EventCenter.GetAnimFrame({}) then inner = inner + 1 end "
        "  if armed and hbr.EventCenter.GetVoiceEvent({}) then inner = inner + 1 end "
        "end "
        "for i = 1, 50 do setmetatable({}, mt) end "
        "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)");
    // Stops after the first round in which a finalizer managed to drain something, and gives up
    // after 50.
    for (int round = 0; round < 50 && Run("return inner") == "0"; ++round) {
        for (int i = 0; i < 200; ++i) {
            AddAnimFrameEvent("a frame event's text, long enough to be allocated " + std::to_string(i));
            AddVoiceEvent(VoiceEventType::StartPlay, "a voice event's text, long enough to be allocated");
        }
        // The functions are fetched before arming, so nothing allocates between armed = true and
        // the first drain, and n must be a count. m is not checked, because a finalizer may have
        // emptied the voice queue during the first drain.
        EXPECT_EQ(Run("local t, frames, voices = {}, hbr.EventCenter.GetAnimFrame, "
                      "hbr.EventCenter.GetVoiceEvent "
                      "armed = true local n = frames(t) local m = voices(t) armed = false "
                      "return math.type(n)"),
                  "integer");
        // Whoever took the records, the script or a finalizer, both queues must end up empty.
        EXPECT_TRUE(State().animFrameEvents.empty());
        EXPECT_TRUE(State().voiceEvents.empty());
    }
    // Ends the constant collecting set up above before the final check.
    Run("collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)");
    EXPECT_NE(Run("return inner"), "0") << "a finalizer drained while a drain ran";
}

}  // namespace
}  // namespace hbr::test

/*
 * Drives component callbacks and routines frame by frame and compares what ran with the expected
 * order. Callbacks write to one shared list behind Calls(), which LifecycleTest empties before
 * each test, while the routine tests hand their own log or counter to the routine by pointer. Both
 * fixtures run CoreTest's SetUp first and then register the component types their tests add.
 * Frames() moves the engine on, and where timing matters a fixed frame time decides in which frame
 * something comes due.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/routine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace {

using test::CoreTest;

// The list is a function-local static, so it is shared by all components and outlives each test;
// entries stay until someone clears them.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each entry takes the name at the moment of the call, so a rename changes later entries but not
// those already written.
class Recorder : public kiln::ScriptComponent {
public:
    void Awake() override { Calls().push_back(Name() + ".Awake"); }
    void OnEnable() override { Calls().push_back(Name() + ".OnEnable"); }
    void Start() override { Calls().push_back(Name() + ".Start"); }
    void FixedUpdate() override { Calls().push_back(Name() + ".FixedUpdate"); }
    void Update() override { Calls().push_back(Name() + ".Update"); }
    void LateUpdate() override { Calls().push_back(Name() + ".LateUpdate"); }
    void OnDisable() override { Calls().push_back(Name() + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(Name() + ".OnDestroy"); }
};

class Quiet : public kiln::ScriptComponent {};

/// Notes what its callbacks see of a child, and may switch that child off while it wakes.
class ChildWatcher : public kiln::ScriptComponent {
public:
    void Awake() override {
        // Noted before the child is switched off, so the entry shows the state in which waking
        // began.
        Note("Awake");
        if (hideChild) child->SetActive(false);
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Note(const char* callback) {
        Calls().push_back(std::string(callback) +
                          (child->activeInHierarchy() ? " sees it active" : " sees it inactive"));
    }
    // Note follows this pointer without a check, so it must be set before the first callback. The
    // tests manage that by adding the watcher to an inactive object, where Awake waits for
    // activation.
    kiln::Sceno* child = nullptr;
    bool hideChild = false;
};

class Thrower : public kiln::ScriptComponent {
public:
    void Update() override {
        // Counted before the throw, so the number shows how often the callback was entered even
        // though it never finishes.
        ++updates;
        throw std::runtime_error("broken update");
    }
    int updates = 0;
};

class Receiver : public kiln::ScriptComponent {
public:
    // Lists the methods that can be reached by name. A name not given here, such as "Nothing" in
    // the message test, makes SendMessage return false.
    static void Describe(kiln::TypeBuilder<Receiver>& type) {
        type.Message<&Receiver::OnPermission>("OnPermission").Message<&Receiver::Ping>("Ping");
    }
    // The text arrives as a view, so it is copied to stay valid after the call.
    void OnPermission(std::string_view text) { heard = std::string(text); }
    void Ping() { ++pings; }
    std::string heard;
    int pings = 0;
};

class LifecycleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::Types::Register<Recorder, kiln::ScriptComponent>();
        kiln::Types::Register<Quiet, kiln::ScriptComponent>();
        kiln::Types::Register<ChildWatcher, kiln::ScriptComponent>();
        kiln::Types::Register<Thrower, kiln::ScriptComponent>();
        kiln::Types::Register<Receiver, kiln::ScriptComponent>();
        Calls().clear();
    }
    static Recorder* Add(kiln::Sceno& object, const std::string& name) {
        auto* recorder = object.AddComponent<Recorder>();
        // The name is set after AddComponent. On an active object Awake and OnEnable have already
        // been logged under the old name by then; on an inactive one every entry carries the new
        // name.
        recorder->SetName(name);
        return recorder;
    }
};

TEST_F(LifecycleTest, CallbacksComeInTheirOrder) {
    // The expected list holds one FixedUpdate per frame at this length, so the two have to be
    // changed together.
    kiln::Time::SetFixedFrameTime(0.02f);
    auto* object = new kiln::Sceno("o");
    Recorder* a = object->AddComponent<Recorder>();  // Awake and OnEnable run at once; then "o" is renamed.
    a->SetName("a");
    Frames(2);
    // Both switches take effect at once, between frames. Start does not run a second time after
    // the component is enabled again.
    a->SetEnabled(false);
    a->SetEnabled(true);
    // Destruction waits for the end of the frame, which is why frame 3 still has a full set of
    // updates before OnDisable and OnDestroy.
    kiln::Destroy(object);
    Frames();
    // clang-format off
    const std::vector<std::string> expected = {
        "o.Awake", "o.OnEnable",                                   // at AddComponent, before the rename
        "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate",    // frame 1
        "a.FixedUpdate", "a.Update", "a.LateUpdate",               // frame 2
        "a.OnDisable", "a.OnEnable",                               // switched off and on
        "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"};  // frame 3, then gone
    // clang-format on
    EXPECT_EQ(Calls(), expected);
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenActivatedAndDeactivationStopsUpdates) {
    auto* object = new kiln::Sceno("o");
    object->SetActive(false);
    Recorder* r = Add(*object, "r");
    EXPECT_TRUE(Calls().empty());
    Frames();
    EXPECT_TRUE(Calls().empty());
    object->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frames();
    object->SetActive(false);
    // Drops the r.OnDisable entry that the deactivation has just written, so that the check after
    // the next frame is about updates alone.
    Calls().clear();
    Frames();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(r->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ASubtreeSwitchedOnOrOffIsSeenWholeByEveryCallbackInIt) {
    auto* parent = new kiln::Sceno("parent");
    // Switched off before anything is attached, so no callback runs until the tree is complete and
    // child is set.
    parent->SetActive(false);
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&parent->transform(), false);
    auto* watcher = parent->AddComponent<ChildWatcher>();
    watcher->child = child;
    Add(*child, "c");
    // The whole subtree changes state before the first callback runs: the parent's Awake already
    // sees the child as active, although c.Awake comes later. Switching off works the same way,
    // with the child inactive by the time of the parent's OnDisable.
    parent->SetActive(true);
    parent->SetActive(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake sees it active", "OnEnable sees it active", "c.Awake",
                                                 "c.OnEnable", "OnDisable sees it inactive", "c.OnDisable"}));

    // A child switched off while its parent wakes never wakes itself.
    Calls().clear();
    auto* other = new kiln::Sceno("other");
    other->SetActive(false);
    auto* hidden = new kiln::Sceno("hidden");
    hidden->transform().SetParent(&other->transform(), false);
    auto* hider = other->AddComponent<ChildWatcher>();
    hider->child = hidden;
    hider->hideChild = true;
    Recorder* never = Add(*hidden, "h");
    other->SetActive(true);
    // Awake notes the child as active and then hides it, so OnEnable sees it inactive. No entry
    // from "h" may appear, since its object was off again before its turn came.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake sees it active", "OnEnable sees it inactive"}));
    EXPECT_FALSE(never->IsActiveAndEnabled());
    // The parent is active by now, so the child's own switch is all that held it back, and it
    // wakes at once.
    hidden->SetActive(true);
    EXPECT_EQ(Calls().back(), "h.OnEnable");
}

TEST_F(LifecycleTest, ComponentsWithoutCallbacksLeaveTheUpdateList) {
    auto* object = new kiln::Sceno("o");
    // Quiet overrides no callback. Of the 101 components added here, only the Recorder may still
    // be in the update list after one frame.
    for (int i = 0; i < 100; ++i) object->AddComponent<Quiet>();
    Add(*object, "r");
    Frames();
    EXPECT_EQ(kiln::Lifecycle::UpdateListSize(), 1u);
    object->AddComponent<Quiet>();  // A known type never joins.
    Frames();
    EXPECT_EQ(kiln::Lifecycle::UpdateListSize(), 1u);
}

TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> logged;
    kiln::debug::Subscribe([&logged](std::string_view message, std::string_view stack, kiln::LogType type) {
        if (type == kiln::LogType::Exception)
            logged.push_back(std::string(message) + " | " + std::string(stack));
    });
    auto* object = new kiln::Sceno("o");
    auto* thrower = object->AddComponent<Thrower>();
    // Added after the thrower on the same object, so its updates would be lost if an exception
    // ended more than the one callback.
    Add(*object, "after");
    Frames(2);
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "after.Update"), 2);
    ASSERT_EQ(logged.size(), 2u);
    // Message and stack were joined into one string, so one search covers both the exception's
    // type and text and the callback it came from.
    EXPECT_NE(logged[0].find("std::runtime_error: broken update"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("Thrower.Update ()"), std::string::npos) << logged[0];
}

TEST_F(LifecycleTest, MessagesReachMethodsByNameAndPostedOnesArriveNextFrame) {
    auto* object = new kiln::Sceno("Bridge");
    auto* receiver = object->AddComponent<Receiver>();
    EXPECT_TRUE(object->SendMessage("Ping"));
    EXPECT_FALSE(object->SendMessage("Nothing"));
    kiln::Sceno::PostMessage("Bridge", "OnPermission", std::string("granted"));
    // Still empty because a posted message is held until the next frame, while SendMessage above
    // ran its method before returning.
    EXPECT_EQ(receiver->heard, "");
    Frames();
    EXPECT_EQ(receiver->heard, "granted");
    EXPECT_EQ(receiver->pings, 1);
}

// ---- routines ----

class Runner : public kiln::ScriptComponent {};

// Never finishes by itself; it takes one step per frame until its owner is switched off or
// destroyed. The counter must outlive the routine, which keeps only the pointer.
kiln::Routine Counter(int* steps) {
    for (;;) {
        ++*steps;
        co_yield nullptr;
    }
}

kiln::Routine Waits(std::vector<std::string>* log) {
    log->push_back("begin");
    co_yield kiln::WaitForSeconds{0.1f};
    log->push_back("after time");
    co_yield kiln::WaitForEndOfFrame{};
    log->push_back("end of frame");
}

kiln::Routine Child(std::vector<std::string>* log) {
    log->push_back("child 1");
    co_yield nullptr;
    log->push_back("child 2");
}

kiln::Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent 1");
    kiln::Routine child = Child(log);
    // The routine is moved into the yield, so the parent no longer holds it while it waits for the
    // child to finish.
    co_yield std::move(child);
    log->push_back("parent 2");
}

kiln::Routine Failing() {
    co_yield nullptr;
    throw std::runtime_error("routine broke");
}

class RoutineTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::Types::Register<Runner, kiln::ScriptComponent>();
        kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
        owner = (new kiln::Sceno("runner"))->AddComponent<Runner>();
    }
    Runner* owner = nullptr;
};

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndDeactivationEndsTheRoutine) {
    int steps = 0;
    owner->StartRoutine(Counter(&steps));
    // StartRoutine runs the body up to its first co_yield before it returns. That gives 1 here,
    // and three frames bring it to 4.
    EXPECT_EQ(steps, 1);
    Frames(3);
    EXPECT_EQ(steps, 4);
    // Switching off ends the routine for good; switching on again does not resume it, so the count
    // stays at 4.
    owner->sceno().SetActive(false);
    owner->sceno().SetActive(true);
    Frames(2);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(kiln::Routines::Count(), 0u);
}

TEST_F(RoutineTest, TimedAndEndOfFrameWaitsResumeWhenDue) {
    std::vector<std::string> log;
    owner->StartRoutine(Waits(&log));
    Frames(2);  // 0.033 and 0.067 s of game time.
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    // Three frames of 1/30 s come to about 0.1 s, where rounding decides whether the wait is over.
    // The fourth reaches 0.133 s and settles it.
    Frames(2);  // Passes 0.1 s; the end-of-frame wait comes due in the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "after time", "end of frame"}));
}

TEST_F(RoutineTest, AYieldedRoutineStartsAtOnceAndIsWaitedFor) {
    std::vector<std::string> log;
    owner->StartRoutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child 1"}));
    // The child's last step and the parent's next one happen in the same frame: the parent loses
    // no frame by waiting.
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child 1", "child 2", "parent 2"}));
}

TEST_F(RoutineTest, ARoutineCanBeAdvancedByHandAndItsExceptionReachesTheCaller) {
    // Creating a routine runs none of its body. The first MoveNext stops at the co_yield, the
    // second reaches the throw.
    kiln::Routine routine = Failing();
    EXPECT_TRUE(routine.MoveNext());
    EXPECT_THROW(routine.MoveNext(), std::runtime_error);
    EXPECT_TRUE(routine.Done());

    int exceptions = 0;
    kiln::debug::Subscribe([&exceptions](std::string_view, std::string_view, kiln::LogType type) {
        exceptions += type == kiln::LogType::Exception;
    });
    // Run by the engine, the same exception goes to the log once instead of to a caller, and the
    // routine is removed.
    owner->StartRoutine(Failing());
    Frames(2);
    EXPECT_EQ(exceptions, 1);
    EXPECT_EQ(kiln::Routines::Count(), 0u);
}

TEST_F(RoutineTest, ARoutineEndsWithItsComponent) {
    int steps = 0;
    owner->StartRoutine(Counter(&steps));
    // Only the component is destroyed, not its object, and that is enough to end the routine. The
    // single step is the one StartRoutine took.
    kiln::DestroyImmediate(owner);
    Frames(2);
    EXPECT_EQ(steps, 1);
}

}  // namespace

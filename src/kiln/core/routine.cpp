/*
 * Runs coroutines on behalf of script components. Start steps a routine once and keeps it in one
 * process-wide list while it waits; the three resume calls walk that list, each with its own
 * phase. Ready decides whether a wait is over in that phase, Step runs to the next yield and
 * records its timing, and Advance passes the call down to the innermost child being waited for. A
 * routine's body can call back into the scheduler, so entries are marked stopped first and erased
 * when no step is under way.
 */
#include "kiln/core/routine.h"

#include <algorithm>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"

namespace kiln {

// Emptying the other handle leaves the coroutine frame with one owner; without it both destructors
// would destroy the same frame. The self test keeps a routine from destroying the frame it is
// about to keep.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

// An exception from the body is parked in the promise and the coroutine then stands at its final
// suspend point, so it is rethrown here once and later calls return false.
bool Routine::MoveNext() {
    if (Done()) return false;
    handle.resume();
    if (handle.promise().failure) {
        std::exception_ptr failure = std::exchange(handle.promise().failure, nullptr);
        std::rethrow_exception(failure);
    }
    return !handle.done();
}

const Routine::Wait& Routine::Current() const {
    static const Wait none;
    return handle ? handle.promise().wait : none;
}

namespace {

enum class Phase { AfterUpdate, AfterFixedUpdate, EndOfFrame };

struct Entry {
    Routines::Id id;
    Ref<ScriptComponent> owner;
    std::unique_ptr<Routine> routine;
    std::int64_t yieldFrame;  ///< Frame of the last step; waits for "a frame" count from it.
    float dueTime = 0;        ///< For the timed waits.
    bool stopped = false;
};

struct Scheduler {
    std::vector<Entry> entries;
    Routines::Id nextId = 1;
    int running = 0;  ///< Nesting of resume passes; entries are removed only outside them.
};

Scheduler& State() {
    return ProcessState<Scheduler>::Get();
}

// The case numbers are positions in Routine::Wait, so a change to that variant's order must be
// made here too. A child routine (index 8) falls to the default, since Advance deals with it
// before asking here.
bool Ready(Routine& routine, Phase phase, std::int64_t yieldFrame, float dueTime) {
    const Routine::Wait& wait = routine.Current();
    const bool laterFrame = Time::frameCount() > yieldFrame;
    switch (wait.index()) {
        case 0: return phase == Phase::AfterUpdate && laterFrame;
        case 1: return phase == Phase::AfterUpdate && laterFrame && Time::time() >= dueTime;
        case 2: return phase == Phase::AfterUpdate && laterFrame && Time::realtimeSinceStartup() >= dueTime;
        case 3: return phase == Phase::EndOfFrame;
        case 4: return phase == Phase::AfterFixedUpdate;
        // The conditions have no laterFrame test: one yielded during Update can be met after that
        // same Update.
        case 5: return phase == Phase::AfterUpdate && std::get<WaitUntil>(wait).condition();
        case 6: return phase == Phase::AfterUpdate && !std::get<WaitWhile>(wait).condition();
        case 7: {
            const AsyncOperationRef& operation = std::get<AsyncOperationRef>(wait);
            // A null operation counts as finished, so yielding one costs a frame and no more.
            return phase == Phase::AfterUpdate && laterFrame && (!operation || operation->IsDone());
        }
        default: return false;
    }
}

// Fixes the due time when the wait begins: WaitForSeconds{0.5} yielded at time 2.0 gives 2.5.
// Other waits leave dueTime as it was, and Ready doesn't read it for them.
bool Step(Routine& routine, std::int64_t& yieldFrame, float& dueTime) {
    const bool alive = routine.MoveNext();
    if (!alive) return false;
    yieldFrame = Time::frameCount();
    const Routine::Wait& wait = routine.Current();
    if (const auto* seconds = std::get_if<WaitForSeconds>(&wait)) dueTime = Time::time() + seconds->seconds;
    if (const auto* seconds = std::get_if<WaitForSecondsRealtime>(&wait))
        dueTime = Time::realtimeSinceStartup() + seconds->seconds;
    if (const auto* child = std::get_if<std::shared_ptr<Routine>>(&wait)) {
        // A yielded routine starts at once; the parent goes on when it has ended.
        std::int64_t childFrame = yieldFrame;
        float childDue = 0;
        // A child that ends in its first step doesn't cost the parent a frame: the parent is
        // stepped again immediately.
        if (!Step(**child, childFrame, childDue)) return Step(routine, yieldFrame, dueTime);
        // Keep the child's timing: the parent's own record is not used while a child runs.
        yieldFrame = childFrame;
        dueTime = childDue;
    }
    return true;
}

/// Advances a routine if its wait is over; a waited-for child is advanced in its place, and the parent
/// goes on in the same pass once the child has ended. Returns false once the routine has ended.
bool Advance(Routine& routine, Phase phase, std::int64_t& yieldFrame, float& dueTime) {
    if (const auto* child = std::get_if<std::shared_ptr<Routine>>(&routine.Current())) {
        // Stepping the parent replaces its wait and with it the parent's hold on the child; this
        // copy keeps the child alive until the call returns.
        std::shared_ptr<Routine> held = *child;
        if (Advance(*held, phase, yieldFrame, dueTime)) return true;
        return Step(routine, yieldFrame, dueTime);
    }
    if (!Ready(routine, phase, yieldFrame, dueTime)) return true;
    return Step(routine, yieldFrame, dueTime);
}

void Resume(Phase phase) {
    Scheduler& state = State();
    ++state.running;
    const std::size_t count = state.entries.size();  // Routines started during the pass wait a frame.
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = &state.entries[i];
        if (entry->stopped) continue;
        if (!entry->owner) {
            entry->stopped = true;
            continue;
        }
        ScriptComponent& owner = *entry->owner;
        // The Routine sits behind a unique_ptr, so this pointer survives a move of the list. The
        // timing is copied to locals because references into the entry would not.
        Routine* routine = entry->routine.get();
        std::int64_t yieldFrame = entry->yieldFrame;
        float dueTime = entry->dueTime;
        // Starts false, so a step that is cut short by an exception counts as the routine's end.
        bool alive = false;
        Lifecycle::Guarded(owner, "routine", [&] { alive = Advance(*routine, phase, yieldFrame, dueTime); });
        entry = &state.entries[i];  // The pass may have started routines and moved the list.
        entry->yieldFrame = yieldFrame;
        entry->dueTime = dueTime;
        if (!alive) entry->stopped = true;
    }
    if (--state.running == 0) std::erase_if(state.entries, [](const Entry& entry) { return entry.stopped; });
}

}  // namespace

// The entry joins the list after its first step, if it is still waiting. Ids start at 1, which
// leaves 0 free to mean that it ended at once.
Routines::Id Routines::Start(ScriptComponent& owner, Routine routine) {
    Scheduler& state = State();
    Entry entry{state.nextId++, Ref<ScriptComponent>(&owner), std::make_unique<Routine>(std::move(routine)),
                Time::frameCount()};
    bool alive = false;
    ++state.running;
    Lifecycle::Guarded(owner, "routine",
                       [&] { alive = Step(*entry.routine, entry.yieldFrame, entry.dueTime); });
    --state.running;
    if (!alive) return 0;
    const Id id = entry.id;
    state.entries.push_back(std::move(entry));
    return id;
}

// Marks without erasing, so a routine may stop itself while its own frame is running. An unknown
// id, 0 included, does nothing.
void Routines::Stop(Id id) {
    for (Entry& entry : State().entries)
        if (entry.id == id) entry.stopped = true;
}

void Routines::StopAll(const ScriptComponent& owner) {
    // Peek avoids making a new scheduler when components end after the old one has been dropped.
    Scheduler* state = ProcessState<Scheduler>::Peek();
    if (!state) return;
    for (Entry& entry : state->entries)
        if (entry.owner.Raw() == &owner || !entry.owner) entry.stopped = true;
    // During a pass the erasing is left to Resume, whose indexes and running coroutine frame must
    // stay valid.
    if (state->running == 0) std::erase_if(state->entries, [](const Entry& entry) { return entry.stopped; });
}

void Routines::ResumeAfterUpdate() {
    Resume(Phase::AfterUpdate);
}
void Routines::ResumeAfterFixedUpdate() {
    Resume(Phase::AfterFixedUpdate);
}
void Routines::ResumeAtEndOfFrame() {
    Resume(Phase::EndOfFrame);
}

std::size_t Routines::Count() {
    std::size_t count = 0;
    for (const Entry& entry : State().entries) count += !entry.stopped;
    return count;
}

}  // namespace kiln

// The object mover stepping 10,000 moving objects against a bare loop that sets the same objects'
// positions.

#include <stdexcept>
#include <vector>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "scene/misc/obj_move_mgr.h"

namespace hbr::bench {
namespace {

constexpr int objectCount = 10'000;
constexpr int steps = 200;

/// 10,000 objects on a grid, in the order of making.
std::vector<kiln::Transform*> MakeObjects() {
    // Repeated for every run, since each one ends by shutting the engine down.
    kiln::RegisterCoreTypes();
    std::vector<kiln::Transform*> objects;
    objects.reserve(objectCount);
    for (int i = 0; i < objectCount; ++i) {
        auto* object = new kiln::Sceno("mover");
        object->transform().SetPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
        objects.push_back(&object->transform());
    }
    return objects;
}

// Callers read the positions they want to check beforehand; the transform pointers must not be
// used after this.
void EndEngine() {
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

// The least work that moves the objects: one read and one write of the position for each object
// and step.
void BareLoop(Stopwatch& watch) {
    std::vector<kiln::Transform*> objects = MakeObjects();
    watch.Start();
    for (int step = 1; step <= steps; ++step) {
        // Height follows from the step number instead of being added up, so rounding errors do not
        // gather; step 200 gives y = 2.
        const float y = static_cast<float>(step) * 0.01f;
        for (kiln::Transform* t : objects) {
            const kiln::Vector3 at = t->position();
            t->SetPosition({at.x, y, at.z});
        }
    }
    watch.Stop();
    const float y = objects.back()->position().y;
    EndEngine();
    // The small allowance covers float rounding around the final height of 2.
    if (y < steps * 0.01f - 1e-3f) throw std::runtime_error("the bare loop did not move the objects");
}

// Adding the objects and giving them their moves is set-up; only the updates are timed.
void MoverSteps(Stopwatch& watch) {
    std::vector<kiln::Transform*> objects = MakeObjects();
    ObjMoveMgr::Init();
    ObjMoveMgr& mover = *ObjMoveMgr::Inst();
    for (kiln::Transform* t : objects) {
        const kiln::Vector3 at = t->position();
        // The target keeps the object's own x and z, so only its height changes, from 0 towards
        // 100.
        mover.SetMove(mover.AddObj(*t), at.x, 100, at.z, 1000);  // still under way at the end
    }
    watch.Start();
    for (int step = 0; step < steps; ++step) mover.Update(0.01f);
    watch.Stop();
    const float y = objects.back()->position().y;
    EndEngine();
    // A height of 0 would mean no movement and 100 an arrival, after which later steps would have
    // had nothing to move. Written as a negation, the test also fails on NaN.
    if (!(y > 0 && y < 100)) throw std::runtime_error("the mover did not move the objects");
}

}  // namespace

void AddSceneBenchmarks(Harness& harness) {
    // One operation is one object moved by one step, 10,000 * 200 = 2,000,000 in a run.
    harness.Add(
        {.name = "object mover step over 10,000 moving objects against a bare loop that sets their positions",
         .limit = 3,
         .reference = BareLoop,
         .subject = MoverSteps,
         .operations = static_cast<double>(objectCount) * steps,
         .operation = "an object"});
}

}  // namespace hbr::bench

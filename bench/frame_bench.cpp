// A frame of 10,000 updating components against a bare loop of virtual calls; components without
// callbacks must cost nothing. The reference's objects are made in another file: where the loop can
// see their one type, the compiler turns the calls into inline arithmetic and measures no call at all.

#include <memory>
#include <vector>

#include "bare_calls.h"
#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace hbr::bench {
namespace {

constexpr int componentCount = 10'000;
constexpr int frames = 200;

/// What every updating component does: a little arithmetic on its own state.
struct Work {
    float value = 1;
    void Step() { value = value * 0.999f + 0.001f; }
};

class Updater : public kiln::ScriptComponent {
public:
    void Update() override { work.Step(); }
    Work work;
};

class Idle : public kiln::ScriptComponent {};

void BareLoop(Stopwatch& watch) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < componentCount; ++i) objects.push_back(MakePlainUpdater());
    watch.Start();
    for (int frame = 0; frame < frames; ++frame)
        for (auto& object : objects) object->Update();
    watch.Stop();
}

void EngineFrames(Stopwatch& watch, bool withIdle) {
    kiln::RegisterCoreTypes();
    kiln::Types::Register<Updater, kiln::ScriptComponent>();
    kiln::Types::Register<Idle, kiln::ScriptComponent>();
    // A hundred objects of a hundred components each, as a scene has them.
    for (int i = 0; i < componentCount / 100; ++i) {
        auto* object = new kiln::Sceno("object");
        for (int c = 0; c < 100; ++c) {
            object->AddComponent<Updater>();
            if (withIdle) object->AddComponent<Idle>();
        }
    }
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    kiln::Engine::RunFrame();  // Starts run, and idle types are learnt.
    watch.Start();
    for (int frame = 0; frame < frames; ++frame) kiln::Engine::RunFrame();
    watch.Stop();
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

}  // namespace

void AddFrameBenchmarks(Harness& harness) {
    harness.Add({"frame: 10,000 updating components against bare virtual calls", 3, BareLoop,
                 [](Stopwatch& watch) { EngineFrames(watch, false); }});
    harness.Add({"frame: the same with 10,000 idle components beside them against bare virtual calls", 3,
                 BareLoop, [](Stopwatch& watch) { EngineFrames(watch, true); }});
}

}  // namespace hbr::bench

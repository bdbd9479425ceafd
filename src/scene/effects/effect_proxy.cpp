/*
 * Runs pooled placeholders that stand in for effects, and the controls that decide when an effect
 * has ended. Create takes a placeholder from the pool or makes one, SetFXObj puts a real effect in
 * its place and links the two through cc and daye, and either side's timer or the death of the
 * effect's parts leads to OnEnd. That queues the placeholder with EventCenter. Free then releases
 * placeholder and effect, while Unload returns just the placeholder to the pool.
 */
#include "scene/effects/effect_proxy.h"

#include <utility>

#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "scene/effects/effect_assets.h"
#include "services/events/event_center.h"

namespace hbr {
namespace {

/// Shared by every placeholder; survives scene loads.
struct ProxyPool {
    // Entries may refer to objects destroyed since they were pooled, so readers test them with
    // Exists.
    std::vector<kiln::Ref<kiln::Sceno>> pool;
    std::int32_t Guuid = 1;  ///< Each Create counts it up first, so the first id is 2.
};

ProxyPool& Pool() {
    return kiln::ProcessState<ProxyPool>::Get();
}

// An object already marked for destruction counts as gone, so it is not handed out again.
bool Exists(const kiln::Ref<kiln::Sceno>& object) {
    return object && !object->IsDestroying();
}

}  // namespace

// ---- the placeholder ----

void EffectProxy::Describe(kiln::TypeBuilder<EffectProxy>& type) {
    type.Field<&EffectProxy::manualDestroy>("manualDestroy").Field<&EffectProxy::lastTime>("lastTime");
}

kiln::Sceno* EffectProxy::Create(bool md, float lifeTime) {
    ProxyPool& state = Pool();
    kiln::Sceno* taken = nullptr;
    while (!taken && !state.pool.empty()) {
        kiln::Ref<kiln::Sceno> last = std::move(state.pool.back());
        state.pool.pop_back();
        // A destroyed entry is dropped and the loop goes on to the next; a new placeholder is made
        // only when the pool runs out.
        if (!Exists(last)) continue;
        taken = last.Get();
        taken->SetActive(true);
    }
    if (!taken) {
        taken = new kiln::Sceno("EffectProxy");
        taken->AddComponent<EffectProxy>();
        kiln::Scenes::DontDestroyOnLoad(*taken);
    }
    auto* proxy = taken->GetComponent<EffectProxy>();
    if (!proxy) proxy = taken->AddComponent<EffectProxy>();
    // A reused placeholder still carries the state Unload left, so the fields are set afresh.
    // Clearing isFree and isEnd is what lets Free, Unload and OnEnd work on it again.
    proxy->lastTime = lifeTime;
    proxy->manualDestroy = md;
    proxy->cc = nullptr;
    proxy->isFree = false;
    proxy->isEnd = false;
    proxy->uuid = ++state.Guuid;
    return taken;
}

void EffectProxy::Clear() {
    ProxyPool& state = Pool();
    for (const kiln::Ref<kiln::Sceno>& object : state.pool)
        if (Exists(object)) kiln::Destroy(object.Raw());
    state.pool.clear();
}

std::size_t EffectProxy::PoolCount() {
    const ProxyPool* state = kiln::ProcessState<ProxyPool>::Peek();
    if (!state) return 0;
    std::size_t count = 0;
    for (const kiln::Ref<kiln::Sceno>& object : state->pool) count += Exists(object) ? 1 : 0;
    return count;
}

void EffectProxy::Update() {
    // A negative time means no timer, so a lifeTime of -1 does not run out by itself. A lifeTime
    // of 0 does pass this test and ends at the first Update with a positive frame time.
    if (manualDestroy || lastTime < 0) return;
    lastTime -= kiln::Time::deltaTime();
    if (lastTime < 0) OnEnd();
}

void EffectProxy::OnEnd() {
    // The placeholder's own timer and the linked control can both get here; the flag keeps it from
    // being queued twice.
    if (isEnd) return;
    isEnd = true;
    transform().SetParent(nullptr);
    EventCenter::AddParticleEnd(&sceno());
}

void EffectProxy::SetFXObj(kiln::Sceno& fx) {
    auto* control = fx.GetComponent<R5EffectControl>();
    if (!control) control = fx.AddComponent<R5EffectControl>();
    kiln::Transform& place = transform();
    kiln::Transform& at = fx.transform();
    // The effect becomes a sibling of the placeholder, not its child. Copying the local values
    // under the same parent puts it exactly where the placeholder is.
    at.SetParent(place.parent(), false);
    at.SetLocalPosition(place.localPosition());
    at.SetLocalRotation(place.localRotation());
    at.SetLocalScale(place.localScale());
    // Set before the activation below, because the control's Start reads manualDestroy.
    control->lastTime = lastTime;
    control->manualDestroy = manualDestroy;
    fx.SetActive(true);
    // A control that started under an earlier use ticks, or not, as this use asks (its first start
    // switches it off for a manual destroy).
    if (control->HasStarted()) control->SetEnabled(!manualDestroy);
    control->Reset();
    // Must follow Reset, which clears daye.
    control->daye = this;
    cc = control;
}

void EffectProxy::ForgetControl(bool ended) {
    // The control may have been linked to another placeholder since, and that link must not be
    // cut. With `ended` set the control is also marked as ended, so it stops counting and does not
    // report an end of its own.
    if (R5EffectControl* control = cc.Raw(); control && control->daye == this) {
        control->daye = nullptr;
        if (ended) control->isEnd = true;
    }
    cc = nullptr;
}

void EffectProxy::Free() {
    if (isFree) return;
    // isEnd means OnEnd has queued this placeholder; it is taken out before it goes back to the
    // pool.
    if (isEnd) EventCenter::RemoveParticleEnd(&sceno());
    if (R5EffectControl* control = cc.Raw()) {
        kiln::Sceno& fx = control->sceno();
        fx.transform().SetParent(nullptr);
        // A control with a placeholder does not queue its own effect when it ends, so that is done
        // here. It has to happen before Unload, which drops the link.
        EventCenter::AddParticleEnd(&fx);
        ForgetControl(true);
    }
    Unload();
}

void EffectProxy::Unload() {
    // Keeps the same placeholder from entering the pool twice, where two callers of Create could
    // then share it.
    if (isFree) return;
    uuid = -1;
    isFree = true;
    // Keeps OnEnd from queueing a placeholder that is no longer in use.
    isEnd = true;
    ForgetControl(false);
    ProxyPool& state = Pool();
    // A full pool takes no more, and the surplus placeholder is destroyed.
    if (state.pool.size() >= poolLimit) {
        kiln::Destroy(&sceno());
        return;
    }
    sceno().SetActive(false);
    state.pool.emplace_back(&sceno());
    lastTime = -1;
    kiln::Transform& place = transform();
    place.SetLocalScale({1, 1, 1});
    place.SetLocalRotation(kiln::Quaternion(1, 0, 0, 0));
    place.SetLocalPosition({0, 0, 0});
    // Named once: a placeholder keeps the name through its later uses, and renaming would allocate.
    if (sceno().Name() != "PooledEffectProxy") sceno().SetName("PooledEffectProxy");
    // Parked under the resource manager's bin; before the manager has one, at the root, kept across
    // scene loads as a new placeholder is.
    kiln::Transform* bin = EffectAssets::RecycleBin();
    // The local values were reset above and `false` keeps them as they are under the new parent.
    place.SetParent(bin, false);
    if (!bin) kiln::Scenes::DontDestroyOnLoad(sceno());
}

// ---- timed parts ----

void NoPSEffectControl::Describe(kiln::TypeBuilder<NoPSEffectControl>& type) {
    type.Field<&NoPSEffectControl::lifeTime>("lifeTime");
}

bool NoPSEffectControl::DoUpdate() {
    // Both the clock and the test of a timed part: R5EffectControl::LateUpdate calls it once a
    // frame while the part is among the live ones. A part ends when its time goes past lifeTime,
    // not when it equals it.
    curTime += kiln::Time::smoothDeltaTime();
    return curTime <= lifeTime;
}

// ---- the effect's control ----

void R5EffectControl::Describe(kiln::TypeBuilder<R5EffectControl>& type) {
    type.Field<&R5EffectControl::manualDestroy>("manualDestroy")
        .Field<&R5EffectControl::lastTime>("lastTime");
}

void R5EffectControl::Start() {
    isAlive = true;
    ps.clear();
    anims.clear();
    // The object's own parts, or else those of its direct children; never deeper.
    kiln::Sceno& object = sceno();
    if (auto* system = object.GetComponent<kiln::ParticleSystem>()) ps.emplace_back(system);
    if (auto* part = object.GetComponent<NoPSEffectControl>()) {
        anims.emplace_back(part);
    } else if (ps.empty()) {
        for (kiln::Transform* child : transform().Children()) {
            kiln::Sceno& below = child->sceno();
            if (auto* system = below.GetComponent<kiln::ParticleSystem>()) ps.emplace_back(system);
            if (auto* timed = below.GetComponent<NoPSEffectControl>()) anims.emplace_back(timed);
        }
    }
    // The counts mark how many entries at the front of each list are still live.
    psActiveCnt = static_cast<std::int32_t>(ps.size());
    animActiveCnt = static_cast<std::int32_t>(anims.size());
    watching = true;
    // Disabled, the control neither counts down nor watches its parts; the end is left to the
    // owner.
    if (manualDestroy) SetEnabled(false);
}

void R5EffectControl::Reset() {
    isAlive = true;
    isEnd = false;
    daye = nullptr;
    // Before Start the lists are not filled, and Start sets the counts itself.
    if (!watching) return;
    // Dead parts were only moved to the back, not removed, so restoring the full counts watches
    // them all again.
    psActiveCnt = static_cast<std::int32_t>(ps.size());
    animActiveCnt = static_cast<std::int32_t>(anims.size());
}

void R5EffectControl::Update() {
    // A time below 0.001 means no timer; the effect then ends through its parts in LateUpdate.
    if (isEnd || lastTime < 0.001f) return;
    lastTime -= kiln::Time::deltaTime();
    if (lastTime < 0.001f) OnEnd();
}

void R5EffectControl::LateUpdate() {
    if (isEnd || !watching) return;
    isAlive = false;
    // A dead part is swapped behind the live ones, so each frame tests only those still alive.
    for (std::int32_t i = psActiveCnt - 1; i >= 0; --i) {
        const kiln::ParticleSystem* system = ps[static_cast<std::size_t>(i)].Raw();
        if (system && system->IsAlive(true)) {
            isAlive = true;
        } else {
            // Walking downwards makes this swap sound: the part moved into slot i has been tested
            // already. With A, B, C and B dead, C is tested first, then B changes places with it,
            // leaving A, C, B and a count of 2.
            std::swap(ps[static_cast<std::size_t>(i)], ps[static_cast<std::size_t>(psActiveCnt - 1)]);
            --psActiveCnt;
        }
    }
    for (std::int32_t i = animActiveCnt - 1; i >= 0; --i) {
        NoPSEffectControl* part = anims[static_cast<std::size_t>(i)].Raw();
        // DoUpdate also advances the part's clock, so the loop must not stop at the first live
        // part.
        if (part && part->DoUpdate()) {
            isAlive = true;
        } else {
            std::swap(anims[static_cast<std::size_t>(i)], anims[static_cast<std::size_t>(animActiveCnt - 1)]);
            --animActiveCnt;
        }
    }
    // An effect without any parts ends here at its first watched frame, unless it is destroyed by
    // hand.
    if (!isAlive && !manualDestroy) OnEnd();
}

void R5EffectControl::OnEnd() {
    if (isEnd) return;
    isEnd = true;
    // With a placeholder the end is reported through it, and the effect itself stays in place
    // until Free moves it. Without one the effect is detached and queued directly.
    if (EffectProxy* proxy = daye.Raw()) {
        proxy->OnEnd();
        return;
    }
    transform().SetParent(nullptr);
    EventCenter::AddParticleEnd(&sceno());
    isAlive = false;
}

}  // namespace hbr

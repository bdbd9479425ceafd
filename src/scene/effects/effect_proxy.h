#pragma once
// Effect lifetimes. The scripts load an effect's template asynchronously, so they first take a light
// placeholder, an EffectProxy, from a pool: it can be placed, parented and identified at once. When the
// effect object has arrived, SetFXObj puts it where the placeholder is and an R5EffectControl on it
// watches its particle systems and timed parts. The end of an effect, by its lifetime or by the death
// of all it watches, reaches the scripts as a scene object in EventCenter's particle-end list: the
// placeholder when the effect has one, else the effect object. The scripts then give the placeholder
// back (Free or Unload), and it waits in the pool under the resource manager's recycle bin.
//
// A use of a placeholder ends when it is given back: an effect that lives on after that reports its own
// end, and never that of the placeholder's next use.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"

namespace hbr {

class R5EffectControl;

class EffectProxy : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<EffectProxy>& type);

    /// At most this many placeholders wait in the pool; more are destroyed when given back.
    static constexpr std::size_t poolLimit = 25;

    /// A placeholder for a new use: the most recently pooled one that still exists, else a new one
    /// ("EffectProxy", kept across scene loads). With `md` it never ends by itself; otherwise it ends
    /// after `lifeTime` seconds unless that is negative.
    static kiln::Sceno* Create(bool md, float lifeTime);
    /// Destroys every pooled placeholder (the resource manager's full clear at a game restart).
    static void Clear();
    /// The pooled placeholders that still exist.
    static std::size_t PoolCount();

    /// Attaches the effect object: it becomes the placeholder's sibling at the same local place, and
    /// its control (added when missing) takes the placeholder's lifetime.
    void SetFXObj(kiln::Sceno& fx);
    /// Reports the end once: the placeholder goes to the root and into the particle-end list.
    void OnEnd();
    /// Hands the attached effect object back as ended (withdrawing the placeholder's own notice), then
    /// Unload.
    void Free();
    /// Gives the placeholder back: pooled, or destroyed when the pool is full.
    void Unload();
    bool IsActive() const { return !isFree; }
    std::int32_t GetUId() const { return uuid; }

    bool manualDestroy = false;
    float lastTime = -1;  ///< Seconds left; negative: no timed end.
    kiln::Ref<R5EffectControl> cc;
    bool isFree = false;     ///< In the pool, or destroyed.
    bool isEnd = false;      ///< The end has been reported.
    std::int32_t uuid = -1;  ///< The id of the current use; -1 while free.

private:
    void Update() override;
    /// Unlinks the control from this use; with `ended`, it counts as ended as well.
    void ForgetControl(bool ended);
};

/// A part of an effect without particles that lives for a fixed time.
class NoPSEffectControl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<NoPSEffectControl>& type);

    /// Adds the smoothed frame time; true while the part has lived no longer than `lifeTime`.
    bool DoUpdate();

    float lifeTime = 2;  ///< Seconds.
    float curTime = 0;

    void OnEnable() override { curTime = 0; }
};

/// Watches an effect object's particle systems and timed parts, and reports its end.
class R5EffectControl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<R5EffectControl>& type);

    /// Back to ticking, with every watched part counted alive again; forgets the placeholder.
    void Reset();
    /// Ends once: through the placeholder when there is one, else by reporting this object.
    void OnEnd();

    /// The watched systems; the first `psActiveCnt` still count as alive.
    std::vector<kiln::Ref<kiln::ParticleSystem>> ps;
    std::int32_t psActiveCnt = 0;
    std::vector<kiln::Ref<NoPSEffectControl>> anims;
    std::int32_t animActiveCnt = 0;
    bool isAlive = false;
    bool isEnd = false;
    bool manualDestroy = false;   ///< Never ends by liveness.
    float lastTime = 0;           ///< Seconds left; a timed end applies while it is at least 0.001.
    kiln::Ref<EffectProxy> daye;  ///< The placeholder of the current use, or none.

    void OnEnable() override { Reset(); }

private:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    bool watching = false;  ///< Start has made the lists.
};

}  // namespace hbr

#pragma once
// Breakable scenery. A scenery object carries a collider, an intact model (`Complete`) and a breakable
// model (`Destructable`, a child whose own children are the pieces). On request, by the instance id of
// the scenery object and a world point, the intact model is swapped for the breakable one, the pieces
// fly apart from the point under physics, lie for `destructTime`, fade over `fadingTime`, and the
// scenery object is destroyed with everything on it.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "kiln/render/shader.h"

namespace hbr {

class DestructableGroup : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DestructableGroup>& type);

    kiln::Ref<kiln::Sceno> Complete;      ///< The intact model.
    kiln::Ref<kiln::Sceno> Destructable;  ///< The breakable model, with a DestructableObject.

    /// Every scenery object whose group is awake, in waking order, each once.
    static const std::vector<kiln::Ref<kiln::Sceno>>& allObjs();

    /// Breaks the scenery object of that instance id at `pos`; an unknown id does nothing.
    static void EnableDestruction(std::int32_t instID, kiln::Vector3 pos);
    void DoEnableDestruction(kiln::Vector3 pos);

    void Awake() override;
    void OnDestroy() override;
};

class DestructableObject : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DestructableObject>& type);

    enum class State : std::int32_t { Complete = 0, Destructed = 1, Fading = 2, Destroyed = 3 };

    float force = 1;                         ///< The explosion's impulse.
    float upForce = 0.1f;                    ///< Its upward lift.
    float destructTime = 2;                  ///< Seconds the pieces lie before fading.
    float fadingTime = 2;                    ///< Seconds of fading.
    kiln::Ref<kiln::ParticleSystem> effect;  ///< Played once as the destruction starts; optional.

    /// The pieces' shared materials, whose "_alpha" the fade sets: other objects sharing one fade too.
    std::vector<kiln::Ref<kiln::Material>> pieceMtls;
    kiln::Ref<kiln::Sceno> effectInst;
    State state = State::Complete;
    float curTime = 0;  ///< Seconds in the current state.

    /// Sets the pieces loose from `p`; only from Complete.
    void BeginDestruction(kiln::Vector3 p);

    void Awake() override;
    void Update() override;
};

}  // namespace hbr

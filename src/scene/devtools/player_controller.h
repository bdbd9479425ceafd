#pragma once
// A keyboard driver for trying out an animated character: W, S, A and D run it along the world's axes
// (the first held key in that order wins) and it idles otherwise. ActEventInterface, on the same
// character, restarts the clip when a clip-end event of the animation calls it.

#include <string>

#include "kiln/anim/animation.h"
#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/physics/physics.h"

namespace hbr {

class PlayerController : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<PlayerController>& type);

    kiln::Ref<kiln::Animation> mAnimation;
    kiln::Vector3 speed{0};  ///< Units a second.
    kiln::Ref<kiln::Transform> mTransform;
    kiln::Ref<kiln::CharacterController> mCharacterController;  ///< Optional.
    std::string curAnim;                                        ///< The clip playing.

    /// Plays `clip` at once, in place of whatever was queued.
    void Play(const std::string& clip);

private:
    void Start() override;
    void Update() override;
};

class ActEventInterface : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ActEventInterface>& type);

    kiln::Ref<PlayerController> mController;

    /// Called by a clip-end event: the controller plays its clip again.
    void OnClipEnd();
};

}  // namespace hbr

#pragma once
// The one audio listener of the game, kept across scene loads: it rides two units above the object it
// is given and looks the way another object looks (the camera), so that sounds are heard from the
// player's place with the view's orientation.

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace hbr {

class AudioListenerCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AudioListenerCtrl>& type);

    /// The listener that woke last; none once it is destroyed.
    static AudioListenerCtrl* Inst();

    kiln::Ref<kiln::Transform> rotOrigin;  ///< Whose orientation it copies.

    /// Rides under `posOrigin` at (0, 2, 0), unturned, looking as `rotOrigin` looks; switches on.
    void SetRefHost(kiln::Transform* posOrigin, kiln::Transform* rotationOrigin);

private:
    /// Becomes the instance, outlives scene loads (until the resources are cleared) and waits switched
    /// off for a host.
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace hbr

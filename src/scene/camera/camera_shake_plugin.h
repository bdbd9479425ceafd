#pragma once
// Hands the camera of its object to the camera-shake package, so that shakes the scripts start move it.
// Placed on the main camera after the package's own component; a camera without the package stays still.

#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr {

class CameraShakePlugin : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<CameraShakePlugin>& type);

private:
    void Awake() override;
    /// Takes back the first of the package's cameras that is on this object.
    void OnDestroy() override;
};

}  // namespace hbr

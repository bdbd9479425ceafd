#pragma once
// The speed-line overlay: two sets of lines that the game shows while the player dashes, turned to the
// direction of the dash. One instance serves; the static switches reach it.

#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "services/scene/singleton_component.h"

namespace hbr {

class SuduxianEffect : public SingletonComponent<SuduxianEffect> {
public:
    static void Describe(kiln::TypeBuilder<SuduxianEffect>& type);

    kiln::Ref<kiln::Transform> DirectionNode;  ///< Turned by SetDirection; set in the scene.
    kiln::Ref<kiln::Sceno> UpNode;             ///< Shown and hidden by SetShow.
    kiln::Ref<kiln::Sceno> DownNode;

    /// Activates or deactivates both sets of lines of the instance; nothing without one.
    static void SetShow(bool show);
    /// Turns the lines of the instance by minus `degrees` about the view's axis.
    static void SetDirection(float degrees);

private:
    /// Hidden until the game shows them.
    void Start() override { SetShow(false); }
};

}  // namespace hbr

#pragma once
// Components of the scene data that hand ResMgr what it needs from the scene, then go.

#include "kiln/core/component.h"
#include "kiln/core/object.h"

namespace kiln {
class Camera;
class Sprite;
template <class T>
class TypeBuilder;
}  // namespace kiln

namespace hbr::res {

/// Hands ResMgr the UI camera, the placeholder sprite, the loading screen of "StartQuinode" and its own
/// children as ready-made templates (under their lower-cased names), makes the camera's object and its own
/// long-lived and immortal, deactivates its object and removes itself, all when it starts.
class ResHelper final : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ResHelper>& type);

    kiln::Ref<kiln::Camera> UICamera;
    kiln::Ref<kiln::Sprite> SpriteProxy;

private:
    void Start() override;
};

/// Makes its object long-lived when it wakes, recorded as immortal (so that ResMgr's ClearAll destroys
/// it) unless `ignoreRestart`; then removes itself.
class DontDestroyOnLoad final : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DontDestroyOnLoad>& type);

    bool ignoreRestart = false;

private:
    void Awake() override;
};

}  // namespace hbr::res

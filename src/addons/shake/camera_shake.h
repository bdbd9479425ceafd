#pragma once
// Camera shake. One CameraShake component in the scene is the package's instance; cameras handed to it
// are shaken by every shake started. A shake is a run of swings: each swing moves the camera out and back
// along a noisy direction, and each is `decay` weaker than the one before. The offset is added just
// before the cameras draw and taken off after, so whatever places a camera never sees it.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"

namespace hbr::addons {

class CameraShake : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<CameraShake>& type);

    /// The live instance (the one that woke last), or null.
    static CameraShake* Instance();

    /// Starts a shake on every camera in `cameras`: `numberOfShakes` swings, position amount (world
    /// units, times `distance`), rotation amount (degrees), `speed` swings a second, each swing
    /// `decay` (0 to 1) weaker than the last. Orthographic cameras, which draw the UI, move by
    /// `guiShakeModifier` times as much. With `multiplyByTimeScale` the shake runs on game time, else
    /// on real time. Nothing happens without an instance.
    static void Shake(int numberOfShakes, kiln::Vector3 positionAmount, kiln::Vector3 rotationAmount,
                      float distance, float speed, float decay, float guiShakeModifier,
                      bool multiplyByTimeScale);
    /// Ends every running shake; the cameras are back at rest from the next frame.
    static void CancelShake();
    /// Whether a shake is running.
    bool IsShaking() const { return !shakes.empty(); }

    std::vector<kiln::Ref<kiln::Camera>> cameras;

private:
    struct Running {
        int swings;
        kiln::Vector3 position, rotation;
        float distance, speed, decay, guiModifier;
        bool scaled;
        float phase = 0;  ///< Swings done so far, fractional.
        kiln::Vector3 noise{1, 1, 1};
        int noiseSwing = -1;
    };
    struct Applied {
        kiln::Ref<kiln::Camera> camera;
        kiln::Vector3 position;
        kiln::Quaternion rotation;
    };

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Step();
    void Restore();
    float Random();

    std::vector<Running> shakes;
    std::vector<Applied> applied;
    std::uint32_t seed = 0x9e3779b9u;
    int applyKey = -1, restoreKey = -1;
};

void RegisterShakeTypes();

}  // namespace hbr::addons

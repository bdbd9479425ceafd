#pragma once
// Tilts a camera with the device: after a short wait it takes the accelerometer's reading as the rest
// pose, and from then on turns the camera by the change of the reading, yaw for the sideways part and
// pitch for the vertical part, easing toward the target. While something listens, a sudden change of the
// summed reading between two frames counts as a shake of the device and is announced.
//
// Acceleration is the device's, in g, in its own axes (x and y in the screen plane, z across it).

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "scene/camera/camera_follow_trigger.h"

namespace hbr {

class CameraAccelerate : public kiln::ScriptComponent {
public:
    /// The shake announcement: no arguments.
    using OnAccelerateShake = StaticEvent<>;

    static void Describe(kiln::TypeBuilder<CameraAccelerate>& type);

    float xEuler = 5;                   ///< Degrees of yaw per g of sideways change.
    float yEuler = 5;                   ///< Degrees of pitch per g of vertical change.
    float shakeThreshold = 0.7f;        ///< Change of the summed reading between two frames that is a shake.
    float shakeInterval = 2;            ///< Seconds.
    float delay = 1;                    ///< Seconds before the tilt starts.
    float elapse = 0;                   ///< Seconds counted toward `delay`.
    kiln::Vector3 initAcceleration{0};  ///< The rest pose.
    kiln::Vector3 preAcceleration{0};   ///< Last frame's reading.
    kiln::Vector3 initEuler{0};         ///< The object's angles when the tilt started.
    kiln::Vector3 euler{0};             ///< Target angles.
    float lastShake = 0;  ///< Game time of the first frame of the current shake run; 0 when calm.

    /// Raised on a shake; shakes are only looked for while it has handlers.
    OnAccelerateShake shakeEvent;

private:
    void LateUpdate() override;
    /// The frame in which the wait ends: the rest pose.
    void BeginTilt(kiln::Vector3 reading);
    void Tilt(kiln::Vector3 reading);
    void WatchShake(kiln::Vector3 reading);
    bool tilting = false;
};

}  // namespace hbr

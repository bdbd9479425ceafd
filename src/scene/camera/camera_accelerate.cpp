/*
 * Late updates first count the wait, then take the rest pose, and from the next frame on tilt the
 * camera and look for shakes against the previous frame's reading.
 */
#include "scene/camera/camera_accelerate.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"

namespace hbr {

void CameraAccelerate::Describe(kiln::TypeBuilder<CameraAccelerate>& type) {
    type.Field<&CameraAccelerate::xEuler>("xEuler")
        .Field<&CameraAccelerate::yEuler>("yEuler")
        .Field<&CameraAccelerate::shakeThreshold>("shakeThreshold")
        .Field<&CameraAccelerate::shakeInterval>("shakeInterval")
        .Field<&CameraAccelerate::delay>("delay")
        .Field<&CameraAccelerate::elapse>("elapse");
}

void CameraAccelerate::LateUpdate() {
    const kiln::Vector3 reading = kiln::Input::acceleration();
    if (!tilting) {
        if (elapse > delay) {
            tilting = true;
        } else {
            elapse += kiln::Time::deltaTime();
            if (elapse > delay) BeginTilt(reading);
            return;
        }
    }
    Tilt(reading);
    if (shakeEvent.HasHandlers()) WatchShake(reading);
    preAcceleration = reading;
}

void CameraAccelerate::BeginTilt(kiln::Vector3 reading) {
    tilting = true;
    initAcceleration = preAcceleration = reading;
    initEuler = transform().eulerAngles();
    euler.z = initEuler.z;
    lastShake = 0;
}

void CameraAccelerate::Tilt(kiln::Vector3 reading) {
    // With yEuler at 5, a reading 0.2 g above the rest pose lowers the target pitch by 1 degree.
    euler.x = initEuler.x - (reading.y - initAcceleration.y) * yEuler;
    euler.y = initEuler.y - (reading.x - initAcceleration.x) * xEuler;
    kiln::Transform& at = transform();
    // At 60 frames a second this covers about 8% of the remaining turn; a frame of 0.2 s or longer
    // lands on the target.
    const float t = std::clamp(kiln::Time::deltaTime() * 5, 0.0f, 1.0f);
    at.SetRotation(glm::slerp(at.rotation(), kiln::math::Euler(euler), t));
}

void CameraAccelerate::WatchShake(kiln::Vector3 reading) {
    const float change = std::abs((preAcceleration.x + preAcceleration.y + preAcceleration.z) -
                                  (reading.x + reading.y + reading.z));
    if (!(change > shakeThreshold)) {
        lastShake = 0;
        return;
    }
    const float now = kiln::Time::time();
    // From calm, lastShake is 0, so at time 10 the test is 10 - 0 > 2 and raises at once; the run
    // is then measured from 10 and stays quiet until 12 has passed.
    if (now - lastShake > shakeInterval) shakeEvent.Raise();
    if (lastShake == 0) lastShake = now;
}

}  // namespace hbr

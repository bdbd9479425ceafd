#pragma once
// Turns its object to face the camera: about the vertical alone (Axis::up), so that trees and signs stay
// upright, or fully (Axis::billboard). It faces each camera just before that camera draws it, and every
// frame the camera in `cam` when one is set. Where no direction can be had (an upright billboard under a
// camera that looks straight down) the object keeps its rotation.

#include <cstdint>

#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"

namespace hbr {

class Billboard : public kiln::RenderObjectListener {
public:
    static void Describe(kiln::TypeBuilder<Billboard>& type);

    enum class Axis : std::int32_t { up = 0, billboard = 1 };

    Axis axis = Axis::up;
    kiln::Ref<kiln::Camera> cam;  ///< Optional: faced every frame.

    /// Minus the camera's forward direction, with its vertical part taken off first for `up`,
    /// normalised: the way the object faces to look at the camera. Zero when it has no length.
    static kiln::Vector3 GetAxis(Axis refAxis, const kiln::Camera& camera);

    void OnWillRenderObject(kiln::Camera& camera) override;

private:
    void Update() override;
    void Face(const kiln::Camera& camera);
};

}  // namespace hbr

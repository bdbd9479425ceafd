#pragma once
// The light: one directional light, shining along its object's forward axis, and the ambient colour.

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace kiln {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Behaviour {
public:
    static void Describe(TypeBuilder<Light>& type);
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Only directional lights light the scene.
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1;

    /// The directional light that lights the scene: the brightest enabled one, or null.
    static Light* Sun();

private:
    bool listed = false;
};

/// Scene-wide drawing values.
class RenderSettings {
public:
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
};

}  // namespace kiln

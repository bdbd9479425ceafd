/*
 * Keeps enabled lights in a list in RenderState, joined on enable and left on disable or
 * destruction, and picks the scene's light from it. The ambient colour lives in the same state.
 */
#include "kiln/render/light.h"

#include "kiln/render/render_state.h"

namespace kiln {

void Light::Describe(TypeBuilder<Light>& type) {
    type.Field<&Light::type>("lightType").Field<&Light::color>("color").Field<&Light::intensity>("intensity");
}

Light::~Light() {
    LeaveList(&RenderState::lights, this, listed);
}

void Light::OnEnable() {
    JoinList(&RenderState::lights, this, listed);
}

void Light::OnDisable() {
    LeaveList(&RenderState::lights, this, listed);
}

// The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 give the first 2.
Light* Light::Sun() {
    Light* brightest = nullptr;
    for (Light* light : RenderState::Get().lights)
        if (light->type == LightType::Directional && (!brightest || light->intensity > brightest->intensity))
            brightest = light;
    return brightest;
}

Color RenderSettings::ambientLight() {
    return RenderState::Get().ambient;
}

void RenderSettings::SetAmbientLight(const Color& color) {
    RenderState::Get().ambient = color;
}

}  // namespace kiln

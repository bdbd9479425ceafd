#include "kiln/render/light.h"

#include "kiln/render/render_state.h"

namespace kiln {

void Light::Describe(TypeBuilder<Light>& type) {
    type.Field<&Light::type>("lightType").Field<&Light::color>("color").Field<&Light::intensity>("intensity");
}

Light::~Light() {
    if (listed)
        if (RenderState* state = RenderState::Peek()) EraseValue(state->lights, this);
}

void Light::OnEnable() {
    if (listed) return;
    RenderState::Get().lights.push_back(this);
    listed = true;
}

void Light::OnDisable() {
    if (!listed) return;
    EraseValue(RenderState::Get().lights, this);
    listed = false;
}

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

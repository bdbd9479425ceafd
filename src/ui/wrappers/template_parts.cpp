/*
 * Registers the fields of three template components under the names their data uses, and looks up
 * a sprite by scanning a component's list from the front.
 */
#include "ui/wrappers/template_parts.h"

#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"

namespace hbr::ui {

void SpritesAgent::Describe(kiln::TypeBuilder<SpritesAgent>& type) {
    type.Field<&SpritesAgent::sprites>("sprites");
}

kiln::Sprite* SpritesAgent::GetSprite(std::string_view name) const {
    // Empty entries are skipped before their name is read, so gaps in the list are allowed.
    for (const kiln::Ref<kiln::Object>& entry : sprites)
        if (entry && entry->Name() == name) return dynamic_cast<kiln::Sprite*>(entry.Raw());
    return nullptr;
}

void ParticleWrapper::Describe(kiln::TypeBuilder<ParticleWrapper>& type) {
    type.Field<&ParticleWrapper::lifetime>("lifetime");
}

void BuildHelper::Describe(kiln::TypeBuilder<BuildHelper>& type) {
    type.Field<&BuildHelper::param>("param");
}

}  // namespace hbr::ui

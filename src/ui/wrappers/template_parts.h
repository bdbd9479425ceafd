#pragma once
// Small components that widget templates carry: a named list of sprites, an effect's length, and a text
// kept for the tools that built the template.

#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"

namespace kiln {
class Sprite;
}

namespace hbr::ui {

/// A named list of sprites.
class SpritesAgent : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SpritesAgent>& type);

    /// The first entry named `name` exactly, when it is a sprite (later entries are not tried); null
    /// when no entry has the name.
    kiln::Sprite* GetSprite(std::string_view name) const;

    std::vector<kiln::Ref<kiln::Object>> sprites;
};

/// How long an effect placed in the UI plays.
class ParticleWrapper : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ParticleWrapper>& type);
    float lifetime = 0;  ///< Seconds.
};

/// One text kept with a template for the tools that built it.
class BuildHelper : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<BuildHelper>& type);
    std::string param;
};

}  // namespace hbr::ui

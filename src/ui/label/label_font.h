#pragma once
// A font shared by several labels: a dynamic font, the material to draw it with and a default size, for
// labels that name this object instead of a font of their own.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"

namespace hbr {

class QNFont : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<QNFont>& type);

    /// The own material, else the font's (none without a font). An own material that is not the font's
    /// takes the font material's texture first, so that it draws the current atlas.
    kiln::Material* material() const;
    void SetMaterial(kiln::Material* value);
    /// The material's main texture when it is a 2D texture.
    kiln::Texture2D* texture() const;

    bool isValid() const { return static_cast<bool>(fontRef); }
    bool isDynamic() const { return isValid(); }
    kiln::Font* dynamicFont() const { return fontRef.Raw(); }
    /// Another font drops the own material that was chosen for the one before.
    void SetDynamicFont(kiln::Font* value);
    kiln::FontStyle dynamicFontStyle() const { return style; }
    void SetDynamicFontStyle(kiln::FontStyle value) { style = value; }

    /// The size a label takes while no dynamic font is available.
    std::int32_t defaultSize = 16;

private:
    kiln::Ref<kiln::Material> materialRef;
    kiln::Ref<kiln::Font> fontRef;
    kiln::FontStyle style = kiln::FontStyle::Normal;
};

}  // namespace hbr

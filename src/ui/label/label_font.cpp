/*
 * Lists the fields of a shared font for the type system and resolves which material and texture
 * its labels draw with.
 */
#include "ui/label/label_font.h"

namespace hbr {

void QNFont::Describe(kiln::TypeBuilder<QNFont>& type) {
    type.Field<&QNFont::materialRef>("material")
        .Field<&QNFont::fontRef>("dynamicFont")
        .Field<&QNFont::defaultSize>("defaultSize")
        .Field<&QNFont::style>("dynamicFontStyle");
}

kiln::Material* QNFont::material() const {
    kiln::Material* fontMaterial = fontRef ? fontRef->material() : nullptr;
    kiln::Material* own = materialRef.Raw();
    if (!own) return fontMaterial;
    if (fontMaterial && own != fontMaterial) own->SetMainTexture(fontMaterial->mainTexture());
    return own;
}

void QNFont::SetMaterial(kiln::Material* value) {
    if (materialRef == value) return;
    materialRef = value;
}

kiln::Texture2D* QNFont::texture() const {
    kiln::Material* shown = material();
    // Null also when the main texture is of another kind, so a material alone does not promise a
    // result.
    return shown ? dynamic_cast<kiln::Texture2D*>(shown->mainTexture()) : nullptr;
}

void QNFont::SetDynamicFont(kiln::Font* value) {
    // Setting the same font again returns here and so keeps the own material.
    if (fontRef == value) return;
    if (fontRef) materialRef = nullptr;
    fontRef = value;
}

}  // namespace hbr

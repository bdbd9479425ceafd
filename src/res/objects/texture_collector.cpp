/*
 * Counts the textures of loaded templates in a book of their own, separate from the one UIAsset
 * uses.
 */
#include "res/objects/texture_collector.h"

#include "kiln/core/process_state.h"
#include "kiln/core/type.h"
#include "kiln/render/texture.h"
#include "res/objects/asset_objects.h"

namespace hbr::res {
namespace {

/// Shared by every loaded template.
struct TemplateTextures {
    TextureBook book;
};

}  // namespace

void TextureCollector::Describe(kiln::TypeBuilder<TextureCollector>& type) {
    type.Field<&TextureCollector::textures>("textures");
}

const TextureBook::Counts& TextureCollector::texRefs() {
    return kiln::ProcessState<TemplateTextures>::Get().book.counts();
}

void TextureCollector::Collect() {
    kiln::ProcessState<TemplateTextures>::Get().book.Count(textures);
}

// Must follow one Collect with the same list; a second call would take away counts that belong to
// other templates.
void TextureCollector::Unload() {
    kiln::ProcessState<TemplateTextures>::Get().book.Release(textures);
}

}  // namespace hbr::res

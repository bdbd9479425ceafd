#pragma once
// A component of object templates that lists the textures the template uses. Every loaded template
// counts its textures in one process-wide book, so that a texture is unloaded when the last loaded
// template that lists it is unloaded.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "res/objects/asset_objects.h"

namespace kiln {
class Texture;
template <class T>
class TypeBuilder;
}  // namespace kiln

namespace hbr::res {

class TextureCollector final : public kiln::Component {
public:
    static void Describe(kiln::TypeBuilder<TextureCollector>& type);

    /// Counts each texture once more; the loader calls it when the template has been loaded.
    void Collect();
    /// Counts each counted texture once less, unloading it at its last count; textures without count
    /// are skipped. The loader's delayed unload calls it.
    void Unload();

    /// Loaded templates that list each texture.
    static const TextureBook::Counts& texRefs();

    std::vector<kiln::Ref<kiln::Texture>> textures;  ///< Set in the template's data.
};

}  // namespace hbr::res

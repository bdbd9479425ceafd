#include "res/objects/texture_collector.h"

#include "kiln/core/process_state.h"
#include "kiln/core/type.h"
#include "kiln/render/texture.h"
#include "res/objects/asset_objects.h"

namespace hbr::res {
namespace {

struct TextureBook {
    std::unordered_map<kiln::Ref<kiln::Texture>, std::int32_t> counts;
};

}  // namespace

void TextureCollector::Describe(kiln::TypeBuilder<TextureCollector>& type) {
    type.Field<&TextureCollector::textures>("textures");
}

const std::unordered_map<kiln::Ref<kiln::Texture>, std::int32_t>& TextureCollector::texRefs() {
    return kiln::ProcessState<TextureBook>::Get().counts;
}

void TextureCollector::Collect() {
    auto& counts = kiln::ProcessState<TextureBook>::Get().counts;
    for (const kiln::Ref<kiln::Texture>& texture : textures)
        if (texture) ++counts[texture];
}

void TextureCollector::Unload() {
    auto& counts = kiln::ProcessState<TextureBook>::Get().counts;
    for (const kiln::Ref<kiln::Texture>& texture : textures) {
        const auto found = counts.find(texture);
        if (found == counts.end()) continue;
        if (found->second > 1) {
            --found->second;
            continue;
        }
        counts.erase(found);
        UnloadAssetObject(texture.Raw());
    }
}

}  // namespace hbr::res

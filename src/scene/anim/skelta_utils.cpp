/*
 * Builds UI objects that show a skeleton from a data asset, reads clip lengths from such objects
 * and clears the data behind them. LoadSkelta fetches the asset and leaves the building to
 * NewSkeletonObject, passing on its null before layer or parent are touched. DestroySkelta and
 * GetDuration start from the object alone and reach the asset through its SkeltaAnimation
 * component.
 */
#include "scene/anim/skelta_utils.h"

#include <cctype>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "addons/skelta/skelta_animation.h"
#include "kiln/core/log_stream.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "res/res_mgr.h"

namespace hbr::SkeltaUtils {
namespace {

using addons::skelta::SkeletonData;
using addons::skelta::SkeltaAnimation;
using addons::skelta::SkeltaDataAsset;
using addons::skelta::Skin;

/// Whether any page material of the asset's atlases uses a lit shader: then the mesh needs normals.
bool UsesLitShader(const SkeltaDataAsset& asset) {
    for (const auto& atlas : asset.atlases) {
        if (!atlas) continue;
        for (const auto& page : atlas->Pages()) {
            const kiln::Shader* shader = page.material ? page.material->shader() : nullptr;
            // The match is case-sensitive, so a name with "Unlit" in it does not count as lit
            // through that word.
            if (shader && shader->name().find("Lit") != std::string::npos) return true;
        }
    }
    return false;
}

/// A new object drawing the asset's skeleton, posed one second in; null when the asset has no data.
kiln::Sceno* NewSkeletonObject(SkeltaDataAsset& asset) {
    std::shared_ptr<const SkeletonData> data = asset.GetSkeletonData();
    if (!data) {
        kiln::debug::Warning(fmt::format("the skeleton data asset {} is invalid", asset.Name()), &asset);
        return nullptr;
    }
    // The default skin wins, then the first listed one; with neither, the skin step below is
    // skipped.
    const Skin* skin = data->DefaultSkin();
    if (!skin && !data->skins.empty()) skin = &data->skins.front();

    // Bundled assets are named in lower case, so the mark is found in any case.
    std::string name = asset.Name();
    constexpr std::string_view mark = "_SkeletonData";
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // With the mark's 13 characters, "hero_skeletondata" matches at index 4 and becomes "hero".
    // After a cut the index stays, so that the text which moved up is tested too; a name shorter
    // than the mark never enters the loop.
    for (std::size_t at = 0; at + mark.size() <= name.size();) {
        bool found = true;
        for (std::size_t i = 0; i < mark.size() && found; ++i) found = lower(name[at + i]) == lower(mark[i]);
        if (found)
            name.erase(at, mark.size());
        else
            ++at;
    }
    // UI objects are laid out by their rectangles.
    auto* object = new kiln::Sceno(fmt::format("Skelta Sceno ({})", name), true);
    object->AddComponent<kiln::MeshFilter>();
    object->AddComponent<kiln::MeshRenderer>();
    auto* animation = object->AddComponent<SkeltaAnimation>();
    // The asset and the mesh options go in before Initialize, so that they are in place when it
    // runs.
    animation->skeletonDataAsset = kiln::Ref<SkeltaDataAsset>(&asset);
    animation->calculateNormals = UsesLitShader(asset);
    animation->zSpacing = -0.1f;
    animation->Initialize(false);
    if (skin && animation->skeleton()) {
        animation->skeleton()->SetSkin(skin);
        animation->initialSkinName = skin->name;
    }
    // Each step feeds the next: the advanced state is applied to the skeleton, the world
    // transforms follow from that pose, and the mesh comes last.
    if (animation->skeleton() && animation->state()) {
        animation->skeleton()->Update(1);
        animation->state()->Update(1);
        animation->state()->Apply(*animation->skeleton());
        animation->skeleton()->UpdateWorldTransform();
        animation->UpdateMesh();
    }
    return object;
}

}  // namespace

kiln::Sceno* LoadSkelta(std::string_view path, kiln::Sceno* parent) {
    kiln::Ref<SkeltaDataAsset> asset = res::ResMgr::GetCommonAsset(std::string(path)).As<SkeltaDataAsset>();
    kiln::Sceno* object = asset ? NewSkeletonObject(*asset) : nullptr;
    if (!object) return nullptr;
    object->SetLayer(kiln::Layers::NameToLayer("UI"));
    if (parent) object->transform().SetParent(&parent->transform(), false);
    return object;
}

void DestroySkelta(kiln::Sceno* object) {
    if (!object) return;
    auto* animation = object->GetComponent<SkeltaAnimation>();
    // Clear acts on the asset itself, which other objects may refer to as well.
    if (animation && animation->skeletonDataAsset) animation->skeletonDataAsset->Clear();
}

float GetDuration(kiln::Sceno* object, std::string_view name) {
    auto* animation = object ? object->GetComponent<SkeltaAnimation>() : nullptr;
    if (!animation) return -1;
    // The skeleton's own data first: the asset's may have been released since.
    std::shared_ptr<const SkeletonData> data;
    // The local shared pointer keeps the asset's data alive while `source` points into it. A clip
    // of length 0 gives 0, so only a negative result means not found.
    if (!animation->skeleton() && animation->skeletonDataAsset)
        data = animation->skeletonDataAsset->GetSkeletonData();
    const SkeletonData* source = animation->skeleton() ? &animation->skeleton()->Data() : data.get();
    const auto* found = source ? source->FindAnimation(name) : nullptr;
    return found ? found->duration : -1;
}

}  // namespace hbr::SkeltaUtils

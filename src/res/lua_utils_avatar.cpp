/*
 * Reads text assets and rebinds skinned renderers to a skeleton by bone name.
 * ReplaceSkinRenderBone keeps the mesh and only swaps the bones, using names remembered for the
 * whole process. ReplaceOneAvatarPart swaps mesh, bones and materials together, with the names
 * taken from the part. ReplaceSkinnedMesh finds the renderer and the transforms for it. The two
 * matchers differ when names repeat: the first takes the last transform, the second the first.
 */
#include "res/lua_utils_avatar.h"

#include <stdexcept>
#include <unordered_map>

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/skinned_mesh.h"
#include "res/objects/asset_objects.h"
#include "res/res_mgr.h"
#include "services/log.h"

namespace hbr::LuaUtils {
namespace {

/// Bone names by renderer name, from each name's first call; never forgotten.
struct BoneNames {
    std::unordered_map<std::string, std::vector<std::string>> nameMap;
};

std::vector<kiln::Transform*> ActiveTransforms(kiln::Sceno& root) {
    return root.GetComponentsInChildren<kiln::Transform>(false);
}

}  // namespace

std::string ReadJsonFile(std::string_view file) {
    res::Bytes bytes = res::ResMgr::GetTextAsset(std::string(file));
    if (!bytes) throw std::runtime_error("ReadJsonFile: there is no text asset " + std::string(file));
    return *bytes;
}

void ReplaceSkinRenderBone(kiln::Transform& root, kiln::SkinnedMeshRenderer& skinMeshRender) {
    std::vector<kiln::Ref<kiln::Transform>> bones = skinMeshRender.bones();
    auto& nameMap = kiln::ProcessState<BoneNames>::Get().nameMap;
    // The list is built once per renderer name and reused after that, so later changes to a
    // renderer's bones do not alter which names are looked up.
    auto known = nameMap.find(skinMeshRender.Name());
    if (known == nameMap.end()) {
        std::vector<std::string> names;
        for (const kiln::Ref<kiln::Transform>& bone : bones)
            if (bone) names.push_back(bone->Name());
        known = nameMap.emplace(skinMeshRender.Name(), std::move(names)).first;
    }
    skinMeshRender.updateWhenOffscreen = true;
    // The last transform of each name in the search order wins.
    std::unordered_map<std::string_view, kiln::Transform*> byName;
    for (kiln::Transform* transform : ActiveTransforms(*root.Owner())) byName[transform->Name()] = transform;
    const std::vector<std::string>& names = known->second;
    // Growth adds null bones and nothing is cut off: with 3 names, 2 bones become 3, while 5 stay
    // 5 and the last two are left as they were.
    if (bones.size() < names.size()) bones.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = byName.find(names[i]);
        if (found == byName.end()) {
            Log::KilnWarning("notfind" + names[i]);
            continue;
        }
        bones[i] = kiln::Ref<kiln::Transform>(found->second);
    }
    skinMeshRender.SetBones(std::move(bones));
}

void ReplaceOneAvatarPart(kiln::SkinnedMeshRenderer& a, const std::vector<kiln::Transform*>& ts,
                          const res::AvatarRes& res) {
    // The first transform of each name wins.
    std::unordered_map<std::string_view, kiln::Transform*> byName;
    // emplace leaves an existing entry alone, which is what makes the first transform win.
    for (kiln::Transform* transform : ts)
        if (transform) byName.emplace(transform->Name(), transform);
    // Sized by the part's list, so that bone i stays at index i. A name without a transform leaves
    // a null there and does not shift the bones after it.
    std::vector<kiln::Ref<kiln::Transform>> bones(res.Bones.size());
    for (std::size_t i = 0; i < res.Bones.size(); ++i)
        if (const auto found = byName.find(res.Bones[i]); found != byName.end())
            bones[i] = kiln::Ref<kiln::Transform>(found->second);
    a.SetBones(std::move(bones));
    a.SetSharedMesh(res.SkinnedMesh.Raw());
    // These are the renderer's own copies, so they may be destroyed. The part's materials are set
    // as shared ones below and must not be destroyed with them, as other avatars may use the same
    // part.
    const std::vector<kiln::Ref<kiln::Material>> own = a.Materials();
    for (const kiln::Ref<kiln::Material>& material : own) kiln::Destroy(material);
    std::vector<kiln::Ref<kiln::Material>> materials{res.Mtl};
    if (res.Mtl2) materials.push_back(res.Mtl2);
    a.SetSharedMaterials(std::move(materials));
}

void ReplaceSkinnedMesh(kiln::Sceno& root, kiln::Sceno& node, const res::AvatarRes& body) {
    auto* renderer = node.GetComponent<kiln::SkinnedMeshRenderer>();
    if (!renderer) throw kiln::NullReference(node.Name() + " has no SkinnedMeshRenderer");
    ReplaceOneAvatarPart(*renderer, ActiveTransforms(root), body);
}

}  // namespace hbr::LuaUtils

/*
 * Sorts the objects of each batching group at start into those merged by the engine's static
 * batching and those left for dynamic combining. With dynamic combining off, every active object
 * is batched. With it on, an active object stays out of the batch only if it lies under a named
 * root and passes the size check. A large one under a root is batched and also recorded, so that
 * the combiner can skip it. The combiner is added only when at least one root was found.
 */
#include "scene/combine/static_banch_proxy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/static_batching.h"
#include "scene/combine/dym_mesh_combiner.h"
#include "services/global/hbr_global.h"

namespace hbr {
namespace {

/// Objects larger than this, in world units, are static-batched rather than combined.
constexpr float MaxCombinedSize = 18;

// The group index only names the new root, as in "combined_3". A group whose objects are all
// inactive or all left to the combiner creates no root.
void Batch(std::vector<kiln::Sceno*>& collected, std::size_t group) {
    if (collected.empty()) return;
    auto* root = new kiln::Sceno("combined_" + std::to_string(group));
    kiln::StaticBatchingUtility::Combine(collected, root);
}

}  // namespace

void OneBanch::Describe(kiln::TypeBuilder<OneBanch>& type) {
    type.Field<&OneBanch::obj>("obj");
}

void StaticBanchProxy::Describe(kiln::TypeBuilder<StaticBanchProxy>& type) {
    type.Field<&StaticBanchProxy::objs>("objs");
}

std::vector<kiln::Transform*> StaticBanchProxy::GetDymRoot() {
    std::vector<kiln::Transform*> roots;
    for (const std::string& name : HbrGlobal::State().DymRootName)
        if (kiln::Sceno* found = kiln::Sceno::Find(name))
            if (std::find(roots.begin(), roots.end(), &found->transform()) == roots.end())
                roots.push_back(&found->transform());
    return roots;
}

bool StaticBanchProxy::IsDymMeshCombiner(const std::vector<kiln::Transform*>& roots,
                                         const kiln::Transform& t) {
    // The walk starts at the transform itself, so a root counts as lying under itself. With no
    // roots the answer is false, and every active object is batched.
    for (const kiln::Transform* at = &t; at; at = at->parent())
        if (std::find(roots.begin(), roots.end(), at) != roots.end()) return true;
    return false;
}

bool StaticBanchProxy::CheckDymMeshCombinerSize(const kiln::Transform& t) {
    const auto* filter = t.Owner()->GetComponent<kiln::MeshFilter>();
    const kiln::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    // Without a mesh there is nothing to combine, so under a root such an object is batched and
    // recorded as big.
    if (!mesh) return false;
    const auto* renderer = t.Owner()->GetComponent<kiln::MeshRenderer>();
    const kiln::Bounds bounds =
        renderer ? renderer->bounds() : kiln::TransformBounds(mesh->bounds(), t.localToWorldMatrix());
    // Extents are half sizes: 9 along x gives 18 across, which still passes. Height is not tested.
    const kiln::Vector3 size = bounds.extents * 2.0f;
    return std::max(size.x, std::abs(size.z)) <= MaxCombinedSize;
}

void StaticBanchProxy::Start() {
    const GlobalState& settings = HbrGlobal::State();
    std::vector<kiln::Sceno*> collected;
    if (!settings.useDymMeshCombiner) {
        for (std::size_t i = 0; i < objs.size(); ++i) {
            collected.clear();
            for (const kiln::Ref<kiln::Sceno>& object : objs[i].obj)
                if (object && object->activeInHierarchy()) collected.push_back(object.Raw());
            Batch(collected, i);
        }
    } else {
        const std::vector<kiln::Transform*> roots = GetDymRoot();
        std::unordered_set<const kiln::Transform*> big;
        for (std::size_t i = 0; i < objs.size(); ++i) {
            collected.clear();
            for (const kiln::Ref<kiln::Sceno>& object : objs[i].obj) {
                if (!object || !object->activeInHierarchy()) continue;
                const kiln::Transform& at = object->transform();
                if (!IsDymMeshCombiner(roots, at)) {
                    collected.push_back(object.Raw());
                } else if (!CheckDymMeshCombinerSize(at)) {
                    collected.push_back(object.Raw());
                    big.insert(&at);
                }
            }
            Batch(collected, i);
        }
        if (!roots.empty()) {
            // The settings are filled in after AddComponent returns, so the combiner can read them
            // only in a callback that runs later.
            auto* combiner = sceno().AddComponent<DymMeshCombiner>();
            combiner->hideOutOfView = settings.DymHideOutOfView;
            combiner->bAutoBindToCharactorControl = true;
            for (kiln::Transform* root : roots) combiner->rootList.emplace_back(root);
            combiner->bigObj = std::move(big);
        }
    }
    SetEnabled(false);
    objs.clear();
}

}  // namespace hbr

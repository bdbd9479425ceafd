#pragma once
// The batching of a map scene's scenery, placed in the scene with its groups filled in. As it starts it
// hands each group to the engine's static batching; with dynamic combining switched on by the scripts
// (HbrGlobal::useDymMeshCombiner), the small objects under the roots named in HbrGlobal::DymRootName
// are left to a DymMeshCombiner instead, which it adds to its own object. Then it switches itself off.

#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace hbr {

/// One batching group.
struct OneBanch {
    static void Describe(kiln::TypeBuilder<OneBanch>& type);
    std::vector<kiln::Ref<kiln::Sceno>> obj;
};

class StaticBanchProxy : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<StaticBanchProxy>& type);

    /// The objects named in HbrGlobal::DymRootName that exist, each once, in the order named; missing
    /// names are skipped.
    static std::vector<kiln::Transform*> GetDymRoot();
    /// Whether `t` or one of its ancestors is a root.
    static bool IsDymMeshCombiner(const std::vector<kiln::Transform*>& roots, const kiln::Transform& t);
    /// Whether `t` has a mesh whose world bounds are at most 18 units across in x and in z.
    static bool CheckDymMeshCombinerSize(const kiln::Transform& t);

    std::vector<OneBanch> objs;

private:
    void Start() override;
};

}  // namespace hbr

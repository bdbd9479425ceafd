#pragma once
// The dynamic mesh combiner. Map scenes hold many small still meshes; the combiner cuts the scenery
// under chosen roots into square blocks of the ground plane and, in the 3 by 3 blocks around the follow
// camera's pivot, draws each block's meshes of one material and one light map as a few combined meshes
// instead, building at most one combined mesh a frame. Blocks that leave the neighbourhood are
// released: their combined meshes go and, unless the scenery outside is hidden, their own meshes show
// again.
//
// Light maps survive combining: each source's light map scale and offset is baked into the combined
// second texture coordinates, and the combined renderer keeps the light map index with a scale and
// offset of (1, 1, 0, 0).
//
// Choices where nothing else is fixed: when all 10 pending places are taken, a block that comes into
// view is left for a later frame, which registers it afresh; a mesh that alone has more vertices than a
// combined mesh may hold is left in place and shown.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "input/block_grid.h"
#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"

namespace hbr {

enum class MeshAreaState : std::int32_t { LOADING = 0, LOADED = 1, RELEASE = 2 };

/// One source mesh of the scenery.
struct MeshComponent {
    kiln::Ref<kiln::MeshFilter> _filder;
    kiln::Ref<kiln::MeshRenderer> _render;
};

/// The source meshes of one block that share one material and one light map, in the order the
/// separation met them; always two or more.
struct MeshComponentList {
    kiln::Ref<kiln::Material> _material;
    std::int32_t _lightmapIndex = -1;
    std::vector<MeshComponent> _meshs;
};

/// A holder object for one combined mesh, with its mesh filter and renderer.
struct DymAreaObj {
    kiln::Ref<kiln::Sceno> obj;
    kiln::Ref<kiln::MeshFilter> _filter;
    kiln::Ref<kiln::MeshRenderer> _render;
};

/// Spare holders, kept inactive at the scene's top level.
class DymAreaPool {
public:
    /// A spare holder, or a new one; active.
    DymAreaObj GetDymAreaObj();
    /// Deactivates the holder, takes it out of its parent and keeps it.
    void ReleaseArea(const DymAreaObj& holder);

    std::vector<DymAreaObj> tempArea = std::vector<DymAreaObj>(20);  ///< Grows by 20 when full.
    std::int32_t tempAreaCount = 0;
    std::int32_t tempAreaArrayCount = 20;
};

/// Spare meshes for copying sources before they are combined.
class DymMeshPool {
public:
    kiln::Ref<kiln::Mesh> GetDymObj();
    /// Clears the mesh and keeps it.
    void Release(kiln::Ref<kiln::Mesh> mesh);
    /// Destroys every spare mesh.
    void Clear();

    std::vector<kiln::Ref<kiln::Mesh>> tempArea = std::vector<kiln::Ref<kiln::Mesh>>(20);  ///< Grows by 20.
    std::int32_t tempCount = 0;
    std::int32_t tempArrayCount = 20;
};

/// One built combined mesh and the source renderers it stands for (switched off while it exists).
struct CombinedMesh {
    DymAreaObj obj;
    kiln::Ref<kiln::Mesh> mesh;
    std::vector<kiln::Ref<kiln::MeshRenderer>> renders;

    /// Gives the holder back to the pool and, with `showOutOfArea`, switches the sources on again.
    void Release(bool showOutOfArea, DymAreaPool& pool);
};

/// One block's combined state.
struct CombinedMeshArea {
    MeshAreaState mState = MeshAreaState::LOADING;
    kiln::Ref<kiln::Sceno> areaRoot;  ///< Parents the block's holders.
    std::vector<CombinedMesh> meshs;

    /// With `showOutOfArea`, releases each combined mesh (holders pooled, sources shown); then destroys
    /// the combined meshes and the area's root with what is still under it. Failures are logged.
    void Release(bool showOutOfArea, DymAreaPool& pool);
    /// Destroys the combined meshes and forgets them.
    void ClearMesh();
};

class DymMeshCombiner : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DymMeshCombiner>& type);

    enum class RunningType : std::int32_t {
        NORMAL = 0,
        AUTO_JUMP_FRAME = 1,  ///< After a frame longer than JumpFrameLimit, wait one before an area.
        SMALL_MAX_SIZE = 2,   ///< Combined meshes of at most two thirds of the vertex limit.
        SMALL_MAX_SIZE_AND_AUTO_JUMP_FRAME = 4,
    };

    /// The keys of the blocks in view in one frame: at most the 3 by 3 around the pivot.
    struct MeshKeyArray {
        std::int32_t keys[9] = {};
        std::int32_t Count = 0;
    };
    /// One pending block: its area, its lists and its key.
    struct DymCombinList {
        std::shared_ptr<CombinedMeshArea> _mesh_area;
        const std::vector<MeshComponentList>* _conbinedMeshComponent = nullptr;
        std::int32_t key = 0;
    };

    static constexpr int MAX_LOADING_COUNT = 10;
    static constexpr int VertexLimit = 65535;

    kiln::Ref<kiln::Sceno> _root;  ///< "Dym Root _" and the combiner's object name; parents the blocks.
    kiln::Ref<kiln::Transform> followPlayer;  ///< The point blocks are combined around.
    bool hideOutOfView = false;               ///< Combinable meshes show only through their combined meshes.
    std::int32_t blockSize = 30;              ///< World units.
    /// World x and z of the followed point at the last frame, for all combiners.
    static kiln::Vector2& centerPosition();
    bool bAutoBindToCharactorControl = false;  ///< Follow the follow camera's pivot.
    RunningType mRunningType = RunningType::NORMAL;
    std::int32_t JumpFrameLimit = 45;                   ///< Milliseconds.
    std::vector<kiln::Ref<kiln::Transform>> rootList;   ///< Dropped after separation.
    std::unordered_set<const kiln::Transform*> bigObj;  ///< Static-batched; skipped, emptied after.

    std::map<std::int32_t, std::shared_ptr<CombinedMeshArea>> mMeshs;
    LGrid2d<MeshComponentList> mArea;
    MeshKeyArray mAreaNewList;
    MeshKeyArray mAreaOldList;
    DymCombinList mLoadingList[MAX_LOADING_COUNT];
    std::int32_t mLoadingCount = 0;
    std::int32_t mLoadingInserPosition = 0;
    std::int32_t mLoadingCurPosition = 0;
    DymAreaPool mTempAreaPool;
    DymMeshPool mTempMeshPool;

private:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void InitDymLoadingList();
    void SeparationMesh();
    /// The oldest pending entry, taken off the ring; null when none is pending.
    DymCombinList* GetNextLoadingArea();
    /// Appends an entry to the ring; false, leaving it unchanged, when the ring is full.
    bool InsertLoadingArea(std::shared_ptr<CombinedMeshArea> area,
                           const std::vector<MeshComponentList>& lists, std::int32_t key);
    void SwitchAndClearNewList();
    void AddToNewList(std::int32_t key);
    void RemoveAreaOutOfView();
    /// Builds one combined mesh a frame, area after area.
    kiln::Routine ConbineMeshDynYieldletEx(DymAreaPool* pool);
    /// Builds one combined mesh of `batch` under the area's root.
    void BuildCombinedMesh(CombinedMeshArea& area, const MeshComponentList& list,
                           const std::vector<const MeshComponent*>& batch, int holderNumber,
                           DymAreaPool& pool);
};

}  // namespace hbr

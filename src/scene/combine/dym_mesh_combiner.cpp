/*
 * Joins scenery meshes near a moving centre into fewer combined meshes, one grid block at a time.
 * Start sorts the sources by block, material and light map, then starts the building routine.
 * Update queues the blocks around the followed object in a ring and gives up areas that fell out
 * of view; the routine takes areas from the ring and builds them, pausing after each combined
 * mesh. Both work on mMeshs and on each area's state, which goes from LOADING to LOADED, or to
 * RELEASE when the block leaves view before it is finished.
 */
#include "scene/combine/dym_mesh_combiner.h"

#include <exception>
#include <utility>

#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "scene/camera/camera_follow.h"
#include "services/log.h"

namespace hbr {
namespace {

struct CombinerState {
    kiln::Vector2 centerPosition{0};
};

/// The two-thirds limit of the small modes.
constexpr int SmallVertexLimit = DymMeshCombiner::VertexLimit * 2 / 3;

// Gives null when the filter or the renderer has gone since the sources were sorted, so that the
// routine can pass over that source.
const kiln::Mesh* SourceMesh(const MeshComponent& source) {
    if (!source._filder || !source._render) return nullptr;
    return source._filder->sharedMesh();
}

}  // namespace

// ---- pools ----

DymAreaObj DymAreaPool::GetDymAreaObj() {
    while (tempAreaCount > 0) {
        DymAreaObj holder = std::move(tempArea[static_cast<std::size_t>(--tempAreaCount)]);
        // A holder that went with its scene is no use.
        if (!holder.obj || !holder._filter || !holder._render) continue;
        holder.obj->SetActive(true);
        return holder;
    }
    DymAreaObj made;
    made.obj = new kiln::Sceno("Dym Area Obj");
    made._filter = made.obj->AddComponent<kiln::MeshFilter>();
    made._render = made.obj->AddComponent<kiln::MeshRenderer>();
    made.obj->SetActive(true);
    return made;
}

void DymAreaPool::ReleaseArea(const DymAreaObj& holder) {
    if (!holder.obj) return;
    holder.obj->SetActive(false);
    // The holder leaves the area's root before CombinedMeshArea::Release destroys that root, so it
    // can outlive the area and serve again.
    holder.obj->transform().SetParent(nullptr, false);
    if (tempAreaCount == tempAreaArrayCount) {
        // With 20 places all taken, the array grows to 40 and the holder goes into place 20.
        tempAreaArrayCount += 20;
        tempArea.resize(static_cast<std::size_t>(tempAreaArrayCount));
    }
    tempArea[static_cast<std::size_t>(tempAreaCount++)] = holder;
}

kiln::Ref<kiln::Mesh> DymMeshPool::GetDymObj() {
    while (tempCount > 0) {
        kiln::Ref<kiln::Mesh> mesh = std::move(tempArea[static_cast<std::size_t>(--tempCount)]);
        if (mesh) return mesh;
    }
    kiln::Ref<kiln::Mesh> made = kiln::New<kiln::Mesh>();
    made->SetName("Dym Temp Mesh");
    return made;
}

void DymMeshPool::Release(kiln::Ref<kiln::Mesh> mesh) {
    if (!mesh) return;
    // Emptied before it is stored, so the next taker gets a mesh without old geometry.
    mesh->Clear();
    if (tempCount == tempArrayCount) {
        tempArrayCount += 20;
        tempArea.resize(static_cast<std::size_t>(tempArrayCount));
    }
    tempArea[static_cast<std::size_t>(tempCount++)] = std::move(mesh);
}

void DymMeshPool::Clear() {
    for (int i = 0; i < tempCount; ++i) {
        kiln::Ref<kiln::Mesh>& mesh = tempArea[static_cast<std::size_t>(i)];
        if (mesh) kiln::DestroyImmediate(mesh);
        mesh = nullptr;
    }
    tempCount = 0;
}

// ---- releases ----

void CombinedMesh::Release(bool showOutOfArea, DymAreaPool& pool) {
    pool.ReleaseArea(obj);
    if (!showOutOfArea) return;
    for (const kiln::Ref<kiln::MeshRenderer>& renderer : renders)
        if (renderer) renderer->SetEnabled(true);  // A source that went stays gone.
}

void CombinedMeshArea::Release(bool showOutOfArea, DymAreaPool& pool) {
    try {
        // With false, the sources stay hidden and the holders are not pooled: they remain under
        // areaRoot, which is destroyed below.
        if (showOutOfArea)
            for (CombinedMesh& combined : meshs) combined.Release(true, pool);
        ClearMesh();
        if (areaRoot) kiln::Destroy(areaRoot.Raw(), 0);
    } catch (const std::exception& error) {
        // A standard exception is logged and stops here, so the Update or the routine that gave up
        // the area carries on.
        Log::KilnError(error.what());
    }
}

void CombinedMeshArea::ClearMesh() {
    for (CombinedMesh& combined : meshs)
        if (combined.mesh) kiln::Destroy(combined.mesh.Raw(), 0);
    meshs.clear();
}

// ---- the combiner ----

void DymMeshCombiner::Describe(kiln::TypeBuilder<DymMeshCombiner>& type) {
    type.Field<&DymMeshCombiner::followPlayer>("followPlayer")
        .Field<&DymMeshCombiner::hideOutOfView>("hideOutOfView")
        .Field<&DymMeshCombiner::blockSize>("blockSize")
        .Field<&DymMeshCombiner::bAutoBindToCharactorControl>("bAutoBindToCharactorControl")
        .Field<&DymMeshCombiner::mRunningType>("mRunningType")
        .Field<&DymMeshCombiner::JumpFrameLimit>("JumpFrameLimit")
        .Field<&DymMeshCombiner::rootList>("rootList");
}

// Combiners share this one value; when several run, the last Update to write it wins.
kiln::Vector2& DymMeshCombiner::centerPosition() {
    return kiln::ProcessState<CombinerState>::Get().centerPosition;
}

void DymMeshCombiner::Start() {
    InitDymLoadingList();
    mArea = LGrid2d<MeshComponentList>();
    mArea.blockSize = blockSize;
    _root = new kiln::Sceno("Dym Root _" + sceno().Name());
    // Sorting has to be finished before the routine and Update work, since both read the lists
    // inside mArea.
    SeparationMesh();
    StartRoutine(ConbineMeshDynYieldletEx(&mTempAreaPool));
}

void DymMeshCombiner::InitDymLoadingList() {
    for (DymCombinList& entry : mLoadingList) entry = DymCombinList{};
    mLoadingCount = mLoadingInserPosition = mLoadingCurPosition = 0;
}

// Works in two passes: it walks the active objects and sorts drawn meshes by block, then splits
// each block into groups of one material and one light map. Without any rootList entries it walks
// the combiner's own subtree. Transforms in bigObj are left out, though their children are still
// visited.
void DymMeshCombiner::SeparationMesh() {
    LGrid2d<MeshComponent> found;
    found.blockSize = blockSize;
    std::vector<kiln::Transform*> stack;
    for (const kiln::Ref<kiln::Transform>& root : rootList)
        if (root) stack.push_back(root.Raw());
    if (rootList.empty()) stack.push_back(&transform());
    rootList.clear();

    while (!stack.empty()) {
        kiln::Transform* at = stack.back();
        stack.pop_back();
        kiln::Sceno& object = *at->Owner();
        // Skips the whole subtree, as the children have not been pushed yet.
        if (!object.activeInHierarchy()) continue;
        if (auto* filter = object.GetComponent<kiln::MeshFilter>()) {
            MeshComponent source{filter, object.GetComponent<kiln::MeshRenderer>()};
            // Only a drawn mesh can be combined.
            if (source._render && filter->sharedMesh() && !bigObj.contains(at)) {
                if (hideOutOfView) source._render->SetEnabled(false);
                // The object's origin picks the block, so a mesh that reaches over an edge still
                // belongs to a single block.
                const kiln::Vector3 position = at->position();
                found.Add(source, position.x, position.z);
            }
        }
        for (kiln::Transform* child : at->Children()) stack.push_back(child);
    }

    for (auto& [key, sources] : found.cells) {
        // By material, then by light map, both in the order met.
        std::vector<MeshComponentList> groups;
        for (const MeshComponent& source : sources) {
            kiln::Material* material = source._render->sharedMaterial();
            const std::int32_t lightmap = source._render->lightmapIndex;
            MeshComponentList* group = nullptr;
            for (MeshComponentList& known : groups)
                if (known._material.Raw() == material && known._lightmapIndex == lightmap) group = &known;
            if (!group) {
                // Groups of one material stay together, in the order their first members were met.
                auto place = groups.end();
                // If the groups are A with light map 0 and then B, a new group of A with light map
                // 1 goes between them, not at the end.
                for (auto it = groups.begin(); it != groups.end(); ++it)
                    if (it->_material.Raw() == material) place = it + 1;
                group = &*groups.insert(place, MeshComponentList{material, lightmap, {}});
            }
            group->_meshs.push_back(source);
        }
        for (MeshComponentList& group : groups) {
            // A lone mesh gains nothing from combining. It never enters mArea, so if the walk hid
            // it, no later step would show it again.
            if (group._meshs.size() >= 2) {
                mArea.AddByKey(std::move(group), key);
            } else if (hideOutOfView) {
                group._meshs.front()._render->SetEnabled(true);
            }
        }
    }
    bigObj.clear();
}

void DymMeshCombiner::Update() {
    if (bAutoBindToCharactorControl) {
        CameraFollow* follow = CameraFollow::Instance;
        if (!follow) return;
        followPlayer = follow->cameraPivot;
    }
    if (!followPlayer) return;
    const kiln::Vector3 position = followPlayer->position();
    centerPosition() = {position.x, position.z};
    int bx = 0, bz = 0;
    mArea.GetBlock(position.x, position.z, bx, bz);
    SwitchAndClearNewList();
    // Block (4, 7) brings in blocks 3 to 5 by 6 to 8, nine in all, which is as many keys as
    // AddToNewList takes.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            const std::int32_t key = LGrid2d<MeshComponentList>::GetKeyByBlock(bx + dx, bz + dz);
            const auto lists = mArea.cells.find(key);
            if (lists == mArea.cells.end()) continue;
            AddToNewList(key);
            // This also holds for an area marked RELEASE: if its block comes back into view, it
            // waits until the routine has removed the old area, and a later frame queues a new
            // one.
            if (mMeshs.contains(key)) continue;
            auto area = std::make_shared<CombinedMeshArea>();
            // A full ring leaves the block for a later frame.
            if (InsertLoadingArea(area, lists->second, key)) mMeshs.emplace(key, std::move(area));
        }
    RemoveAreaOutOfView();
}

void DymMeshCombiner::SwitchAndClearNewList() {
    std::swap(mAreaNewList, mAreaOldList);
    mAreaNewList.Count = 0;
}

void DymMeshCombiner::AddToNewList(std::int32_t key) {
    if (mAreaNewList.Count < 9) mAreaNewList.keys[mAreaNewList.Count++] = key;
}

// Going from block (4, 7) to (5, 7) drops (3, 6), (3, 7) and (3, 8); the other six old keys are in
// both lists. A dropped key may have no area, for instance when the ring was full, and is then
// passed over.
void DymMeshCombiner::RemoveAreaOutOfView() {
    for (int i = 0; i < mAreaOldList.Count; ++i) {
        const std::int32_t key = mAreaOldList.keys[i];
        bool inView = false;
        for (int j = 0; j < mAreaNewList.Count; ++j) inView = inView || mAreaNewList.keys[j] == key;
        if (inView) continue;
        const auto found = mMeshs.find(key);
        if (found == mMeshs.end()) continue;
        CombinedMeshArea& area = *found->second;
        if (area.mState == MeshAreaState::LOADED) {
            // Taking the pointer out first keeps the area alive after its map entry is erased.
            std::shared_ptr<CombinedMeshArea> gone = std::move(found->second);
            mMeshs.erase(found);
            gone->Release(!hideOutOfView, mTempAreaPool);
        } else if (area.mState == MeshAreaState::LOADING) {
            // An area still queued or half built is in the routine's hands; it sees the mark at
            // its next check and does the release itself.
            area.mState = MeshAreaState::RELEASE;
        }
    }
}

bool DymMeshCombiner::InsertLoadingArea(std::shared_ptr<CombinedMeshArea> area,
                                        const std::vector<MeshComponentList>& lists, std::int32_t key) {
    // The count tells a full ring from an empty one, as the two positions are equal in both cases.
    if (mLoadingCount == MAX_LOADING_COUNT) return false;
    DymCombinList& entry = mLoadingList[mLoadingInserPosition];
    entry._mesh_area = std::move(area);
    // This is a bare pointer into mArea, so mArea must not change while an entry is queued or
    // being built.
    entry._conbinedMeshComponent = &lists;
    entry.key = key;
    mLoadingInserPosition = (mLoadingInserPosition + 1) % MAX_LOADING_COUNT;
    ++mLoadingCount;
    return true;
}

// Counts the place as free at once, though the pointer still refers to it. The caller must take
// what it needs before its next pause, because Update may refill the place then.
DymMeshCombiner::DymCombinList* DymMeshCombiner::GetNextLoadingArea() {
    if (mLoadingCount == 0) return nullptr;
    DymCombinList* entry = &mLoadingList[mLoadingCurPosition];
    mLoadingCurPosition = (mLoadingCurPosition + 1) % MAX_LOADING_COUNT;
    --mLoadingCount;
    return entry;
}

kiln::Routine DymMeshCombiner::ConbineMeshDynYieldletEx(DymAreaPool* pool) {
    std::vector<const MeshComponent*> batch;
    for (;;) {
        DymCombinList* next = GetNextLoadingArea();
        if (!next) {
            // Without this pause the loop would spin forever on an empty ring.
            co_yield nullptr;
            continue;
        }
        // The ring's place may be refilled while this area is built.
        const std::shared_ptr<CombinedMeshArea> area = std::move(next->_mesh_area);
        const std::vector<MeshComponentList>& lists = *next->_conbinedMeshComponent;
        const std::int32_t key = next->key;
        next->_conbinedMeshComponent = nullptr;

        auto* areaRoot = new kiln::Sceno("Area " + LGrid2d<MeshComponentList>::GetDebugKeyInfor(key));
        if (_root) areaRoot->transform().SetParent(&_root->transform(), false);
        area->areaRoot = areaRoot;

        const auto lastDelta = static_cast<std::int64_t>(kiln::Time::deltaTime() * 1000);
        const bool jumps = mRunningType == RunningType::AUTO_JUMP_FRAME ||
                           mRunningType == RunningType::SMALL_MAX_SIZE_AND_AUTO_JUMP_FRAME;
        // The frame time is cut to whole milliseconds: 0.0405 seconds gives 40, which does not
        // pass a JumpFrameLimit of 40, while 41 does and costs one extra pause before building.
        if (lastDelta > JumpFrameLimit && jumps) co_yield nullptr;
        const bool small = mRunningType == RunningType::SMALL_MAX_SIZE ||
                           mRunningType == RunningType::SMALL_MAX_SIZE_AND_AUTO_JUMP_FRAME;
        const int limit = small ? SmallVertexLimit : VertexLimit;

        int holderNumber = 0;
        for (const MeshComponentList& list : lists) {
            std::size_t at = 0;
            while (at < list._meshs.size() && area->mState != MeshAreaState::RELEASE) {
                batch.clear();
                int vertices = 0;
                // Fills a batch in list order. If the limit were 100, vertex counts of 40, 50, 30,
                // 120 and 20 would give the batches 40+50, then 30, then 20. The 120 first closes
                // the batch holding 30, then is met again with an empty batch, shown by itself and
                // skipped.
                for (; at < list._meshs.size(); ++at) {
                    const MeshComponent& source = list._meshs[at];
                    const kiln::Mesh* mesh = SourceMesh(source);
                    if (!mesh) continue;  // Gone with its object.
                    const int count = mesh->vertexCount();
                    if (count > limit) {
                        if (!batch.empty()) break;
                        // Too big to share a combined mesh: it stays where it is, shown.
                        source._render->SetEnabled(true);
                        continue;
                    }
                    if (vertices + count > limit) break;
                    vertices += count;
                    batch.push_back(&source);
                }
                // An empty batch means that the remaining sources were all gone or too big; the
                // index is then at the end and the loop stops.
                if (batch.empty()) continue;
                BuildCombinedMesh(*area, list, batch, holderNumber++, *pool);
                // The pause spreads the work and lets Update mark the area RELEASE, which is why
                // the state is checked again before the next batch.
                co_yield nullptr;
            }
            if (area->mState == MeshAreaState::RELEASE) break;
        }

        if (area->mState == MeshAreaState::RELEASE) {
            // The entry is erased only if it still holds this very area, so another area under the
            // same key would be kept.
            if (const auto found = mMeshs.find(key); found != mMeshs.end() && found->second == area)
                mMeshs.erase(found);
            area->Release(!hideOutOfView, *pool);
        } else {
            area->mState = MeshAreaState::LOADED;
        }
    }
}

void DymMeshCombiner::BuildCombinedMesh(CombinedMeshArea& area, const MeshComponentList& list,
                                        const std::vector<const MeshComponent*>& batch, int holderNumber,
                                        DymAreaPool& pool) {
    CombinedMesh combined;
    combined.obj = pool.GetDymAreaObj();
    kiln::Transform& holder = combined.obj.obj->transform();
    holder.SetParent(&area.areaRoot->transform(), false);
    // A pooled holder may still carry an earlier placement. The combined vertices already include
    // each source's world matrix, so the holder must add no move, turn or scale of its own.
    holder.SetLocalPosition(kiln::Vector3(0));
    holder.SetLocalRotation(glm::identity<kiln::Quaternion>());
    holder.SetLocalScale(kiln::Vector3(1));
    combined.obj.obj->SetName("My mesh " + std::to_string(holderNumber));
    kiln::MeshRenderer& renderer = *combined.obj._render;
    renderer.SetSharedMaterial(list._material.Raw());
    renderer.lightmapIndex = batch.front()->_render->lightmapIndex;
    // Each source's light-map scale and offset is worked into its coordinates below, so the
    // renderer must not apply another.
    renderer.lightmapScaleOffset = kiln::Vector4(1, 1, 0, 0);

    std::vector<kiln::CombineInstance> instances;
    std::vector<kiln::Ref<kiln::Mesh>> temporaries;
    instances.reserve(batch.size());
    temporaries.reserve(batch.size());
    // No pause lies between the SourceMesh check in the routine and this loop, so the sources are
    // still there. Hiding them and filling the holder also happen in one step, without a frame
    // that shows neither.
    for (const MeshComponent* source : batch) {
        kiln::MeshRenderer& from = *source->_render;
        combined.renders.emplace_back(&from);
        from.SetEnabled(false);
        const kiln::Mesh& shared = *source->_filder->sharedMesh();
        // The source's mesh may be shared by other objects with other light-map placements, so the
        // changed coordinates go into a temporary copy.
        kiln::Ref<kiln::Mesh> copy = mTempMeshPool.GetDymObj();
        copy->SetVertices(shared.vertices());
        // Normals and colours come along too, so that lit or tinted scenery looks as it did.
        copy->SetNormals(shared.normals());
        copy->SetColors(shared.colors());
        copy->SetUV(shared.uv());
        const kiln::Vector4 st = from.lightmapScaleOffset;
        std::vector<kiln::Vector2> lightmapUV = shared.uv2();
        // With a scale of (0.5, 0.5) and an offset of (0.25, 0), the coordinate (0.5, 1) becomes
        // (0.5, 0.5).
        for (kiln::Vector2& uv : lightmapUV) uv = {uv.x * st.x + st.z, uv.y * st.y + st.w};
        copy->SetUV2(std::move(lightmapUV));
        copy->SetTriangles(shared.triangles());
        instances.push_back(
            {copy.Raw(), 0, from.transform().localToWorldMatrix(), kiln::Vector4(1, 1, 0, 0)});
        temporaries.push_back(std::move(copy));
    }
    combined.mesh = kiln::New<kiln::Mesh>();
    combined.mesh->SetName("Dym Combined " + area.areaRoot->Name());
    combined.mesh->CombineMeshes(instances, true, true, false);
    combined.obj._filter->SetSharedMesh(combined.mesh.Raw());
    // The copies go back only after CombineMeshes has read them, because Release empties them.
    for (kiln::Ref<kiln::Mesh>& copy : temporaries) mTempMeshPool.Release(std::move(copy));
    area.meshs.push_back(std::move(combined));
}

void DymMeshCombiner::OnDestroy() {
    // The routine stops first, so that it cannot go on building into areas that are torn down
    // below.
    StopAllRoutines();
    for (int i = 0; i < mAreaNewList.Count; ++i) {
        const auto found = mMeshs.find(mAreaNewList.keys[i]);
        if (found == mMeshs.end()) continue;
        if (found->second->mState == MeshAreaState::LOADED) {
            std::shared_ptr<CombinedMeshArea> gone = std::move(found->second);
            mMeshs.erase(found);
            // False leaves the sources hidden, as they are not to be shown again when the combiner
            // itself goes.
            gone->Release(false, mTempAreaPool);
        } else if (found->second->mState == MeshAreaState::LOADING) {
            found->second->mState = MeshAreaState::RELEASE;
            found->second->ClearMesh();
        }
    }
    mTempMeshPool.Clear();
}

}  // namespace hbr

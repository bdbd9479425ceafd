/*
 * Moves and turns are kept as timed records: a setter stores a target and the seconds left and
 * lists the record, and Update steps the listed ones until both times run down. The handle map
 * holds a record while it is registered, and the free list holds it once deleted. `dirty` and
 * `listIndex` tie a record to its slot in the move list, so List, Unlist and Sweep change them
 * together with the list.
 */
#include "scene/misc/obj_move_mgr.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/process_state.h"
#include "services/log.h"

namespace hbr {
namespace {

struct MoverInstance {
    std::unique_ptr<ObjMoveMgr> mover;
};

/// Nearer than this (in seconds left) a move or turn counts as done.
constexpr float doneTime = 0.01f;
/// A move whose time left drops below this lands on its target exactly.
constexpr float landTime = 0.02f;
/// Finished records leave the move list this often (seconds of accumulated steps).
constexpr float sweepInterval = 2;

}  // namespace

ObjMoveMgr* ObjMoveMgr::Inst() {
    MoverInstance* instance = kiln::ProcessState<MoverInstance>::Peek();
    return instance ? instance->mover.get() : nullptr;
}

void ObjMoveMgr::Init() {
    // The assignment destroys the previous mover and its records, so pointers got from Inst die
    // with it. Handles start at 1 again, so an old handle may name another object.
    kiln::ProcessState<MoverInstance>::Get().mover = std::make_unique<ObjMoveMgr>();
}

const ObjMoveMgr::MoveObj* ObjMoveMgr::Find(std::int32_t handle) const {
    auto found = mData.find(handle);
    return found == mData.end() ? nullptr : found->second;
}

ObjMoveMgr::MoveObj* ObjMoveMgr::Lookup(std::int32_t handle) {
    auto found = mData.find(handle);
    return found == mData.end() ? nullptr : found->second;
}

std::int32_t ObjMoveMgr::AddObj(kiln::Transform& t) {
    MoveObj* record;
    if (mFreeList.empty()) {
        records.push_back(std::make_unique<MoveObj>());
        record = records.back().get();
    } else {
        record = mFreeList.back();
        mFreeList.pop_back();
    }
    record->t = kiln::Ref<kiln::Transform>(&t);
    // A reused record still has `remove` set by DelObj until the next SetMove or SetForward. The
    // zero times keep its old targets out of use.
    record->dirty = false;
    record->posTime = 0;
    record->fTime = 0;
    const std::int32_t handle = Id++;
    mData[handle] = record;
    return handle;
}

void ObjMoveMgr::DelObj(std::int32_t handle) {
    auto found = mData.find(handle);
    if (found == mData.end()) {
        Log::KilnLine("DelObj Failed ");
        return;
    }
    MoveObj* record = found->second;
    mData.erase(found);
    record->remove = true;
    record->posTime = 0;
    record->fTime = 0;
    record->shadow = nullptr;
    record->t = nullptr;  // A pooled record holds no object.
    // The slot must be emptied before pooling: AddObj may give this record to a new object, which
    // would otherwise also be stepped through the old slot.
    Unlist(*record);
    mFreeList.push_back(record);
}

void ObjMoveMgr::List(MoveObj& record) {
    if (record.dirty) return;
    record.dirty = true;
    record.listIndex = mMoveList.size();
    mMoveList.push_back(&record);
}

void ObjMoveMgr::Unlist(MoveObj& record) {
    if (!record.dirty) return;
    record.dirty = false;
    // The slot stays, empty, so that the list keeps its order without a search; the sweep closes it.
    mMoveList[record.listIndex] = nullptr;
}

void ObjMoveMgr::SetMove(std::int32_t handle, float x, float y, float z, float time) {
    MoveObj* record = Lookup(handle);
    if (!record) return;
    record->tarPos = {x, y, z};
    record->posTime = time;
    record->remove = false;
    // A record still listed, even if finished and waiting for the sweep, keeps its slot, so it is
    // not stepped twice in a frame.
    List(*record);
}

void ObjMoveMgr::SetForward(std::int32_t handle, float x, float y, float z, float time) {
    MoveObj* record = Lookup(handle);
    if (!record) return;
    record->tarForward = {x, y, z};
    record->fTime = time;
    record->remove = false;
    List(*record);
}

void ObjMoveMgr::SetShadow(std::int32_t handle, kiln::Transform* shadow) {
    if (MoveObj* record = Lookup(handle)) record->shadow = kiln::Ref<kiln::Transform>(shadow);
}

void ObjMoveMgr::Stop(std::int32_t handle) {
    MoveObj* record = Lookup(handle);
    if (!record || record->remove) return;
    ProcessMove(*record, 100);
    record->remove = true;
    record->posTime = 0;
    record->fTime = 0;
}

// Closes gaps in place and keeps the order: [A, null, B finished, C] becomes [A, C], and C's
// `listIndex` goes from 3 to 1. B's cleared `dirty` lets List append it again later.
void ObjMoveMgr::Sweep() {
    std::size_t kept = 0;
    for (MoveObj* record : mMoveList) {
        if (!record) continue;
        if (record->remove) {
            record->dirty = false;
            continue;
        }
        record->listIndex = kept;
        mMoveList[kept++] = record;
    }
    mMoveList.resize(kept);
}

void ObjMoveMgr::Update(float dt) {
    // A NaN would stay in RestRemoveTime, and the comparison below would then never be true again.
    if (!std::isfinite(dt)) dt = 0;
    RestRemoveTime += dt;
    if (RestRemoveTime > sweepInterval) {
        Sweep();
        RestRemoveTime = 0;
    }
    for (MoveObj* record : mMoveList)
        if (record && !record->remove) record->remove = ProcessMove(*record, dt);
}

bool ObjMoveMgr::ProcessMove(MoveObj& record, float dt) {
    kiln::Transform* t = record.t.Raw();
    if (!t) return true;  // Destroyed: finished, and the other records go on.
    bool busy = false;
    if (record.fTime > doneTime) {
        const float k = std::min(1.0f, dt / record.fTime);
        record.fTime -= dt;
        const kiln::Vector3 f = glm::mix(t->forward(), record.tarForward, k);
        if (glm::dot(f, f) > 0.01f) t->SetForward(f);  // Nearly opposite: keep the facing this step.
        busy = true;
    }
    if (record.posTime > doneTime) {
        // With 10 units to go, 0.5 s left and steps of 0.1 s, k is 0.2 and covers 2 units; next it
        // is 0.1 / 0.4 = 0.25 of the remaining 8, again 2.
        const float k = std::min(1.0f, dt / record.posTime);
        record.posTime -= dt;
        kiln::Vector3 p = glm::mix(t->position(), record.tarPos, k);
        // From 0.025 s left, a step of 0.016 s covers only 64% and leaves 0.009 s, which the next
        // step takes as done; landing here closes that gap.
        if (record.posTime < landTime) p = record.tarPos;
        t->SetPosition(p);
        if (kiln::Transform* shadow = record.shadow.Raw()) shadow->SetPosition(p + ShadowOffset);
        busy = true;
    }
    // The step that lands still reports work, so the record is marked finished one step later.
    return !busy;
}

}  // namespace hbr

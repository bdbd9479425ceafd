#pragma once
// The object mover: scripts glide many scene objects towards target positions and facings by handle,
// without a component per object, and drive it themselves with Update once a frame.
//
// Each step closes the share dt / time-left of what remains, so an object moves at a steady pace from
// wherever it stands and lands exactly on its target as its time runs out; a turn does the same with the
// forward direction. Records are pooled, the move list is swept of finished records at most every two
// seconds, and a frame's step touches only the move list. An object or shadow destroyed while it is
// registered is skipped: its record counts as finished and the other moves go on. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/math/math.h"

namespace hbr {

class ObjMoveMgr {
public:
    /// One registered object.
    struct MoveObj {
        kiln::Ref<kiln::Transform> t;
        kiln::Vector3 tarPos{0};      ///< World position.
        kiln::Vector3 tarForward{0};  ///< World direction.
        float posTime = 0;            ///< Seconds left for the move.
        float fTime = 0;              ///< Seconds left for the turn.
        bool dirty = false;           ///< In the move list.
        bool remove = false;          ///< Nothing left to do (or stopped, or deleted): leaves the move list.
        kiln::Ref<kiln::Transform> shadow;  ///< Follows the object at ShadowOffset; none for no shadow.
        std::size_t listIndex = 0;          ///< Its place in the move list while dirty.
    };

    /// The instance the scripts use; null before the first Init.
    static ObjMoveMgr* Inst();
    /// Makes a new, empty instance, replacing the last one: every game scene starts with an empty mover.
    static void Init();

    /// Added to a moved object's position to place its shadow.
    static constexpr kiln::Vector3 ShadowOffset{0, 0.1f, 0.1f};

    /// Registers an object; the handle is never reused.
    std::int32_t AddObj(kiln::Transform& t);
    /// Frees the record at once; an unknown handle is logged ("DelObj Failed ") and changes nothing.
    void DelObj(std::int32_t handle);
    /// Heads for (x, y, z) in world space over `time` seconds. A time of 0.01 s or less moves nothing.
    void SetMove(std::int32_t handle, float x, float y, float z, float time);
    /// Turns the forward direction towards (x, y, z) over `time` seconds.
    void SetForward(std::int32_t handle, float x, float y, float z, float time);
    /// Sets the shadow, or with none removes it.
    void SetShadow(std::int32_t handle, kiln::Transform* shadow);
    /// Ends a move and a turn under way at their targets at once.
    void Stop(std::int32_t handle);
    /// The frame's step, `dt` in seconds; a step that is not a number counts as none.
    void Update(float dt);

    std::int32_t Id = 1;  ///< The next handle.
    float RestRemoveTime = 0;

    // For tests and diagnostics.
    std::size_t MoveListSize() const { return mMoveList.size(); }
    std::size_t FreeListSize() const { return mFreeList.size(); }
    const MoveObj* Find(std::int32_t handle) const;

private:
    MoveObj* Lookup(std::int32_t handle);
    void List(MoveObj& record);
    void Unlist(MoveObj& record);
    void Sweep();
    /// One step of a record; true when nothing is left to do.
    static bool ProcessMove(MoveObj& record, float dt);

    std::unordered_map<std::int32_t, MoveObj*> mData;
    /// In order of listing; a record deleted while listed leaves a null here until the next sweep.
    std::vector<MoveObj*> mMoveList;
    std::vector<MoveObj*> mFreeList;
    std::vector<std::unique_ptr<MoveObj>> records;  ///< Owns every record made.
};

}  // namespace hbr

#pragma once
// The UI followers: name plates, health bars and markers kept over objects of the 3D world.
//
// Scripts link a UI rectangle to a world object (or to a fixed world position); once a frame the manager
// projects each target through its camera and moves the rectangle to the matching point of a canvas laid
// out for a 1920 x 1080 reference screen: the point is the screen offset from the screen's centre times
// the mean of 1920 / width and 1080 / height, so elements anchored at the centre of a screen-space canvas
// whose scale factor is the inverse of that mean stand exactly over their targets. Every 0.2 s it
// reports which elements with an area-of-interest id came into view or left it, through the event
// queues. It also pins objects to other objects with an offset, and lets "buffer" fill images trail the
// fill of a health bar.
//
// Off-screen elements are projected again only every 0.3 s, records are recycled through pools of 20,
// and a frame of followers allocates nothing. Nothing destroyed stops the others: the record of an
// element, pinned object or buffer that has gone goes with it; a pin or buffer whose target has gone is
// skipped; an element whose target has gone shows its fixed position. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"
#include "kiln/ui/image.h"
#include "services/kdictionary.h"
#include "services/pool.h"

namespace hbr {

class UIFollowMgr : public kiln::ScriptComponent {
public:
    /// Where an element is shown: over a transform, or at a fixed world position.
    struct FollowData {
        kiln::Ref<kiln::Transform> t;  ///< While it lives, it wins over wPos.
        float h = 0;                   ///< World units added to t's height.
        kiln::Vector3 wPos{0};
        float time = 0;         ///< Seconds left of the glide towards wPos.
        float coolingTime = 0;  ///< Seconds before an off-screen element is projected again.
    };
    /// A transform pinned to another.
    struct AttachData {
        kiln::Ref<kiln::Transform> t;  ///< The one followed.
        kiln::Vector3 ov{0};           ///< Added to its local position.
    };
    /// A buffer image trailing the fill of another.
    struct FillFollow {
        kiln::Ref<kiln::ui::Image> target;  ///< Shows the value.
        kiln::Ref<kiln::ui::Image> buf;     ///< Trails it.
        float speed = 0;                    ///< Fill units a second.
        bool dirty = false;                 ///< A fill was given.
    };

    /// Where an element behind the camera is put.
    static constexpr kiln::Vector3 Hidden{-10000, -10000, -10000};
    /// The screen that the follower canvas is laid out for.
    static constexpr float ReferenceWidth = 1920;
    static constexpr float ReferenceHeight = 1080;
    static constexpr int PoolCapacity = 20;
    static constexpr float CoolingTime = 0.3f;  ///< Seconds between projections of an off-screen element.
    static constexpr float ReportInterval = 0.2f;

    /// The element follows `t` (none: its fixed position), `h` units above it; a glide under way ends.
    void SetFollowLink(kiln::RectTransform& rt, kiln::Transform* t, float h);
    /// The element shows the world position (x, y, z) at once; a linked transform still wins while it
    /// lives.
    void SetPos(kiln::RectTransform& rt, float x, float y, float z);
    /// The same, gliding there over `time` seconds (a time that is not a number jumps).
    void SetPos2(kiln::RectTransform& rt, float x, float y, float z, float time);
    /// Forgets the element; its record goes back to the pool.
    void DeleteUI(kiln::RectTransform& rt);
    /// Gives the element the area-of-interest id `e`, counted as not in view; 0 takes its id away. The
    /// visibility kept for its former id is dropped.
    void AddAOIEvent(kiln::RectTransform& rt, std::int32_t e);
    /// Pins `src` to `tar`: its local position becomes tar's + (x, y, z), now and every frame.
    void SetAttach(kiln::Transform& src, kiln::Transform& tar, float x, float y, float z);
    void DeleteAttach(kiln::Transform& t);
    /// `buf` trails the fill of `target`; it stands still until a fill is given.
    void SetImageBuf(kiln::ui::Image& buf, kiln::ui::Image* target);
    /// Sets the fill of buf's target image and lets buf trail it at `speed` fill units a second.
    void SetImageFill(kiln::ui::Image& buf, float fill, float speed);
    void DeleteBuf(kiln::ui::Image& buf);
    /// True, clearing its dirty flag, when the record trails no more (speed below 0.001).
    static bool needClear(FillFollow& fill);

    /// The canvas point of a world position seen by `camera`: screen pixels from the screen's centre,
    /// times `scale`, with the depth as z. A point behind the camera (or none at all) gives Hidden and
    /// false; otherwise it is visible from the left and bottom edges to 10% beyond the right and top ones.
    bool CalcScrenPos(const kiln::Camera& camera, float scale, kiln::Vector3 pos,
                      kiln::Vector3& outPos) const;
    /// The frame's work: followers, area-of-interest reports, pins and trailing fills. Run by the
    /// component's late update, or by the follow camera after it has moved, which then switches the
    /// component off.
    void DoUpdate();

    // Recomputed on every update: 1.1 x the screen's size.
    float WidthRange = 0;
    float HeightRange = 0;
    float checkAoiTime = 1;  ///< Seconds to the next visibility report.

    // For tests and diagnostics.
    int FollowerCount() const { return linkData.Count(); }
    int AttachCount() const { return attachData.Count(); }
    int BufferCount() const { return ibData.Count(); }
    const FollowData* Follower(const kiln::RectTransform& rt) const;

private:
    void Awake() override;
    void LateUpdate() override;

    void FollowElements(const kiln::Camera& camera, float dt, bool report);
    void ReportVisibility(const kiln::Ref<kiln::RectTransform>& rt, bool visible);
    void PinAttachments();
    void TrailFills(float dt);

    FollowData& LinkRecord(kiln::RectTransform& rt);

    kiln::Ref<kiln::Camera> camera;  ///< On this object, taken on waking.

    KDictionary<kiln::Ref<kiln::RectTransform>, std::unique_ptr<FollowData>> linkData;
    KDictionary<kiln::Ref<kiln::Transform>, std::unique_ptr<AttachData>> attachData;
    KDictionary<kiln::Ref<kiln::ui::Image>, std::unique_ptr<FillFollow>> ibData;
    Pool<std::unique_ptr<FollowData>> fdPool{PoolCapacity};
    Pool<std::unique_ptr<AttachData>> atPool{PoolCapacity};
    Pool<std::unique_ptr<FillFollow>> ffPool{PoolCapacity};
    std::unordered_map<kiln::Ref<kiln::RectTransform>, std::int32_t> aoiEvent;
    std::unordered_map<std::int32_t, bool> isInAoi;  ///< Last reported visibility, by id.
};

}  // namespace hbr

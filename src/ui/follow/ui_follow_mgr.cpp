#include "ui/follow/ui_follow_mgr.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/application.h"
#include "kiln/core/time.h"
#include "services/events/event_center.h"
#include "services/global/main_camera.h"
#include "services/log.h"

namespace hbr {
namespace {

/// Below this speed a buffer no longer trails.
constexpr float stillSpeed = 0.001f;
/// A glide shorter than this jumps.
constexpr float jumpTime = 0.01f;

bool Finite(kiln::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The record of `key`: the one it has, else a spare one from the pool, else a new one.
template <class K, class R>
R& Take(KDictionary<K, std::unique_ptr<R>>& records, Pool<std::unique_ptr<R>>& pool, const K& key) {
    if (std::unique_ptr<R>* held = records.GetByKey(key); held && *held) return **held;
    std::unique_ptr<R> record = pool.Get().value_or(nullptr);
    if (!record) record = std::make_unique<R>();
    R& taken = *record;
    records.Add(key, std::move(record));
    return taken;
}

/// Removes the record of `key`, cleared, into the pool.
template <class K, class R>
void Release(KDictionary<K, std::unique_ptr<R>>& records, Pool<std::unique_ptr<R>>& pool, const K& key) {
    std::optional<std::unique_ptr<R>> record = records.Remove(key);
    if (!record || !*record) return;
    **record = R{};
    pool.Free(std::move(*record));
}

/// The record of a listed key; null, logged, when the key has none.
template <class K, class R>
R* RecordAt(KDictionary<K, std::unique_ptr<R>>& records, const K& key) {
    std::unique_ptr<R>* held = records.GetByKey(key);
    if (held && *held) return held->get();
    Log::KilnError("WTFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    return nullptr;
}

}  // namespace

void UIFollowMgr::Awake() {
    camera = kiln::Ref<kiln::Camera>(GetComponent<kiln::Camera>());
}

void UIFollowMgr::LateUpdate() {
    DoUpdate();
}

UIFollowMgr::FollowData& UIFollowMgr::LinkRecord(kiln::RectTransform& rt) {
    return Take(linkData, fdPool, kiln::Ref<kiln::RectTransform>(&rt));
}

const UIFollowMgr::FollowData* UIFollowMgr::Follower(const kiln::RectTransform& rt) const {
    const std::unique_ptr<FollowData>* held =
        linkData.GetByKey(kiln::Ref<kiln::RectTransform>(const_cast<kiln::RectTransform*>(&rt)));
    return held ? held->get() : nullptr;
}

void UIFollowMgr::SetFollowLink(kiln::RectTransform& rt, kiln::Transform* t, float h) {
    FollowData& record = LinkRecord(rt);
    record.t = kiln::Ref<kiln::Transform>(t);
    record.h = h;
    record.time = 0;
}

void UIFollowMgr::SetPos(kiln::RectTransform& rt, float x, float y, float z) {
    FollowData& record = LinkRecord(rt);
    record.wPos = {x, y, z};
    record.time = 0;
}

void UIFollowMgr::SetPos2(kiln::RectTransform& rt, float x, float y, float z, float time) {
    FollowData& record = LinkRecord(rt);
    record.wPos = {x, y, z};
    // A glide time that is not a number would make every step a NaN.
    record.time = std::isfinite(time) ? time : 0;
}

void UIFollowMgr::DeleteUI(kiln::RectTransform& rt) {
    Release(linkData, fdPool, kiln::Ref<kiln::RectTransform>(&rt));
}

void UIFollowMgr::AddAOIEvent(kiln::RectTransform& rt, std::int32_t e) {
    const kiln::Ref<kiln::RectTransform> key(&rt);
    if (auto had = aoiEvent.find(key); had != aoiEvent.end()) isInAoi.erase(had->second);
    if (e != 0) {
        aoiEvent[key] = e;
        isInAoi[e] = false;
    } else {
        aoiEvent.erase(key);
    }
}

void UIFollowMgr::SetAttach(kiln::Transform& src, kiln::Transform& tar, float x, float y, float z) {
    AttachData& record = Take(attachData, atPool, kiln::Ref<kiln::Transform>(&src));
    record.t = kiln::Ref<kiln::Transform>(&tar);
    record.ov = {x, y, z};
    src.SetLocalPosition(tar.localPosition() + record.ov);
}

void UIFollowMgr::DeleteAttach(kiln::Transform& t) {
    Release(attachData, atPool, kiln::Ref<kiln::Transform>(&t));
}

void UIFollowMgr::SetImageBuf(kiln::ui::Image& buf, kiln::ui::Image* target) {
    FillFollow& record = Take(ibData, ffPool, kiln::Ref<kiln::ui::Image>(&buf));
    record.target = kiln::Ref<kiln::ui::Image>(target);
    record.buf = kiln::Ref<kiln::ui::Image>(&buf);
    record.speed = 0;
    record.dirty = false;
}

void UIFollowMgr::SetImageFill(kiln::ui::Image& buf, float fill, float speed) {
    FillFollow& record = Take(ibData, ffPool, kiln::Ref<kiln::ui::Image>(&buf));
    record.buf = kiln::Ref<kiln::ui::Image>(&buf);
    // A buffer given no target with SetImageBuf has no bar to fill; it trails nothing.
    if (record.target) record.target->SetFillAmount(fill);
    record.speed = speed;
    record.dirty = true;
}

void UIFollowMgr::DeleteBuf(kiln::ui::Image& buf) {
    Release(ibData, ffPool, kiln::Ref<kiln::ui::Image>(&buf));
}

bool UIFollowMgr::needClear(FillFollow& fill) {
    if (!(fill.speed < stillSpeed)) return false;
    fill.dirty = false;
    return true;
}

bool UIFollowMgr::CalcScrenPos(const kiln::Camera& view, float scale, kiln::Vector3 pos,
                               kiln::Vector3& outPos) const {
    const kiln::Vector3 screen = view.WorldToScreenPoint(pos);
    // A point that is no number (a NaN position or height) is nowhere, like one behind the camera.
    if (screen.z < 0 || !Finite(screen)) {
        outPos = Hidden;
        return false;
    }
    // Whole-pixel halves: the canvas centre of an odd-sized screen is half a pixel left of and below
    // its middle.
    const float halfWidth = static_cast<float>(kiln::Screen::width() / 2);
    const float halfHeight = static_cast<float>(kiln::Screen::height() / 2);
    outPos = {(screen.x - halfWidth) * scale, (screen.y - halfHeight) * scale, screen.z};
    return screen.x >= 0 && screen.x <= WidthRange && screen.y >= 0 && screen.y <= HeightRange;
}

void UIFollowMgr::DoUpdate() {
    const kiln::Camera* view = camera ? camera.Raw() : HbrGlobal::GetMainCamera();
    const int width = kiln::Screen::width();
    const int height = kiln::Screen::height();
    WidthRange = 1.1f * static_cast<float>(width);
    HeightRange = 1.1f * static_cast<float>(height);
    const float dt = kiln::Time::deltaTime();
    checkAoiTime -= dt;
    const bool report = checkAoiTime < 0;
    if (report) checkAoiTime = ReportInterval;

    // Without a camera, or a screen to lay the canvas out for, there is nowhere to put the followers.
    if (view && width > 0 && height > 0) FollowElements(*view, dt, report);
    PinAttachments();
    TrailFills(dt);
}

void UIFollowMgr::FollowElements(const kiln::Camera& view, float dt, bool report) {
    const float scale = (ReferenceWidth / static_cast<float>(kiln::Screen::width()) +
                         ReferenceHeight / static_cast<float>(kiln::Screen::height())) *
                        0.5f;
    // Removing a record moves the last one into its place, which is visited next.
    for (int i = 0; i < linkData.Count();) {
        const kiln::Ref<kiln::RectTransform> rt = linkData.GetKey(i);
        if (!rt) {
            Release(linkData, fdPool, rt);
            continue;
        }
        ++i;
        FollowData* record = RecordAt(linkData, rt);
        if (!record) continue;
        record->coolingTime -= dt;
        if (record->coolingTime > 0) continue;

        const bool linked = static_cast<bool>(record->t);
        const kiln::Vector3 target =
            linked ? record->t->position() + kiln::Vector3(0, record->h, 0) : record->wPos;
        kiln::Vector3 point;
        const bool visible = CalcScrenPos(view, scale, target, point);
        if (!visible) record->coolingTime = CoolingTime;

        if (record->time < jumpTime || linked) {
            rt->SetAnchoredPosition3D(point);
        } else {
            const float k = std::min(dt / record->time, 1.0f);
            record->time -= dt;
            rt->SetAnchoredPosition3D(glm::mix(rt->anchoredPosition3D(), point, k));
        }
        if (report) ReportVisibility(rt, visible);
    }
}

void UIFollowMgr::ReportVisibility(const kiln::Ref<kiln::RectTransform>& rt, bool visible) {
    auto id = aoiEvent.find(rt);
    if (id == aoiEvent.end()) return;
    // An id whose visibility was dropped (another element gave it up) counts as out of view.
    bool& recorded = isInAoi[id->second];
    if (recorded == visible) return;
    recorded = visible;
    EventCenterState& queues = EventCenter::State();
    (visible ? queues.EnterViewEvent : queues.LeaveViewEvent).push_back(id->second);
}

void UIFollowMgr::PinAttachments() {
    for (int i = 0; i < attachData.Count();) {
        const kiln::Ref<kiln::Transform> src = attachData.GetKey(i);
        if (!src) {
            Release(attachData, atPool, src);
            continue;
        }
        ++i;
        const AttachData* record = RecordAt(attachData, src);
        if (record && record->t) src->SetLocalPosition(record->t->localPosition() + record->ov);
    }
}

void UIFollowMgr::TrailFills(float dt) {
    for (int i = 0; i < ibData.Count();) {
        const kiln::Ref<kiln::ui::Image> buf = ibData.GetKey(i);
        if (!buf) {
            Release(ibData, ffPool, buf);
            continue;
        }
        ++i;
        const FillFollow* record = RecordAt(ibData, buf);
        if (!record || !(record->speed > stillSpeed) || !record->target) continue;
        // The speed stays once the buffer has caught up, so it then follows the bar both ways.
        buf->SetFillAmount(std::max(record->target->fillAmount(), buf->fillAmount() - dt * record->speed));
    }
}

}  // namespace hbr

/*
 * Turns drags on the skill controls into stick positions, aim directions and indicator shapes.
 * Init records the stick's rest layout, AttachSceno puts the base over a button and starts work,
 * and OnDrag then moves the stick, limits its reach and sends position and aim to the event
 * centre. Reset returns the stick to rest, and Release stops drags from being handled. UiMsgHelp
 * forwards drags from another object to a stick. SkillDir3 stretches a three-part range indicator,
 * and RotateWeapon reduces drags to horizontal steps.
 */
#include "input/skill/skill_joystick.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "input/screen_space.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/physics/physics.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "services/events/event_center.h"
#include "services/global/main_camera.h"

namespace hbr {
namespace {

constexpr kiln::Vector3 up{0, 1, 0};

/// A whole number towards minus infinity (or towards zero), saturated to the int range; not a number
/// gives 0.
std::int32_t WholeOf(float value, bool towardsZero = false) {
    if (std::isnan(value)) return 0;
    // Worked out in double, which holds both int limits exactly, so the cast is reached only with
    // a value that fits. -0.5 gives -1 by floor and 0 towards zero.
    const double whole = towardsZero ? std::trunc(double(value)) : std::floor(double(value));
    if (whole <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (whole >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
}

kiln::RectTransform* RectOf(const kiln::Transform* transform) {
    return transform ? transform->Owner()->rectTransform() : nullptr;
}

}  // namespace

// ---- SkillJoystick ----

void SkillJoystick::Awake() {
    Init();
}

void SkillJoystick::Init() {
    // The rest layout is read once; reading it again after a drag would take the dragged place for
    // the rest place.
    if (_init) return;
    mRt = sceno().rectTransform();
    if (!mRt) throw kiln::NullReference("a SkillJoystick needs a rect transform");
    mPivot = mRt->pivot();
    mSize = mRt->sizeDelta();
    bornPos = mRt->anchoredPosition3D();
    mParent = RectOf(transform().parent());
    kiln::Sceno* root = transform().root().Owner();
    cachedRootCanvas = root->GetComponent<kiln::ui::Canvas>();
    canvasScaler = root->GetComponent<kiln::ui::CanvasScaler>();
    mInst = sceno().GetInstanceID();
    // Set last, so an Init that throws can be tried again.
    _init = true;
}

kiln::Camera* SkillJoystick::CanvasCamera() const {
    return screen_space::CameraOf(cachedRootCanvas.Raw());
}

// The mean of the four corners is the rectangle's centre wherever its pivot lies; the depth is
// dropped.
kiln::Vector2 SkillJoystick::CalcCenterPos(const kiln::Sceno* sceno) {
    if (!sceno) throw kiln::NullReference("CalcCenterPos needs a scene object");
    const kiln::RectTransform* rect = sceno->rectTransform();
    if (!rect) throw kiln::NullReference(sceno->Name() + " has no rect transform");
    kiln::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const kiln::Vector3 mean = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    return {mean.x, mean.y};
}

bool SkillJoystick::GetTouchPos(kiln::Vector2& position) {
    if (kiln::Input::touchCount() == 0) {
        position = kiln::Vector2(0);
        return false;
    }
    position = kiln::Input::GetTouch(0).position;
    return true;
}

bool SkillJoystick::PlaceUnder(kiln::Vector2 screenPoint) {
    kiln::Vector2 local;
    if (!mParent || !mRt || !screen_space::ToLocalPoint(*mParent, screenPoint, CanvasCamera(), local))
        return false;
    // Setting a local position places the pivot, so this shift brings the rectangle's centre under
    // the point. With the pivot at (0, 0) and a size of 100 by 100 the pivot goes 50 left of and
    // 50 below the point; a central pivot needs no shift.
    const kiln::Vector2 at = local + (mPivot - 0.5f) * mSize;
    mRt->SetLocalPosition({at.x, at.y, mRt->localPosition().z});
    return true;
}

void SkillJoystick::AttachSceno(kiln::Sceno* ground, kiln::Sceno* thumb) {
    inWork = true;
    inDrag = false;
    kiln::Camera* camera = CanvasCamera();
    const kiln::Vector2 centre = CalcCenterPos(ground);
    // OnDrag measures the aim direction from this screen point.
    bornScenePos = screen_space::FromWorld(camera, {centre.x, centre.y, 0});

    // The base goes over the button's centre.
    kiln::Vector2 local;
    if (mParent)
        if (kiln::RectTransform* above = RectOf(mParent->parent());
            above && screen_space::ToLocalPoint(*above, bornScenePos, camera, local)) {
            const kiln::Vector2 at = local + (mParent->pivot() - 0.5f) * mParent->sizeDelta();
            mParent->SetLocalPosition({at.x, at.y, mParent->localPosition().z});
        }

    // Without a touch, as with a mouse, the thumb's centre stands in for the finger.
    if (!GetTouchPos(lastTouchPos)) {
        const kiln::Vector2 thumbCentre = CalcCenterPos(thumb);
        lastTouchPos = screen_space::FromWorld(camera, {thumbCentre.x, thumbCentre.y, 0});
    }
    // Runs after the base has moved, because the stick's place is worked out in the base's own
    // space.
    PlaceUnder(lastTouchPos);
}

void SkillJoystick::OnDrag(kiln::ui::PointerEventData& data) {
    if (!_init || !inWork) return;
    const kiln::Vector2 q = data.position;
    lastTouchPos = q;
    inDrag = true;
    PlaceUnder(q);

    // The stick stays within its reach of the rest position.
    const kiln::Vector2 rest(bornPos);
    kiln::Vector2 at = mRt->anchoredPosition();
    const float distance = glm::length(at - rest);
    // The reach is the diagonal of the stick's size: 30 by 40 allows 50. A stick 100 from rest is
    // then pulled back by a factor of 0.5 along the same line. The aim below still uses the
    // unlimited pointer position.
    const float reach = glm::length(mSize);
    if (distance > reach) {
        at = rest + (at - rest) * (reach / distance);
        mRt->SetAnchoredPosition(at);
    }

    // Screen right is the camera's right on the ground, screen up its forward.
    kiln::Vector3 direction(0);
    mainCamera = HbrGlobal::GetMainCamera();
    if (mainCamera) {
        const kiln::Vector2 d = screen_space::Normalised(q - bornScenePos);
        const kiln::Vector3 right = mainCamera->transform().right();
        // Both axes come from the camera's right, so the camera's downward tilt does not shorten
        // the forward one. With right at (1, 0, 0), forward is (0, 0, 1), and a drag straight up
        // the screen aims along +z.
        const kiln::Vector3 forward = glm::cross(right, up);
        const kiln::Vector3 side = glm::cross(up, forward);
        kiln::Vector3 v = side * d.x + forward * d.y;
        v.y = 0;
        direction = screen_space::Normalised(v);
    }

    // The order is stick x and y, aim x and z in hundredths, then pointer x and y. Values are
    // floored, so an aim of 0.707 is sent as 70 and -0.707 as -71. Without a main camera the aim
    // is sent as 0, 0.
    const std::array<std::int32_t, 6> message = {
        WholeOf(at.x), WholeOf(at.y), WholeOf(direction.x * 100), WholeOf(direction.z * 100),
        WholeOf(q.x),  WholeOf(q.y)};
    EventCenter::AddUMsg(EventCenter::UMSG::skill_joystick, mInst, message);
}

void SkillJoystick::OnPointerUp(kiln::ui::PointerEventData&) {
    Reset();
}

void SkillJoystick::Reset() {
    // Only the place is restored; drags are still handled until Release.
    if (_init && mRt) mRt->SetAnchoredPosition3D(bornPos);
}

void SkillJoystick::Release() {
    inWork = false;
}

// ---- UiMsgHelp ----

void UiMsgHelp::AttachTarget(kiln::Sceno* sceno) {
    // A null object, or one without a SkillJoystick, detaches the helper, and later drags are
    // dropped.
    target = sceno ? sceno->GetComponent<SkillJoystick>() : nullptr;
}

void UiMsgHelp::OnDrag(kiln::ui::PointerEventData& data) {
    if (target) target->OnDrag(data);
}

// ---- SkillDir3 ----

void SkillDir3::Describe(kiln::TypeBuilder<SkillDir3>& type) {
    type.Field<&SkillDir3::top>("top")
        .Field<&SkillDir3::mid>("mid")
        .Field<&SkillDir3::bottom>("bottom")
        .Field<&SkillDir3::length>("length");
}

void SkillDir3::Init() {
    // Measured once, because SetLength moves the parts and a second reading would take the
    // stretched layout for the original.
    if (_init) return;
    const auto sizeOf = [](const kiln::Ref<kiln::Sceno>& part) {
        const kiln::BoxCollider* box = part->GetComponent<kiln::BoxCollider>();
        if (!box) throw kiln::NullReference(part->Name() + " of the range indicator has no box collider");
        return box->size();
    };
    size1 = sizeOf(top);
    size2 = sizeOf(mid);
    size3 = sizeOf(bottom);
    initPos1 = top->transform().localPosition();
    initPos2 = mid->transform().localPosition();
    initPos3 = bottom->transform().localPosition();
    _init = true;
}

// Works from the sizes and positions Init recorded, so Init has to run first. Each call starts
// from those, so stretches do not add up.
void SkillDir3::SetLength(float value) {
    if (!std::isfinite(value)) throw std::invalid_argument("SetLength needs a length that is a number");
    for (kiln::Sceno* part : {top.Get(), mid.Get(), bottom.Get()}) part->transform().SetLocalScale({1, 1, 1});
    // With parts 2, 6 and 2 long, a value of 16 gives a stretch of 6: the middle is scaled by 2,
    // the top moves 6 and the middle 3. A value of 1 would need -9, which is held at -6, leaving
    // the middle at scale 0.
    float stretch = value - (size1.z + size2.z + size3.z);
    if (stretch < -size2.z) {
        kiln::debug::Log("ERROR LENGTH");
        stretch = -size2.z;
    }
    // A middle part of no length cannot be stretched by scaling; it keeps its scale.
    if (size2.z > 0) mid->transform().SetLocalScale({1, 1, stretch / size2.z + 1});
    const kiln::Vector3 forward{0, 0, 1};
    top->transform().SetLocalPosition(initPos1 + forward * stretch);
    // Half the stretch keeps the middle's near end in place when it scales about its centre; the
    // bottom part does not move.
    mid->transform().SetLocalPosition(initPos2 + forward * (stretch / 2));
}

// ---- RotateWeapon ----

void RotateWeapon::Start() {
    left_right = 0;
}

void RotateWeapon::OnBeginDrag(kiln::ui::PointerEventData& data) {
    start_pos = data.position;
}

void RotateWeapon::OnDrag(kiln::ui::PointerEventData& data) {
    Step(data.position);
}

void RotateWeapon::OnEndDrag(kiln::ui::PointerEventData& data) {
    Step(data.position);
}

void RotateWeapon::Step(kiln::Vector2 position) {
    // Holds the step since the previous event, not the whole drag. Starting at 100, a move to
    // 107.6 gives 7, and a move back to 105 gives -2; the fractions are dropped, not carried over.
    left_right = WholeOf(position.x - start_pos.x, true);
    start_pos = position;
}

}  // namespace hbr

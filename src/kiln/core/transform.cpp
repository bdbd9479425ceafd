/*
 * Keeps the tree of transforms and the placing of rectangles inside it. Setters store local values
 * and mark the subtree dirty; the world matrix is rebuilt, ancestors first, when it is next read.
 * World-space setters convert through the parent and end in the local ones. Parent pointer and
 * child list must change together, and a transform without a parent is listed as a root by Scenes
 * instead. RectTransform derives its local position from anchors, pivot and anchored position, and
 * repeats this down the tree when its layout changes.
 */
#include "kiln/core/transform.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_inverse.hpp>

#include "kiln/core/log_stream.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {

void Transform::Describe(TypeBuilder<Transform>&) {
    // Position, rotation, scale and the hierarchy are written by the scene format itself.
}

Transform::~Transform() = default;

bool Transform::MayBeDestroyed() const {
    // Only along with its scene object: one that merely waits for the end of the frame keeps its
    // transform, or its parent would be left pointing at a deleted child.
    return !Owner() || Owner()->IsBeingDeleted();
}

// hasChanged is set on every call, while changes counts only the step from clean to dirty, so
// several setters between two reads of the matrix count once.
void Transform::MarkDirty() {
    hasChanged = true;
    if (worldDirty) return;  // A dirty transform's whole subtree is dirty already.
    worldDirty = true;
    ++changes;
    for (Transform* child : children) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 value) {
    localPos = value;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion value) {
    localRot = glm::normalize(value);
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 value) {
    localScl = value;
    MarkDirty();
}

Vector3 Transform::localEulerAngles() const {
    return math::EulerAngles(localRot);
}
void Transform::SetLocalEulerAngles(Vector3 degrees) {
    SetLocalRotation(math::Euler(degrees));
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty) {
        const Matrix4x4 local = math::TRS(localPos, localRot, localScl);
        // Reading the parent's matrix cleans the parent too, so a clean transform has no dirty
        // ancestor. The early return in MarkDirty depends on this.
        world = parentTransform ? parentTransform->localToWorldMatrix() * local : local;
        worldDirty = false;
    }
    return world;
}

// Inverts anew on every call; only the forward matrix is cached.
Matrix4x4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
    // The fourth column of the matrix holds the translation.
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(Vector3 value) {
    SetLocalPosition(parentTransform ? parentTransform->InverseTransformPoint(value) : value);
}

Quaternion Transform::rotation() const {
    // Built from the rotations alone rather than from the matrix, so scale cannot distort it.
    // Normalizing stops rounding errors from growing along a deep chain.
    return parentTransform ? glm::normalize(parentTransform->rotation() * localRot) : localRot;
}

void Transform::SetRotation(Quaternion value) {
    // Solves parent rotation * local = value for the local rotation.
    SetLocalRotation(parentTransform ? glm::inverse(parentTransform->rotation()) * value : value);
}

Vector3 Transform::eulerAngles() const {
    return math::EulerAngles(rotation());
}
void Transform::SetEulerAngles(Vector3 degrees) {
    SetRotation(math::Euler(degrees));
}

// Multiplies the scales axis by axis and leaves rotation out: 2 on the parent and 3 here give 6 on
// that axis.
Vector3 Transform::lossyScale() const {
    return parentTransform ? parentTransform->lossyScale() * localScl : localScl;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

Vector3 Transform::forward() const {
    return rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::right() const {
    return rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::up() const {
    return rotation() * Vector3(0, 1, 0);
}
void Transform::SetForward(Vector3 direction) {
    SetRotation(math::LookRotation(direction));
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    return math::MultiplyPoint(localToWorldMatrix(), point);
}
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return math::MultiplyPoint(worldToLocalMatrix(), point);
}
// Directions are only rotated and keep their length. TransformVector also applies scale, and
// TransformPoint adds the translation.
Vector3 Transform::TransformDirection(Vector3 direction) const {
    return rotation() * direction;
}
Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return glm::inverse(rotation()) * direction;
}
Vector3 Transform::TransformVector(Vector3 vector) const {
    return math::MultiplyVector(localToWorldMatrix(), vector);
}
Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    return math::MultiplyVector(worldToLocalMatrix(), vector);
}

// In Self space the offset is rotated but not scaled, so the distance moved is in world units in
// both cases.
void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion turn = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's
    // axes.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRot * turn);
    else
        SetRotation(turn * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion turn = math::AngleAxis(degrees, axis);
    // Turns the offset from the point: an object at x = 3 turned 180 degrees about y around x = 1
    // has offset 2, which becomes -2, so it ends at x = -1.
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    // A target at the object's own position gives no direction, so the rotation is left as it is.
    if (glm::length(direction) > 1e-6f) SetRotation(math::LookRotation(direction, worldUp));
}

// Returns false only when the new parent is this transform or lies below it, which would close a
// loop that walks up the tree could never leave. Nothing has been changed at that point.
bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return true;
    for (Transform* at = newParent; at; at = at->parentTransform) {
        if (at == this) {
            debug::Error("Cannot make " + Owner()->Name() + " a child of its own descendant " +
                         newParent->Owner()->Name());
            return false;
        }
    }
    // The world values must be read before the links change, since they are computed through the
    // old parent.
    const Vector3 keptPosition = position();
    const Quaternion keptRotation = rotation();
    const Vector3 keptScale = lossyScale();

    if (parentTransform)
        std::erase(parentTransform->children, this);
    else
        Scenes::RemoveRoot(*Owner());
    parentTransform = newParent;
    if (newParent)
        newParent->children.push_back(this);
    else
        Scenes::AddRoot(*Owner(), Scenes::NewRootSceneHandle());

    worldDirty = false;  // Let MarkDirty reach the whole subtree.
    MarkDirty();
    if (worldPositionStays) {
        SetRotation(keptRotation);
        SetPosition(keptPosition);
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1);
        // A world scale of 6 under a parent scale of 2 becomes a local scale of 3. On an axis
        // where the parent's scale is zero the world value is taken over, which avoids the
        // division.
        SetLocalScale({parentScale.x != 0 ? keptScale.x / parentScale.x : keptScale.x,
                       parentScale.y != 0 ? keptScale.y / parentScale.y : keptScale.y,
                       parentScale.z != 0 ? keptScale.z / parentScale.z : keptScale.z});
    }
    OnParentChanged();
    // Comes last because it may run callbacks, which should find links and placement finished.
    Owner()->RefreshActivity();
    return true;
}

// Unlinks without adding the object to the roots or marking anything dirty; Sceno uses it while
// deleting the object.
void Transform::Detach() {
    if (parentTransform) std::erase(parentTransform->children, this);
    parentTransform = nullptr;
}

Transform& Transform::root() {
    Transform* at = this;
    while (at->parentTransform) at = at->parentTransform;
    return *at;
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child " + std::to_string(index) + " of " + Owner()->Name() + ", which has " +
                                std::to_string(childCount()));
    return *children[static_cast<std::size_t>(index)];
}

// Descends one level per name and takes the first child that fits, without going back to a later
// child of the same name. Empty names are skipped, so "a//b" equals "a/b", and an empty path
// returns this transform. Activity plays no part.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* child : at->children) {
            if (child->Owner()->Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* at = this; at; at = at->parentTransform)
        if (at == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* siblings = nullptr;
    if (parentTransform) {
        siblings = &parentTransform->children;
    } else {
        const std::vector<Sceno*>& roots = Scenes::Roots(Owner()->sceneHandle());
        auto found = std::find(roots.begin(), roots.end(), Owner());
        // A root that its scene's list does not hold reports index 0.
        return found == roots.end() ? 0 : static_cast<int>(found - roots.begin());
    }
    auto found = std::find(siblings->begin(), siblings->end(), this);
    return static_cast<int>(found - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parentTransform) {
        Scenes::MoveRoot(*Owner(), index);
        return;
    }
    std::vector<Transform*>& siblings = parentTransform->children;
    std::erase(siblings, this);
    // The index applies to the list without this transform. Moving A to 2 in A, B, C leaves B, C
    // and inserts at the end, giving B, C, A.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    parentTransform->OnParentChanged();
}

void Transform::SetAsLastSibling() {
    // For a child, the large index is clamped to the end of the list.
    SetSiblingIndex(1 << 30);
}

// ---- RectTransform ----

void RectTransform::Describe(TypeBuilder<RectTransform>&) {}

// Without a rectangular parent the result is an empty rectangle, so anchors contribute nothing and
// sizeDelta alone is the size.
Rect RectTransform::ParentRect() const {
    if (const auto* rectParent = dynamic_cast<const RectTransform*>(parent())) return rectParent->rect();
    return {};
}

Rect RectTransform::rect() const {
    return RectIn(ParentRect());
}

// The rectangle is relative to the pivot, which is its origin. In a parent 100 wide, anchors 0 and
// 1 with a sizeDelta of -20 give a width of 80, and pivot 0.5 puts the left edge at -40.
Rect RectTransform::RectIn(const Rect& parentRect) const {
    const Vector2 size =
        Vector2(parentRect.width, parentRect.height) * (anchorMaxValue - anchorMinValue) + sizeDeltaValue;
    return {-pivotValue.x * size.x, -pivotValue.y * size.y, size.x, size.y};
}

// The reference is the point between the anchors at the pivot's fraction. In a parent spanning -50
// to 50, both anchors at 1 give 50, and an anchored position of -10 places the pivot at 40. Depth
// is kept. Rectangular children follow because their own reference depends on this rectangle.
void RectTransform::Place() {
    const Rect parentRect = ParentRect();
    const Vector2 parentSize(parentRect.width, parentRect.height);
    const Vector2 reference = Vector2(parentRect.x, parentRect.y) +
                              parentSize * (anchorMinValue + (anchorMaxValue - anchorMinValue) * pivotValue);
    localPos = Vector3(reference + anchored, localPos.z);
    MarkDirty();
    for (Transform* child : Children())
        if (auto* rectChild = dynamic_cast<RectTransform*>(child)) rectChild->Place();
}

void RectTransform::SetLocalPosition(Vector3 value) {
    const Rect parentRect = ParentRect();
    const Vector2 parentSize(parentRect.width, parentRect.height);
    const Vector2 reference = Vector2(parentRect.x, parentRect.y) +
                              parentSize * (anchorMinValue + (anchorMaxValue - anchorMinValue) * pivotValue);
    // The reverse of Place: the anchored position is solved from the local one, so that a later
    // Place arrives at the same spot. The size does not change, so children need no new placement.
    anchored = Vector2(value) - reference;
    localPos = value;
    MarkDirty();
}

void RectTransform::OnParentChanged() {
    Place();
}

void RectTransform::SetAnchorMin(Vector2 value) {
    anchorMinValue = value;
    Place();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    anchorMaxValue = value;
    Place();
}

void RectTransform::SetPivot(Vector2 value) {
    pivotValue = value;
    Place();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    anchored = value;
    Place();
}

void RectTransform::SetAnchoredPosition3D(Vector3 value) {
    anchored = Vector2(value);
    localPos.z = value.z;
    Place();
}

void RectTransform::SetSizeDelta(Vector2 value) {
    sizeDeltaValue = value;
    Place();
}

// The lower left corner measured from the minimum anchor; offsetMax is the upper right corner
// measured from the maximum anchor.
Vector2 RectTransform::offsetMin() const {
    return anchored - sizeDeltaValue * pivotValue;
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // Moves one corner and holds the opposite one. With sizeDelta 100, pivot 0.5 and anchored 0,
    // going from -50 to -30 gives sizeDelta 80 and anchored 10, so offsetMax stays 50.
    const Vector2 change = value - offsetMin();
    sizeDeltaValue -= change;
    anchored += change * (Vector2(1) - pivotValue);
    Place();
}

Vector2 RectTransform::offsetMax() const {
    return anchored + sizeDeltaValue * (Vector2(1) - pivotValue);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 change = value - offsetMax();
    sizeDeltaValue += change;
    // The pivot's share of the growth goes into the position, which keeps offsetMin where it was.
    anchored += change * pivotValue;
    Place();
}

// The order is lower left, upper left, upper right, lower right, which GetWorldCorners keeps.
void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i) corners[i] = TransformPoint(corners[i]);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect parentRect = ParentRect();
    const float parentSize = i == 0 ? parentRect.width : parentRect.height;
    // Anchors already supply part of the size: with a parent of 200 and anchors at 0.25 and 0.75
    // they give 100, so a size of 150 needs a sizeDelta of 50.
    sizeDeltaValue[i] = size - parentSize * (anchorMaxValue[i] - anchorMinValue[i]);
    Place();
}

// Pins both anchors of one axis to the chosen edge and leaves the other axis alone. From the right
// with inset 10, size 40 and pivot 0.5, the anchored position is -30, so the right edge lies 10
// inside the parent's.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = edge == Edge::Left || edge == Edge::Right ? 0 : 1;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMinValue[i] = anchor;
    anchorMaxValue[i] = anchor;
    sizeDeltaValue[i] = size;
    anchored[i] = fromEnd ? -inset - size * (1 - pivotValue[i]) : inset + size * pivotValue[i];
    Place();
}

}  // namespace kiln

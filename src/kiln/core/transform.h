#pragma once
// Where a scene object is: a place in the hierarchy, and position, rotation and scale relative to its
// parent. World matrices are cached and made again only after a change above them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/math/math.h"

namespace kiln {

class TypeInfo;
template <class T>
class TypeBuilder;

class Transform : public Component {
public:
    static void Describe(TypeBuilder<Transform>& type);
    ~Transform() override;

    /// A transform goes only with its scene object.
    bool MayBeDestroyed() const override;

    // Relative to the parent.
    Vector3 localPosition() const { return localPos; }
    virtual void SetLocalPosition(Vector3 value);
    Quaternion localRotation() const { return localRot; }
    void SetLocalRotation(Quaternion value);
    Vector3 localScale() const { return localScl; }
    void SetLocalScale(Vector3 value);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    // In the world.
    Vector3 position() const;
    void SetPosition(Vector3 value);
    Quaternion rotation() const;
    void SetRotation(Quaternion value);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    /// World scale, ignoring any skew.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(Vector3 direction);

    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    Vector3 TransformDirection(Vector3 direction) const;
    Vector3 InverseTransformDirection(Vector3 direction) const;
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 InverseTransformVector(Vector3 vector) const;

    enum class Space { World, Self };
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = {0, 1, 0});

    // The hierarchy.
    Transform* parent() const { return parentTransform; }
    /// Moves this object under `parent` (null: to the scene's roots). With `worldPositionStays` it keeps
    /// its place in the world. A parent inside this object's own subtree is refused with an error.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children.size()); }
    /// Throws std::out_of_range for a bad index.
    Transform& GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    /// A descendant by a relative path of names ("Panel/Text"), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// Set on every change of the transform or one above it; the engine never clears it.
    bool hasChanged = false;
    /// Grows when this transform, or one above it, changes after its world matrix was last read: two
    /// equal readings with the matrix read in between mean nothing moved or resized (a walk over many
    /// still objects compares this instead of their matrices).
    std::uint32_t changeCount() const { return changes; }

protected:
    /// Called after this transform's place or size in the hierarchy changed.
    virtual void OnParentChanged() {}
    void MarkDirty();
    Vector3 localPos{0};
    Quaternion localRot{1, 0, 0, 0};
    Vector3 localScl{1};

private:
    friend class Sceno;
    void Detach();
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    mutable Matrix4x4 world{1};
    mutable bool worldDirty = true;
    std::uint32_t changes = 0;
};

/// The transform of a UI element: a rectangle placed against its parent's by anchors, pivot and offsets.
class RectTransform : public Transform {
public:
    static void Describe(TypeBuilder<RectTransform>& type);

    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMinValue; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMaxValue; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivotValue; }
    void SetPivot(Vector2 value);
    /// The pivot's offset from the anchors' reference point.
    Vector2 anchoredPosition() const { return anchored; }
    void SetAnchoredPosition(Vector2 value);
    Vector3 anchoredPosition3D() const { return {anchored.x, anchored.y, localPos.z}; }
    void SetAnchoredPosition3D(Vector3 value);
    /// The size beyond the anchors' span.
    Vector2 sizeDelta() const { return sizeDeltaValue; }
    void SetSizeDelta(Vector2 value);
    /// Lower-left corner relative to the lower-left anchor, upper-right to the upper-right anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    /// This rectangle in its own space (the pivot at the origin).
    Rect rect() const;
    /// The same for a parent whose rectangle is `parentRect`: what a walk over many siblings uses, to
    /// find their parent's rectangle once.
    Rect RectIn(const Rect& parentRect) const;
    /// Corners in local space: lower left, upper left, upper right, lower right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    /// Keeps anchoredPosition in step with a position set directly.
    void SetLocalPosition(Vector3 value) override;

protected:
    void OnParentChanged() override;

private:
    /// The parent's rectangle, or an empty one when the parent is no rect transform.
    Rect ParentRect() const;
    /// Places the object from its anchors and offsets; then its children, whose places depend on it.
    void Place();

    Vector2 anchorMinValue{0.5f};
    Vector2 anchorMaxValue{0.5f};
    Vector2 pivotValue{0.5f};
    Vector2 anchored{0};
    Vector2 sizeDeltaValue{100};
};

}  // namespace kiln

#pragma once
// How a state holder's size, scale and rotation reach what it shows. Each operator is added to the
// holder's object on first need and stays.

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/image.h"

namespace hbr::ui {

/// Size and scale as the fill amount of the images below (horizontal and vertical fills; radial ones
/// are left alone).
class FilledImageOperator : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<FilledImageOperator>& type);

    kiln::Vector2 Size() const { return _size; }
    /// Fills to the size's share of the size at wake-up.
    void SetSize(kiln::Vector2 value);
    kiln::Vector3 Scale() const { return _scale; }
    /// Fills to the scale.
    void SetScale(kiln::Vector3 value);
    bool SlicedFilled() const { return _slicedFilled; }
    void SetSlicedFilled(bool value);
    /// Moves an image that fills from the right, or from the bottom, so that its filled part stays
    /// where the scale puts it.
    void Align();

protected:
    void Awake() override;

private:
    /// Each image element in the object and its active descendants.
    template <class Apply>
    void EachImage(Apply&& apply);
    void Fill(float horizontal, float vertical);

    kiln::Vector2 _originalSize{0};
    kiln::Vector2 _size{0};
    kiln::Vector3 _scale{0};
    kiln::ui::Image::FillMethod _fillMethod = kiln::ui::Image::FillMethod::Radial360;
    bool _slicedFilled = false;
};

/// Size, scale and rotation applied to every rect in the object and its active descendants.
class RectTransformOperator : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RectTransformOperator>& type);

    /// The object's own rect size.
    kiln::Vector2 Size() const;
    void SetSize(kiln::Vector2 value);
    kiln::Vector3 Scale() const;
    void SetScale(kiln::Vector3 value);
    /// Degrees about z.
    float RotationZ() const;
    void SetRotationZ(float value);
    void Align() {}

private:
    template <class Apply>
    void EachRect(Apply&& apply);
};

}  // namespace hbr::ui

#pragma once
// Progress bars: a value shown by the fill of a state image.

#include <cstdint>

#include "kiln/core/type.h"
#include "ui/widget/container.h"

namespace hbr::ui {

class StateImage;

/// A value from 0 to 1 shown by the fill of the state image on the child "Image_bar" (one is added
/// there when it has none). A value set while the bar is hidden reaches its fill when the bar shows.
class KProgressBar : public KContainer {
public:
    static void Describe(kiln::TypeBuilder<KProgressBar>& type);

    float Value() const { return _value; }
    /// Clamped to 0..1; the bar fills to it.
    void SetValue(float v);
    /// The value in whole percent, halves to the even neighbour.
    std::int32_t Percent() const;
    void SetPercent(std::int32_t p) { SetValue(static_cast<float>(p) / 100); }
    bool SlicedFilled() const { return _slicedFilled; }
    void SetSlicedFilled(bool value);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Draw();

    kiln::Ref<StateImage> _bar;
    float _value = 1;
    bool _slicedFilled = true;
};

}  // namespace hbr::ui

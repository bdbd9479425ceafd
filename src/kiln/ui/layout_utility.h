#pragma once
// The sizes UI elements ask for: the preferred width and height of a rectangle are the largest that the
// enabled layout elements on its object (texts and images) ask for, 0 when there is none.

namespace kiln {
class RectTransform;
}

namespace kiln::ui {

class LayoutUtility {
public:
    static float GetPreferredWidth(const RectTransform& rect);
    static float GetPreferredHeight(const RectTransform& rect);
};

}  // namespace kiln::ui

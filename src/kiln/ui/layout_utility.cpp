/*
 * Measures a UI object by walking its components once and keeping the largest size that its
 * enabled texts and images ask for; both public methods share that walk and differ only in the
 * axis flag.
 */
#include "kiln/ui/layout_utility.h"

#include <algorithm>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/image.h"
#include "kiln/ui/text.h"

namespace kiln::ui {
namespace {

/// The largest width (or height) that the enabled layout elements on the rectangle's object ask for.
float Preferred(const RectTransform& rect, bool horizontal) {
    const Sceno* owner = rect.Owner();
    if (!owner) return 0;
    float size = 0;
    for (const Component* component : owner->Components()) {
        if (!component->IsEnabled()) continue;
        // The casts also match classes derived from Text or Image, and other components are passed
        // over. A text asking for 80 and an image asking for 120 give 120, not 200.
        if (const auto* text = dynamic_cast<const Text*>(component))
            size = std::max(size, horizontal ? text->preferredWidth() : text->preferredHeight());
        else if (const auto* image = dynamic_cast<const Image*>(component))
            size = std::max(size, horizontal ? image->preferredWidth() : image->preferredHeight());
    }
    return size;
}

}  // namespace

float LayoutUtility::GetPreferredWidth(const RectTransform& rect) {
    return Preferred(rect, true);
}

float LayoutUtility::GetPreferredHeight(const RectTransform& rect) {
    return Preferred(rect, false);
}

}  // namespace kiln::ui

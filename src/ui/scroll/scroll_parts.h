#pragma once
// What the scrollers do with the parts their templates name: a part's rectangle, and an image that may
// be missing shown or hidden.

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "ui/wrappers/image_wrapper.h"

namespace hbr::ui::scroll_parts {

/// The rectangle of a part, or null when the part or its rectangle is missing.
inline kiln::RectTransform* RectOf(kiln::Sceno* part) {
    return part ? part->rectTransform() : nullptr;
}

/// Shows or hides an image part; nothing when the template has none.
inline void Show(const kiln::Ref<ImageWrapper>& image, bool visible) {
    if (ImageWrapper* shown = image.Raw()) shown->SetVisible(visible);
}

}  // namespace hbr::ui::scroll_parts

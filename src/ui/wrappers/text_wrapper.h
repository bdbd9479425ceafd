#pragma once
// The text element of the widget library.

#include <cstdint>
#include <functional>
#include <string>

#include "kiln/core/type.h"
#include "kiln/ui/text.h"

namespace hbr::ui {

/// The text element of the widget library.
class TextWrapper : public kiln::ui::Text {
public:
    static void Describe(kiln::TypeBuilder<TextWrapper>& type);
    using LanguageHook = std::function<std::string(std::int32_t)>;

    float GetPreferredWidth() const { return preferredWidth(); }
    float GetPreferredHeight() const { return preferredHeight(); }

    /// A language-table id that the scripts keep on the element.
    std::int32_t langId = -1;

    /// Id to text, for the scripts' own use: nothing here calls it.
    static void SetGetLanguage(LanguageHook hook);
    static const LanguageHook& GetLanguage();
};

}  // namespace hbr::ui

/*
 * Describes the text element's one extra field and keeps a single language hook in process state.
 */
#include "ui/wrappers/text_wrapper.h"

#include <utility>

#include "kiln/core/process_state.h"

namespace hbr::ui {

namespace {

struct Language {
    TextWrapper::LanguageHook hook;
};

}  // namespace

void TextWrapper::Describe(kiln::TypeBuilder<TextWrapper>& type) {
    type.Field<&TextWrapper::langId>("langId");
}

// One hook serves all text elements, and setting another replaces it.
void TextWrapper::SetGetLanguage(LanguageHook hook) {
    kiln::ProcessState<Language>::Get().hook = std::move(hook);
}

const TextWrapper::LanguageHook& TextWrapper::GetLanguage() {
    return kiln::ProcessState<Language>::Get().hook;
}

}  // namespace hbr::ui

#include "ui/widget/container.h"

#include "kiln/core/process_state.h"
#include "kiln/core/transform.h"
#include "ui/controls/k_button.h"
#include "ui/layout/rect_transform_helper.h"

namespace hbr::ui {
namespace {

/// The listener id counter: never reset while the process runs.
struct ListenerIds {
    std::int32_t last = 0;
};

ListenerIds& Ids() {
    return kiln::ProcessState<ListenerIds>::Get();
}

}  // namespace

std::int32_t KContainer::GlobalUIEventId() {
    return Ids().last;
}

void KContainer::SetGlobalUIEventId(std::int32_t value) {
    Ids().last = value;
}

std::int32_t KContainer::NewListenerId() {
    // A script may set the counter to the largest value; the next id wraps instead of overflowing.
    ListenerIds& ids = Ids();
    ids.last = static_cast<std::int32_t>(static_cast<std::uint32_t>(ids.last) + 1u);
    return ids.last;
}

std::int32_t KContainer::AddChildButtonClickListener(std::string_view path) {
    KButton* button = GetChildComponent<KButton>(path);
    return button ? button->AddClickListener() : -1;
}

void KContainer::RecalculateSize() {
    RectTransformHelper::RecalculateSize(sceno());
}

}  // namespace hbr::ui

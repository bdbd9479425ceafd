/*
 * Wires a stock button's click to store its object's instance id in the AggregateClk on a shared
 * root.
 */
#include "ui/widget/collect_clk.h"

#include "kiln/ui/controls/button.h"

namespace hbr::ui {

void AggregateClk::Describe(kiln::TypeBuilder<AggregateClk>& type) {
    type.Field<&AggregateClk::inst_id>("inst_id");
}

void AggregateClk::Start() {
    inst_id = sceno().GetInstanceID();
}

void CollectClk::Describe(kiln::TypeBuilder<CollectClk>& type) {
    type.Field<&CollectClk::root>("root");
}

void CollectClk::Start() {
    inst_id = sceno().GetInstanceID();
    btn = GetComponent<kiln::ui::Button>();
    if (!btn) throw kiln::NullReference("CollectClk: " + sceno().Name() + " has no button");
    // Has to come before AddListener, or it would take OnClick off again.
    btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener(this, &CollectClk::OnClick);
}

void CollectClk::OnClick() {
    // Read at click time, so root may be set or changed after Start.
    if (!root) return;
    if (auto* aggregate = root->GetComponent<AggregateClk>()) aggregate->inst_id = inst_id;
}

}  // namespace hbr::ui

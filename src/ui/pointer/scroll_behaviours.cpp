/*
 * Implements three helpers around a scroll rect. DragEvent passes each drag callback to the rect
 * first, then decides once per drag whether an item is being dragged, and leaves the outcome in
 * public fields. AllowScroll copies a flag to the rect every frame, and ScrollText resizes the
 * content when the text changes. Each looks up its scroll rect in Start.
 */
#include "ui/pointer/scroll_behaviours.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/text.h"

namespace hbr {
namespace DragEventR5 {

void DragEvent::Describe(kiln::TypeBuilder<DragEvent>& type) {
    type.Field<&DragEvent::src_obj>("src_obj").Field<&DragEvent::scroll_rect_obj>("scroll_rect_obj");
}

void DragEvent::Start() {
    sr = scroll_rect_obj ? scroll_rect_obj->GetComponent<kiln::ui::ScrollRect>() : nullptr;
    RefreshSrcObjs();
}

// Replaces the whole id list, leaving it empty without src_obj. Children added later are not
// recognised as items until this runs again.
void DragEvent::RefreshSrcObjs() {
    std::vector<std::int32_t> ids;
    if (src_obj)
        for (const kiln::Transform* child : src_obj->transform().Children())
            ids.push_back(child->Owner()->GetInstanceID());
    src_inst_ids = std::move(ids);
}

void DragEvent::AddDestObj(kiln::Sceno* sceno) {
    if (sceno) dest_inst_ids.push_back(sceno->GetInstanceID());
}

// Resets the state for a new drag. The selection is taken over only when it is a known item, so a
// selected button elsewhere in the UI is not picked up.
void DragEvent::OnBeginDrag(kiln::ui::PointerEventData& data) {
    if (sr) sr->OnBeginDrag(data);
    finish_judge_dir = false;
    status = static_cast<std::int32_t>(DragStatus::nothing);
    cur_pos = data.position;
    if (kiln::ui::EventSystem* events = kiln::ui::EventSystem::current())
        if (kiln::Sceno* selected = events->currentSelectedGameObject()) {
            const std::int32_t id = selected->GetInstanceID();
            if (std::find(src_inst_ids.begin(), src_inst_ids.end(), id) != src_inst_ids.end())
                selected_obj_inst = id;
        }
}

void DragEvent::OnDrag(kiln::ui::PointerEventData& data) {
    // The list keeps scrolling whatever the drag turns out to be.
    if (sr) sr->OnDrag(data);
    // The direction is judged on the first step only and holds until the drag ends.
    if (!finish_judge_dir) {
        finish_judge_dir = true;
        // A step of (5, 3) drags the item; (5, 5) and (-5, 1) only scroll.
        is_do_custom = data.delta.x >= 0 && std::abs(data.delta.x) > std::abs(data.delta.y);
        if (!is_do_custom) return;
    }
    // In a plain scroll, status stays at nothing and cur_pos stays at the starting point.
    if (!is_do_custom) return;
    cur_pos = data.position;
    status = static_cast<std::int32_t>(DragStatus::on_draging);
}

void DragEvent::OnEndDrag(kiln::ui::PointerEventData& data) {
    if (sr) sr->OnEndDrag(data);
    finish_judge_dir = false;
    if (is_do_custom)
        if (kiln::ui::EventSystem* events = kiln::ui::EventSystem::current()) {
            hits.clear();
            events->RaycastAll(data.position, hits);
            // The first registered target in the order of the hits wins. With no match,
            // selected_obj_inst keeps the value it had, so it can hold an item's id or a target's.
            for (const kiln::ui::RaycastResult& hit : hits) {
                if (!hit.sceno) continue;
                const std::int32_t id = hit.sceno->GetInstanceID();
                if (std::find(dest_inst_ids.begin(), dest_inst_ids.end(), id) != dest_inst_ids.end()) {
                    selected_obj_inst = id;
                    break;
                }
            }
        }
    // Plain scrolls end with this status too.
    status = static_cast<std::int32_t>(DragStatus::end_drag);
}

}  // namespace DragEventR5

void AllowScroll::Describe(kiln::TypeBuilder<AllowScroll>& type) {
    type.Field<&AllowScroll::allow>("allow");
}

void AllowScroll::Start() {
    sr = GetComponent<kiln::ui::ScrollRect>();
}

void AllowScroll::Update() {
    // Checked every frame, so a change made directly to the rect's enabled state is overridden by
    // allow.
    if (sr && allow != sr->enabled()) sr->SetEnabled(allow);
}

void ScrollText::Describe(kiln::TypeBuilder<ScrollText>& type) {
    type.Field<&ScrollText::ScrollRectRef>("ScrollRectRef").Field<&ScrollText::InputTextRef>("InputTextRef");
}

void ScrollText::Start() {
    if (InputTextRef) {
        InputTextRef->onValueChanged.AddListener(this, &ScrollText::OnTextChanged);
        inputText = InputTextRef->textComponent();
        InputTextRef->SetLineType(kiln::ui::InputField::LineType::MultiLineNewline);
    }
    // The fallback must come before content is read from the rect.
    if (!ScrollRectRef) ScrollRectRef = GetComponent<kiln::ui::ScrollRect>();
    content = ScrollRectRef ? ScrollRectRef->content() : nullptr;
}

// Undoes the listener added in Start, so the field does not keep calling a destroyed component.
void ScrollText::OnDestroy() {
    if (InputTextRef) InputTextRef->onValueChanged.RemoveListener(this, &ScrollText::OnTextChanged);
}

void ScrollText::OnTextChanged(const std::string&) {
    // Only the height changes. It is set before the scroll, so that position 0 refers to the
    // resized content.
    if (content && inputText) content->SetSizeDelta({content->sizeDelta().x, inputText->preferredHeight()});
    if (ScrollRectRef) ScrollRectRef->SetVerticalNormalizedPosition(0);
}

}  // namespace hbr

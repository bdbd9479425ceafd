#pragma once
// Small companions of a scroll rect: a list whose items can be dragged out onto targets while it scrolls
// (DragEventR5::DragEvent), a switch the scripts flip to let a scroll rect scroll or not (AllowScroll),
// and a multi-line input field that grows inside a scroll rect and keeps its last line in view
// (ScrollText).

#include <cstdint>
#include <string>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"

namespace kiln::ui {
class InputField;
class ScrollRect;
class Text;
}  // namespace kiln::ui

namespace hbr {

namespace DragEventR5 {

enum class DragStatus : std::int32_t { nothing = 0, start_drag = 1, on_draging = 2, end_drag = 3 };

/// The list's items are the direct children of `src_obj`. A drag that starts to the right (more across
/// than up or down) drags the item that the event system has selected, while the list keeps scrolling;
/// released over a registered target, that target's id is left in `selected_obj_inst`. The scripts poll
/// `status`, `cur_pos` and `selected_obj_inst`.
class DragEvent : public kiln::ScriptComponent,
                  public kiln::ui::IBeginDragHandler,
                  public kiln::ui::IDragHandler,
                  public kiln::ui::IEndDragHandler {
public:
    static void Describe(kiln::TypeBuilder<DragEvent>& type);

    /// The instance ids of the items, anew, in child order.
    void RefreshSrcObjs();
    /// Registers a drop target; none is ignored, and targets are never removed.
    void AddDestObj(kiln::Sceno* sceno);

    void OnBeginDrag(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnEndDrag(kiln::ui::PointerEventData& data) override;

    kiln::Ref<kiln::Sceno> src_obj;
    kiln::Vector2 cur_pos{0};
    kiln::Ref<kiln::Sceno> scroll_rect_obj;
    std::int32_t status = 0;  ///< A DragStatus.
    std::int32_t selected_obj_inst = 0;
    std::vector<std::int32_t> src_inst_ids;
    std::vector<std::int32_t> dest_inst_ids;
    kiln::Ref<kiln::ui::ScrollRect> sr;
    bool finish_judge_dir = false;
    bool is_do_custom = false;

private:
    void Start() override;

    std::vector<kiln::ui::RaycastResult> hits;
};

}  // namespace DragEventR5

/// Keeps the scroll rect on its object enabled while `allow` is set, and disabled while it is not.
class AllowScroll : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AllowScroll>& type);

    bool allow = false;
    kiln::Ref<kiln::ui::ScrollRect> sr;

private:
    void Start() override;
    void Update() override;
};

/// On every change of its field's text the scroll rect's content takes the text's preferred height and
/// scrolls to the bottom.
class ScrollText : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ScrollText>& type);

    kiln::Ref<kiln::ui::ScrollRect> ScrollRectRef;  ///< The one on this object when left empty.
    kiln::Ref<kiln::ui::InputField> InputTextRef;
    kiln::Ref<kiln::ui::Text> inputText;
    kiln::Ref<kiln::RectTransform> content;

private:
    void Start() override;
    void OnDestroy() override;
    void OnTextChanged(const std::string& text);
};

}  // namespace hbr

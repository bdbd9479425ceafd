// The layout and measuring helpers for the scripts: text widths and line counts, margins, pivots and
// anchors that keep a rectangle in place, fitting a rectangle to its children, and the scroll grids.

#include <optional>
#include <string>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/layout/cal_text_width.h"
#include "ui/layout/rect_transform_helper.h"
#include "ui/layout/scroll_ctrl.h"

namespace hbr::bindings {
namespace {

// A nil text is no text.
double CalLineNum(std::optional<std::string> text, kiln::ui::Text* obj, float width) {
    return CalTextWidth::CalLineNum(text.value_or(""), obj, width);
}
float Cal(std::optional<std::string> text, kiln::ui::Text* obj) {
    return CalTextWidth::Cal(text.value_or(""), obj);
}
std::vector<float> CalBatch(std::optional<std::string> text, kiln::ui::Text* obj) {
    return CalTextWidth::CalBatch(text.value_or(""), obj);
}

void SetMargin(kiln::RectTransform& rect, std::int32_t marginType, float value) {
    RectTransformHelper::SetMargin(rect, marginType, value);
}
void SetAnchors(kiln::RectTransform& rect, kiln::Vector2 anchorMin, kiln::Vector2 anchorMax) {
    RectTransformHelper::SetAnchorSmart(rect, anchorMin, anchorMax);
}
void SetAnchorXY(kiln::RectTransform& rect, float x, float y, bool isMax, bool smart) {
    RectTransformHelper::SetAnchorSmart(rect, x, y, isMax, smart);
}
void SetAnchorOnAxis(kiln::RectTransform& rect, float value, std::int32_t axis, bool isMax, bool smart) {
    RectTransformHelper::SetAnchorSmart(rect, value, axis, isMax, smart);
}

// The hand-written members keep the rectangle where it is on screen.
void SetPivotSmart(kiln::RectTransform& rect, float x, float y) {
    RectTransformHelper::SetPivotSmart(rect, {x, y}, true);
}
void SetAnchorMaxSmart(kiln::RectTransform& rect, float x, float y) {
    RectTransformHelper::SetAnchorSmart(rect, x, y, true, true);
}
void SetAnchorMinSmart(kiln::RectTransform& rect, float x, float y) {
    RectTransformHelper::SetAnchorSmart(rect, x, y, false, true);
}
kiln::Rect GetPreferredSize(kiln::RectTransform& rect) {
    return RectTransformHelper::GetPreferredSize(rect);
}
void RecalculateSize(kiln::Sceno& object) {
    RectTransformHelper::RecalculateSize(object);
}

}  // namespace

void Lua_hbr_ui_CalTextWidth::reg(lua_State* L) {
    Type<Lua_hbr_ui_CalTextWidth>(L, "hbr.ui.CalTextWidth")
        .Static<&CalLineNum>("CalLineNum")
        .Static<&Cal>("Cal")
        .Static<&CalBatch>("CalBatch")
        .Finish(Constructor::Default);
}

void Lua_hbr_ui_VerScrollCtrl::reg(lua_State* L) {
    Type<VerScrollCtrl>(L, "hbr.ui.VerScrollCtrl")
        .Property<&VerScrollCtrl::AutoCleanUnActive>("AutoCleanUnActive")
        .Property<&VerScrollCtrl::CanvasSize>("CanvasSize")
        .Property<&VerScrollCtrl::CellSize>("CellSize")
        .Property<&VerScrollCtrl::FirstAtTop>("FirstAtTop")
        .Property<&VerScrollCtrl::MidAtCenter>("MidAtCenter")
        .Property<&VerScrollCtrl::LastAtBottom>("LastAtBottom")
        .Property<&VerScrollCtrl::NeedRef>("NeedRef")
        .Finish<kiln::ScriptComponent>();
}

void Lua_hbr_ui_HorScrollCtrl::reg(lua_State* L) {
    Type<HorScrollCtrl>(L, "hbr.ui.HorScrollCtrl")
        .Property<&HorScrollCtrl::AutoCleanUnActive>("AutoCleanUnActive")
        .Property<&HorScrollCtrl::CanvasSize>("CanvasSize")
        .Property<&HorScrollCtrl::CellSize>("CellSize")
        .Property<&HorScrollCtrl::FirstAtLeft>("FirstAtLeft")
        .Property<&HorScrollCtrl::MidAtCenter>("MidAtCenter")
        .Property<&HorScrollCtrl::LastAtRight>("LastAtRight")
        .Property<&HorScrollCtrl::NeedRef>("NeedRef")
        .Finish<kiln::ScriptComponent>();
}

void Lua_hbr_ui_RectTransformHelper::reg(lua_State* L) {
    Type<Lua_hbr_ui_RectTransformHelper>(L, "hbr.ui.RectTransformHelper")
        .Static<&SetMargin>("SetMargin")
        .Static<&SetPivotSmart>("SetPivotSmart")
        .Static<&SetAnchors, &SetAnchorXY, &SetAnchorOnAxis>("SetAnchorSmart")
        .Static<&SetAnchorMaxSmart>("SetAnchorMaxSmart")
        .Static<&SetAnchorMinSmart>("SetAnchorMinSmart")
        .Static<&GetPreferredSize>("GetPreferredSize")
        .Static<&RecalculateSize>("RecalculateSize")
        .Finish(Constructor::Default);
}

}  // namespace hbr::bindings

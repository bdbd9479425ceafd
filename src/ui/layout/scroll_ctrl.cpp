/*
 * Places a scroll view's children in groups of cells and fits the content to them. Start measures
 * the grid and its parent once and works out the cells per group; Update repeats only the layout,
 * when the child count differs or NeedRef is set. A layout cleans up, records the count, places
 * the children, then positions the content with the total that placing returned. The shared code
 * works on an axis number and reaches each grid's own fields through the references that Settings
 * returns.
 */
#include "ui/layout/scroll_ctrl.h"

#include <algorithm>
#include <cmath>

#include "kiln/ui/controls/scroll_rect.h"

namespace hbr {
namespace {

/// More cells than a group can ever hold children.
constexpr float mostCells = 1 << 30;

float SizeOn(const kiln::RectTransform& rect, int axis) {
    const kiln::Rect area = rect.rect();
    return axis == 0 ? area.width : area.height;
}

/// A measured size, with `canvas` added when it is negative.
float Measured(float size, float canvas) {
    // With a canvas of 960, a measured -160 counts as 800.
    return size < 0 ? size + canvas : size;
}

}  // namespace

void ScrollGridCtrl::Describe(kiln::TypeBuilder<ScrollGridCtrl>& type) {
    type.Field<&ScrollGridCtrl::AutoCleanUnActive>("AutoCleanUnActive")
        .Field<&ScrollGridCtrl::CanvasSize>("CanvasSize")
        .Field<&ScrollGridCtrl::CellSize>("CellSize")
        .Field<&ScrollGridCtrl::MidAtCenter>("MidAtCenter")
        .Field<&ScrollGridCtrl::NeedRef>("NeedRef");
}

void HorScrollCtrl::Describe(kiln::TypeBuilder<HorScrollCtrl>& type) {
    type.Field<&HorScrollCtrl::FirstAtLeft>("FirstAtLeft").Field<&HorScrollCtrl::LastAtRight>("LastAtRight");
}

void VerScrollCtrl::Describe(kiln::TypeBuilder<VerScrollCtrl>& type) {
    type.Field<&VerScrollCtrl::FirstAtTop>("FirstAtTop").Field<&VerScrollCtrl::LastAtBottom>("LastAtBottom");
}

std::int32_t ScrollGridCtrl::CellsPerGroup(float own, float cell) {
    // 430 over 100 gives 4 cells. A positive size over 0 is infinite and is cut to mostCells
    // before the cast, which could not hold it; 0 over 0 is NaN, fails the comparison and gives 1.
    const float cells = std::floor(own / cell);
    // A cell of no size fits the whole group in one line.
    return cells > 0 ? static_cast<std::int32_t>(std::min(cells, mostCells)) : 1;
}

void ScrollGridCtrl::Start() {
    // The members are references, so the assignments below write the grid's own fields even though
    // the struct is const.
    const Named named = Settings();
    const int across = 1 - axis;
    kiln::Transform* parent = transform().parent();
    parentObject = kiln::Ref<kiln::Sceno>(parent ? parent->Owner() : nullptr);
    const kiln::RectTransform* own = sceno().rectTransform();
    const auto* panel = dynamic_cast<const kiln::RectTransform*>(parent);
    named.grid = Measured(own ? SizeOn(*own, across) : 0, CanvasSize[across]);
    named.panel = Measured(panel ? SizeOn(*panel, axis) : 0, CanvasSize[axis]);
    named.cells = CellsPerGroup(named.grid, CellSize[across]);
    Layout();
}

void ScrollGridCtrl::Update() {
    // Replacing one child by another between two updates leaves the count equal, so such a change
    // needs NeedRef.
    if (transform().childCount() == ChildCount && !NeedRef) return;
    NeedRef = false;
    Layout();
}

void ScrollGridCtrl::Layout() {
    DoAutoCleanUnActive();
    // Children just marked for destruction are still counted here. The next Update then finds
    // fewer and lays out again without them.
    ChildCount = transform().childCount();
    RefreshPos();
}

void ScrollGridCtrl::DoAutoCleanUnActive() {
    if (!AutoCleanUnActive) return;
    // Destruction waits for the end of the frame, so the children stay put while this walks them.
    for (kiln::Transform* child : transform().Children())
        if (!child->Owner()->activeSelf()) kiln::Destroy(child->Owner());
}

float ScrollGridCtrl::SetItemsPos() {
    kiln::RectTransform* content = sceno().rectTransform();
    if (!content) return 0;
    const std::int32_t perGroup = Settings().cells;
    const int across = 1 - axis;
    const int count = content->childCount();
    float total = 0;
    for (int first = 0; first < count; first += perGroup) {
        const auto* head = dynamic_cast<const kiln::RectTransform*>(&content->GetChild(first));
        // The whole group is passed over and adds nothing to the total. An inactive child further
        // on in a group still takes up its cell.
        if (!head || !head->Owner()->activeSelf()) continue;
        const float extent = SizeOn(*head, axis);
        const float centre = total + extent / 2;
        for (int i = 0; i < perGroup && first + i < count; ++i) {
            auto* item = dynamic_cast<kiln::RectTransform*>(&content->GetChild(first + i));
            if (!item) continue;
            // Cell centres lie at odd multiples of half a cell: for a size of 100 they are 50,
            // 150, 250.
            const float cell = CellSize[across] * 0.5f * static_cast<float>(2 * i + 1);
            item->SetAnchoredPosition3D(axis == 0 ? kiln::Vector3(centre, -cell, 0)
                                                  : kiln::Vector3(cell, -centre, 0));
            kiln::Vector2 size = item->sizeDelta();
            size[across] = CellSize[across];
            item->SetSizeDelta(size);
        }
        total += extent;
    }
    if (total > 0)
        content->SetSizeWithCurrentAnchors(
            axis == 0 ? kiln::RectTransform::Axis::Horizontal : kiln::RectTransform::Axis::Vertical, total);
    return total;
}

void ScrollGridCtrl::RefreshPos() {
    const float total = SetItemsPos();
    kiln::RectTransform* content = sceno().rectTransform();
    if (!content) return;
    const Named named = Settings();
    // Half the spare room, as a distance from the centred position. A view of 600 with content of
    // 400 gives 100, so horizontal content goes to -100 for the left end or 100 for the right.
    // Content that is too long gives a negative gap, and the same formula still lines up the
    // chosen end.
    const float gap = (named.panel - total) / 2;
    // x grows to the right and y upwards: the first end is the left one, or the top one.
    const float firstEnd = axis == 0 ? -gap : gap;
    kiln::Vector2 position = content->anchoredPosition();
    // Content in the middle stays where it is; without any placement nothing changes at all.
    if (named.first)
        position[axis] = firstEnd;
    else if (!MidAtCenter && named.last)
        position[axis] = -firstEnd;
    else if (!MidAtCenter)
        return;
    content->SetAnchoredPosition(position);
    if (auto* scroll = parentObject ? parentObject->GetComponent<kiln::ui::ScrollRect>() : nullptr)
        scroll->SetEnabled(gap <= 0);
}

}  // namespace hbr

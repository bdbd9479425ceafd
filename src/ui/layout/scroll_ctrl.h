#pragma once
// Grid layouts for the content of a scroll view. HorScrollCtrl lays the content's children out in
// columns of `row` cells, left to right, and sizes the content's width to fit; VerScrollCtrl lays them
// out in rows of `column` cells, top to bottom, and sizes its height. Each group of cells takes the
// size of its first child along the scrolling axis; a group whose first child is inactive is left
// out. Content smaller than its view can be placed at its first or last end, and its scroll rect is
// then switched on only when the content does not fit.
//
// The layout runs when the component starts and again in any frame in which the number of children
// changed or NeedRef was set. Children are placed by anchored position from the content's top-left
// corner, so they are expected to be anchored there with their pivot at their centre.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

/// What both grids keep and do, along the axis in which they scroll (0 x, 1 y). The settings that
/// differ by name live in each grid.
class ScrollGridCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ScrollGridCtrl>& type);

    bool AutoCleanUnActive = false;      ///< Destroy inactive children before laying out.
    kiln::Vector2 CanvasSize{960, 600};  ///< Added to a measured size that is negative.
    kiln::Vector2 CellSize{0};           ///< Across the scrolling axis, the size of a cell.
    bool MidAtCenter = false;            ///< Short content stays where it is.
    bool NeedRef = false;                ///< Set to lay out again in the next frame.
    std::int32_t ChildCount = 0;         ///< Children at the last layout.

    /// Lays the children out and places the content in its view.
    void RefreshPos();
    /// Places the children and sizes the content; the total size along the axis.
    float SetItemsPos();
    void DoAutoCleanUnActive();

    /// Cells a group holds: floor(own / cell), or 1 when that is not above 0 (or no number).
    static std::int32_t CellsPerGroup(float own, float cell);

protected:
    explicit ScrollGridCtrl(int axis) : axis(axis) {}

    /// The grid's own names for its placement and measures.
    struct Named {
        bool& first;          ///< Short content goes to the left (top) end.
        bool& last;           ///< ... or to the right (bottom) end.
        float& panel;         ///< The parent's size along the axis.
        float& grid;          ///< Own size across it.
        std::int32_t& cells;  ///< Cells a group holds.
    };
    virtual Named Settings() = 0;

private:
    void Start() override;
    void Update() override;
    void Layout();

    const int axis;
    kiln::Ref<kiln::Sceno> parentObject;
};

class HorScrollCtrl : public ScrollGridCtrl {
public:
    static void Describe(kiln::TypeBuilder<HorScrollCtrl>& type);
    HorScrollCtrl() : ScrollGridCtrl(0) {}

    bool FirstAtLeft = false;
    bool LastAtRight = false;
    float grid_height = 0;  ///< Own height.
    float panel_width = 0;  ///< The parent's width.
    std::int32_t row = 1;   ///< Cells in a column; CellSize's height is a row's.

private:
    Named Settings() override { return {FirstAtLeft, LastAtRight, panel_width, grid_height, row}; }
};

class VerScrollCtrl : public ScrollGridCtrl {
public:
    static void Describe(kiln::TypeBuilder<VerScrollCtrl>& type);
    VerScrollCtrl() : ScrollGridCtrl(1) {}

    bool FirstAtTop = false;
    bool LastAtBottom = false;
    float panel_height = 0;   ///< The parent's height.
    float grid_width = 0;     ///< Own width.
    std::int32_t column = 1;  ///< Cells in a row; CellSize's width is a column's.

private:
    Named Settings() override { return {FirstAtTop, LastAtBottom, panel_height, grid_width, column}; }
};

}  // namespace hbr

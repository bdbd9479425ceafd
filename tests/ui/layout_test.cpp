// The layout and measuring helpers: text widths and line counts with a real font, margins, pivots and
// anchors against values worked out by hand, fitting a rectangle to its children, and the scroll grids.

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/assets/asset_decoders.h"
#include "kiln/text/font.h"
#include "kiln/text/text_generator.h"
#include "kiln/text/utf8.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/text.h"
#include "log_capture.h"
#include "res/res_mgr.h"
#include "ui/layout/cal_text_width.h"
#include "ui/layout/rect_transform_helper.h"
#include "ui/layout/scroll_ctrl.h"
#include "ui/register_types.h"
#include "ui_fixture.h"

namespace test {
namespace {

using kiln::Vector2;
using kiln::Vector3;
namespace Helper = hbr::RectTransformHelper;

class LayoutTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hbr::RegisterUiTypes();
    }

    /// A text element of `size` on a canvas of scale `scale`.
    kiln::ui::Text& Label(int size, float scale = 1, kiln::FontStyle style = kiln::FontStyle::Normal) {
        kiln::ui::Canvas* canvas = MakeCanvas();
        canvas->SetScaleFactor(scale);
        auto* text = MakeRect(canvas->sceno(), {0, 0}, {200, 40}, "Text")->AddComponent<kiln::ui::Text>();
        text->SetFontSize(size);
        text->SetFontStyle(style);
        return *text;
    }
    /// The advance of each character at a pixel size, in normal style.
    static std::vector<int> Advances(kiln::Font& font, std::u32string_view characters, int size) {
        std::vector<int> advances;
        for (char32_t ch : characters) {
            std::string utf8;
            kiln::AppendUtf8(utf8, ch);
            font.RequestCharactersInTexture(utf8, size);
            kiln::CharacterInfo info;
            EXPECT_TRUE(font.GetCharacterInfo(ch, info, size));
            advances.push_back(info.advance);
        }
        return advances;
    }
    static float Sum(const std::vector<int>& values) {
        float sum = 0;
        for (int value : values) sum += static_cast<float>(value);
        return sum;
    }

    /// A 200 x 100 parent under a canvas of `mode`, and a child rectangle in it.
    kiln::RectTransform& InParent(kiln::ui::RenderMode mode = kiln::ui::RenderMode::ScreenSpaceOverlay,
                                  Vector2 parentSize = {200, 100}) {
        kiln::ui::Canvas* canvas = MakeCanvas();
        canvas->SetRenderMode(mode);
        kiln::Sceno* parent = MakeRect(canvas->sceno(), {0, 0}, parentSize, "Parent");
        return *MakeRect(*parent, {0, 0}, {40, 20})->rectTransform();
    }
    /// The rectangle's corners in its parent's space: lower left, then upper right.
    static std::pair<Vector2, Vector2> Edges(const kiln::RectTransform& rect) {
        const kiln::Rect area = rect.rect();
        const Vector2 at(rect.localPosition());
        return {at + Vector2(area.xMin(), area.yMin()), at + Vector2(area.xMax(), area.yMax())};
    }
    static void ExpectNear(Vector2 actual, Vector2 expected, float tolerance) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }
};

// ---- text measuring ----

TEST_F(LayoutTest, FilteringRemovesTheStylingTagsWhateverTheirCaseAndKeepsTheRest) {
    const struct {
        const char* text;
        const char* filtered;
    } cases[] = {
        {"<color=#ff0000>red</COLOR>", "red"},
        {"<B>bold</b> <sprite=3>", "bold <sprite=3>"},
        {"<size=30><i>big</i></size>", "big"},
        {"<material=1>m</material><quad size=20 x=0 y=0 width=1 height=1>", "m"},
        // A name is matched at the start of a tag, as the patterns do.
        {"<bright>x</bright>", "x</bright>"},
        {"a < b > c", "a < b > c"},
        {"<color=red", "<color=red"},
        {"</b", "</b"},
        {"<b<b>>", ">"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hbr::CalTextWidth::Filter(c.text), c.filtered) << c.text;
}

TEST_F(LayoutTest, AWidthIsTheSumOfTheAdvancesAtTheElementsSizeAndIsKeptForCallsWithoutOne) {
    PutDefaultFont();
    kiln::ui::Text& label = Label(18);
    kiln::Font& font = *label.font();
    const float expected = Sum(Advances(font, U"Hi 你好", 18));
    EXPECT_FLOAT_EQ(hbr::CalTextWidth::Cal("Hi 你好", &label), expected);
    EXPECT_FLOAT_EQ(hbr::CalTextWidth::Cal("<color=#00ff00>Hi</color> <b>你好</b>", &label), expected);
    // The element's font and size serve the next call that gives none.
    EXPECT_FLOAT_EQ(hbr::CalTextWidth::Cal("Hi 你好", nullptr), expected);
    EXPECT_EQ(hbr::CalTextWidth::Cal("", &label), 0);
    // A bold element is measured by its normal-style advances, however little else was printed.
    kiln::ui::Text& bold = Label(31, 1, kiln::FontStyle::Bold);
    const float plain = Sum(Advances(font, U"Wide", 31));
    EXPECT_FLOAT_EQ(hbr::CalTextWidth::Cal("Wide", &bold), plain);
}

TEST_F(LayoutTest, LinesAreCountedPerLineFeedAndRoundedUpForEach) {
    PutDefaultFont();
    kiln::ui::Text& label = Label(20);
    const float first = hbr::CalTextWidth::Cal("abcdefghij", &label);
    const float second = hbr::CalTextWidth::Cal("ab", &label);
    ASSERT_GT(first, 2.5f * second);
    // Widths of 250 and 90 against 100: three lines and one.
    const float width = first / 2.5f;
    EXPECT_EQ(hbr::CalTextWidth::CalLineNum("abcdefghij\nab", &label, width), 4);
    // Empty pieces count nothing; a width that wraps nothing leaves a line per piece.
    EXPECT_EQ(hbr::CalTextWidth::CalLineNum("\nabcdefghij\n\n", &label, width), 3);
    EXPECT_EQ(hbr::CalTextWidth::CalLineNum("abcdefghij\nab", &label, 0), 2);
    EXPECT_EQ(
        hbr::CalTextWidth::CalLineNum("abcdefghij\nab", &label, std::numeric_limits<float>::quiet_NaN()), 2);
    EXPECT_EQ(hbr::CalTextWidth::CalLineNum("", &label, width), 0);
}

TEST_F(LayoutTest, EachCharactersWidthIsItsAdvanceInTheElementsUnits) {
    PutDefaultFont();
    // On a canvas of scale 2 a size of 12 is drawn at 24 pixels, half of which make a unit.
    kiln::ui::Text& label = Label(12, 2);
    const std::vector<int> advances = Advances(*label.font(), U"你好世界", 24);
    const std::vector<float> widths =
        hbr::CalTextWidth::CalBatch("<color=red>你好</color><b>世界</b>", &label);
    ASSERT_EQ(widths.size(), 4u);
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_FLOAT_EQ(widths[i], static_cast<float>(advances[i]) / 2) << i;
    // Bytes that are no UTF-8 are a character each; nothing is no list.
    EXPECT_EQ(hbr::CalTextWidth::CalBatch("a\xff\xfe", &label).size(), 3u);
    EXPECT_TRUE(hbr::CalTextWidth::CalBatch("", &label).empty());
    EXPECT_THROW(hbr::CalTextWidth::CalBatch("a", nullptr), std::invalid_argument);
    // A long text with a tag left open measures without end.
    const std::string longText = "<color=red" + std::string(100000, 'x');
    EXPECT_EQ(hbr::CalTextWidth::CalBatch(longText, &label).size(), longText.size());
}

TEST_F(LayoutTest, WithoutAnyFontTheCommonFontOfTheResourceManagerMeasures) {
    kiln::RegisterTextTypes();
    kiln::RegisterAssetTypes();
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Put("resources/guidesc/font/droidsansfallback.ttf", bytes.str());
    hbr::res::ResMgr::Init();
    // The package has no default font, so the element has none.
    kiln::ui::Text& label = Label(16);
    ASSERT_EQ(label.font(), nullptr);
    hbr::test::LogCapture log;
    const std::vector<float> widths = hbr::CalTextWidth::CalBatch("ab", &label);
    ASSERT_NE(label.font(), nullptr);
    EXPECT_EQ(label.font(), hbr::res::ResMgr::GetFont().Raw());
    EXPECT_EQ(log.Count("Error\t字体资源缺失，请修正"), 1);
    const std::vector<int> advances = Advances(*label.font(), U"ab", 16);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_FLOAT_EQ(widths[0], static_cast<float>(advances[0]));
    EXPECT_FLOAT_EQ(hbr::CalTextWidth::Cal("ab", nullptr), Sum(advances));
}

// ---- margins, pivots and anchors ----

TEST_F(LayoutTest, MarginsInsetTheTopAndBottomWhileLeftAndRightMoveTheOppositeEdgesOut) {
    const struct {
        Helper::MARGIN type;
        Vector2 lowerLeft, upperRight;
    } cases[] = {{Helper::MARGIN::TOP, {0, 0}, {200, 90}},
                 {Helper::MARGIN::BOTTOM, {0, 10}, {200, 100}},
                 {Helper::MARGIN::LEFT, {0, 0}, {210, 100}},
                 {Helper::MARGIN::RIGHT, {-10, 0}, {200, 100}}};
    for (const auto& c : cases) {
        kiln::RectTransform& rect = InParent();
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({1, 1});
        rect.SetSizeDelta({0, 0});
        Helper::SetMargin(rect, static_cast<std::int32_t>(c.type), 10);
        // The parent's lower-left corner is at (-100, -50) of its centre.
        const auto [lowerLeft, upperRight] = Edges(rect);
        ExpectNear(lowerLeft + Vector2(100, 50), c.lowerLeft, 1e-4f);
        ExpectNear(upperRight + Vector2(100, 50), c.upperRight, 1e-4f);
    }
    kiln::RectTransform& rect = InParent();
    const auto before = Edges(rect);
    hbr::test::LogCapture log;
    Helper::SetMargin(rect, 4, 10);
    EXPECT_EQ(Edges(rect), before);
    EXPECT_EQ(log.Count("Invalid Margin Type\t4"), 1);
}

TEST_F(LayoutTest, SmartAnchorsKeepTheRectangleOnScreenToTheWholeUnit) {
    // Parents of odd sizes, so that the anchors fall between whole units.
    for (const Vector2 parentSize : {Vector2(301, 157), Vector2(200, 100), Vector2(33.3f, 77.7f)}) {
        kiln::RectTransform& rect = InParent(kiln::ui::RenderMode::ScreenSpaceOverlay, parentSize);
        rect.SetAnchoredPosition({7, -3});
        const auto [lowerLeft, upperRight] = Edges(rect);
        Helper::SetAnchorSmart(rect, 0.87f, 0.81f, true, true);
        Helper::SetAnchorSmart(rect, 0.13f, 0.29f, false, true);
        const auto [newLowerLeft, newUpperRight] = Edges(rect);
        ExpectNear(newLowerLeft, lowerLeft, 0.05f);
        ExpectNear(newUpperRight, upperRight, 0.05f);
        // The anchors moved the edges by whole units.
        for (int axis = 0; axis < 2; ++axis) {
            const float offsetMin = rect.offsetMin()[axis], offsetMax = rect.offsetMax()[axis];
            EXPECT_NEAR(offsetMin - std::round(offsetMin), 0, 0.05f) << parentSize.x;
            EXPECT_NEAR(offsetMax - std::round(offsetMax), 0, 0.05f) << parentSize.x;
        }
    }
    // In the world nothing is snapped: the anchors are as given.
    kiln::RectTransform& rect = InParent(kiln::ui::RenderMode::WorldSpace, {301, 157});
    const auto before = Edges(rect);
    Helper::SetAnchorSmart(rect, 0.87f, 0, true, true);
    EXPECT_FLOAT_EQ(rect.anchorMax().x, 0.87f);
    ExpectNear(Edges(rect).second, before.second, 1e-3f);
}

TEST_F(LayoutTest, AnchorsAreClampedKeptFromCrossingAndWithoutSmartMoveTheRectangle) {
    kiln::RectTransform& rect = InParent();
    rect.SetAnchorMin({0.4f, 0.4f});
    rect.SetAnchorMax({0.6f, 0.6f});
    Helper::SetAnchorSmart(rect, 1.5f, 0, true, false);
    Helper::SetAnchorSmart(rect, 0.1f, 1, true, false);
    EXPECT_EQ(rect.anchorMax(), Vector2(1, 0.4f));
    Helper::SetAnchorSmart(rect, -1, 0, false, false);
    Helper::SetAnchorSmart(rect, 0.9f, 1, false, false);
    EXPECT_EQ(rect.anchorMin(), Vector2(0, 0.4f));
    // Not smart: the offsets stay, so the rectangle grows with its anchors.
    EXPECT_EQ(rect.sizeDelta(), Vector2(40, 20));
    EXPECT_FLOAT_EQ(rect.rect().width, 240);

    // Both anchors at once cross past each other in the order that keeps them apart.
    kiln::RectTransform& moved = InParent();
    const auto before = Edges(moved);
    Helper::SetAnchorSmart(moved, Vector2(0.8f, 0.1f), Vector2(0.9f, 0.2f));
    EXPECT_FLOAT_EQ(moved.anchorMin().x, 0.8f);
    EXPECT_FLOAT_EQ(moved.anchorMin().y, 0.1f);
    EXPECT_FLOAT_EQ(moved.anchorMax().x, 0.9f);
    EXPECT_FLOAT_EQ(moved.anchorMax().y, 0.2f);
    ExpectNear(Edges(moved).first, before.first, 0.05f);
    ExpectNear(Edges(moved).second, before.second, 0.05f);

    EXPECT_THROW(Helper::SetAnchorSmart(rect, 0.5f, 2, true, true), std::invalid_argument);
    EXPECT_THROW(Helper::SetPivotSmart(rect, 0.5f, -1, true, true), std::invalid_argument);
}

TEST_F(LayoutTest, ASmartAnchorInAParentOfNoSizeStaysANumber) {
    kiln::RectTransform& rect = InParent(kiln::ui::RenderMode::ScreenSpaceOverlay, {0, 0});
    Helper::SetAnchorSmart(rect, 0.7f, 0.3f, true, true);
    EXPECT_FLOAT_EQ(rect.anchorMax().x, 0.7f);
    EXPECT_FLOAT_EQ(rect.anchorMax().y, 0.5f);
    EXPECT_EQ(rect.sizeDelta(), Vector2(40, 20));
}

TEST_F(LayoutTest, ASmartPivotLeavesTheRectangleWhereItIsAndAPlainOneMovesIt) {
    kiln::RectTransform& rect = InParent();
    rect.SetAnchorMin({0.2f, 0.1f});
    rect.SetAnchorMax({0.7f, 0.3f});
    rect.SetAnchoredPosition({5, 6});
    const auto before = Edges(rect);
    const Vector3 world = rect.position();
    Helper::SetPivotSmart(rect, {0, 1}, true);
    EXPECT_EQ(rect.pivot(), Vector2(0, 1));
    ExpectNear(Edges(rect).first, before.first, 1e-4f);
    ExpectNear(Edges(rect).second, before.second, 1e-4f);
    // The world-based corner form keeps it too, and the depth.
    Helper::SetPivotSmart(rect, 0.75f, 0, true, false);
    ExpectNear(Edges(rect).first, before.first, 1e-3f);
    EXPECT_FLOAT_EQ(rect.position().z, world.z);
    // Not smart: the anchored position stays, so the rectangle moves by the pivot's change times the
    // size beyond its anchors.
    Helper::SetPivotSmart(rect, 0.25f, 0, false, true);
    EXPECT_NEAR(Edges(rect).first.x - before.first.x, 0.5f * rect.sizeDelta().x, 1e-3f);
}

TEST_F(LayoutTest, RoundingGoesHalfUp) {
    const struct { float value, rounded; } cases[] = {{2.5f, 3}, {-2.5f, -2}, {1.49f, 1}, {-0.51f, -1}};
    for (const auto& c : cases) EXPECT_EQ(Helper::Round(c.value), c.rounded) << c.value;
}

// ---- fitting ----

TEST_F(LayoutTest, ARectangleIsFittedToTheRightAndBottomOfItsActiveChildren) {
    kiln::Sceno& parent = *MakeRect(MakeCanvas()->sceno(), {0, 0}, {5, 5}, "Parent");
    Helper::RecalculateSize(parent);
    EXPECT_EQ(parent.rectTransform()->sizeDelta(), Vector2(0, 0));
    MakeRect(parent, {10, -20}, {100, 30});
    Helper::RecalculateSize(parent);
    EXPECT_EQ(parent.rectTransform()->sizeDelta(), Vector2(110, 50));
    MakeRect(parent, {-200, 300}, {10, 10});
    MakeRect(parent, {300, -300}, {10, 10})->SetActive(false);
    (new kiln::Sceno("Plain"))->transform().SetParent(&parent.transform(), false);
    Helper::RecalculateSize(parent);
    EXPECT_EQ(parent.rectTransform()->sizeDelta(), Vector2(110, 50));
    // A plain object has no rectangle to fit.
    Helper::RecalculateSize(*new kiln::Sceno("Plain"));
}

TEST_F(LayoutTest, ThePreferredSizeIsWhatTheElementsOnTheObjectAskFor) {
    PutDefaultFont();
    kiln::ui::Text& label = Label(20);
    label.SetText("preferred");
    const kiln::Rect size = Helper::GetPreferredSize(label.rectTransform());
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_FLOAT_EQ(size.width, label.preferredWidth());
    EXPECT_FLOAT_EQ(size.height, label.preferredHeight());
    EXPECT_GT(size.width, 0);
    label.SetEnabled(false);
    EXPECT_EQ(Helper::GetPreferredSize(label.rectTransform()).width, 0);
}

// ---- scroll grids ----

class ScrollGridTest : public LayoutTest {
protected:
    /// A 300 x 120 view with a scroll rect, and a content rectangle of `size` in it.
    kiln::RectTransform& Content(Vector2 size) {
        kiln::Sceno* view = MakeRect(MakeCanvas()->sceno(), {0, 0}, {300, 120}, "View");
        scroll = view->AddComponent<kiln::ui::ScrollRect>();
        kiln::RectTransform& content = *MakeRect(*view, {0, 0}, size, "Content")->rectTransform();
        scroll->SetContent(&content);
        return content;
    }
    /// A child of `size`, anchored at the content's top-left corner.
    static kiln::RectTransform& Cell(kiln::RectTransform& content, Vector2 size, bool active = true) {
        kiln::RectTransform& cell = *MakeRect(content.sceno(), {0, 0}, size, "Cell")->rectTransform();
        cell.SetAnchorMin({0, 1});
        cell.SetAnchorMax({0, 1});
        cell.sceno().SetActive(active);
        return cell;
    }
    kiln::ui::ScrollRect* scroll = nullptr;
};

TEST_F(ScrollGridTest, ColumnsOfRowCellsTakeTheirFirstChildsWidthAndSizeTheContent) {
    kiln::RectTransform& content = Content({100, 100});
    std::vector<kiln::RectTransform*> cells;
    for (const float width : {30, 40, 50, 60, 70}) cells.push_back(&Cell(content, {width, 10}));
    auto* grid = content.sceno().AddComponent<hbr::HorScrollCtrl>();
    grid->CellSize = {0, 50};
    Frames(1);
    EXPECT_EQ(grid->row, 2);
    EXPECT_EQ(grid->ChildCount, 5);
    // Three columns of 30, 50 and 70.
    const Vector3 expected[] = {{15, -25, 0}, {15, -75, 0}, {55, -25, 0}, {55, -75, 0}, {115, -25, 0}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->anchoredPosition3D(), expected[i]) << i;
        EXPECT_EQ(cells[i]->sizeDelta().y, 50) << i;
    }
    EXPECT_EQ(cells[1]->sizeDelta().x, 40);
    EXPECT_FLOAT_EQ(content.rect().width, 150);
    // No placement asked: the content stays and so does its scroll rect.
    EXPECT_EQ(content.anchoredPosition(), Vector2(0, 0));
    EXPECT_TRUE(scroll->enabled());
}

TEST_F(ScrollGridTest, AGroupWhoseFirstChildIsInactiveIsLeftOutWhole) {
    kiln::RectTransform& content = Content({100, 100});
    Cell(content, {30, 10});
    Cell(content, {30, 10});
    kiln::RectTransform& hidden = Cell(content, {40, 10}, false);
    kiln::RectTransform& hiddensPartner = Cell(content, {40, 10});
    kiln::RectTransform& last = Cell(content, {50, 10});
    auto* grid = content.sceno().AddComponent<hbr::HorScrollCtrl>();
    grid->CellSize = {0, 50};
    Frames(1);
    EXPECT_EQ(hidden.anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(hiddensPartner.anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(last.anchoredPosition3D(), Vector3(55, -25, 0));
    EXPECT_FLOAT_EQ(content.rect().width, 80);
}

TEST_F(ScrollGridTest, RowsOfColumnCellsTakeTheirFirstChildsHeightAndSizeTheContent) {
    kiln::RectTransform& content = Content({90, 40});
    std::vector<kiln::RectTransform*> cells;
    for (const float height : {10, 20, 30, 40}) cells.push_back(&Cell(content, {10, height}));
    auto* grid = content.sceno().AddComponent<hbr::VerScrollCtrl>();
    grid->CellSize = {30, 0};
    Frames(1);
    EXPECT_EQ(grid->column, 3);
    const Vector3 expected[] = {{15, -5, 0}, {45, -5, 0}, {75, -5, 0}, {15, -30, 0}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->anchoredPosition3D(), expected[i]) << i;
        EXPECT_EQ(cells[i]->sizeDelta().x, 30) << i;
    }
    EXPECT_EQ(cells[1]->sizeDelta().y, 20);
    EXPECT_FLOAT_EQ(content.rect().height, 50);
}

TEST_F(ScrollGridTest, ShortContentGoesToItsEndAndOnlyContentThatDoesNotFitScrolls) {
    const struct {
        bool first, middle, last;
        int cells;
        float x;
        bool scrolls;
    } cases[] = {
        // 300 wide views; cells of 50.
        {true, false, false, 2, -100, false}, {false, false, true, 2, 100, false},
        {false, true, true, 2, 0, false},     {true, false, false, 8, 50, true},
        {false, false, false, 2, 0, true},
    };
    for (const auto& c : cases) {
        kiln::RectTransform& content = Content({100, 50});
        for (int i = 0; i < c.cells; ++i) Cell(content, {50, 10});
        auto* grid = content.sceno().AddComponent<hbr::HorScrollCtrl>();
        grid->CellSize = {0, 50};
        grid->FirstAtLeft = c.first;
        grid->MidAtCenter = c.middle;
        grid->LastAtRight = c.last;
        Frames(1);
        EXPECT_FLOAT_EQ(content.anchoredPosition().x, c.x) << c.cells;
        EXPECT_EQ(scroll->enabled(), c.scrolls) << c.cells;
    }
    // Vertically the first end is the top one.
    kiln::RectTransform& content = Content({100, 50});
    Cell(content, {10, 20});
    auto* grid = content.sceno().AddComponent<hbr::VerScrollCtrl>();
    grid->CellSize = {100, 0};
    grid->FirstAtTop = true;
    Frames(1);
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 50);
    EXPECT_FALSE(scroll->enabled());
}

TEST_F(ScrollGridTest, ANewChildOrARequestLaysOutAgainAndInactiveChildrenCanBeCleanedAway) {
    kiln::RectTransform& content = Content({100, 50});
    Cell(content, {50, 10});
    auto* grid = content.sceno().AddComponent<hbr::HorScrollCtrl>();
    grid->CellSize = {0, 50};
    grid->AutoCleanUnActive = true;
    Frames(1);
    kiln::RectTransform& added = Cell(content, {20, 10});
    Frames(1);
    EXPECT_EQ(added.anchoredPosition3D(), Vector3(60, -25, 0));
    EXPECT_FLOAT_EQ(content.rect().width, 70);

    added.SetSizeDelta({30, 10});
    Frames(1);
    EXPECT_FLOAT_EQ(content.rect().width, 70);
    grid->NeedRef = true;
    Frames(1);
    EXPECT_FALSE(grid->NeedRef);
    EXPECT_FLOAT_EQ(content.rect().width, 80);

    // The inactive child goes at the end of the frame that finds it, and the next lays out again.
    added.sceno().SetActive(false);
    grid->NeedRef = true;
    Frames(2);
    EXPECT_EQ(content.childCount(), 1);
    EXPECT_EQ(grid->ChildCount, 1);
}

TEST_F(ScrollGridTest, CellsAndRectanglesOfNoSizeLayOutWithoutEnd) {
    kiln::RectTransform& flat = Content({100, 0});
    Cell(flat, {10, 10});
    Cell(flat, {10, 10});
    auto* grid = flat.sceno().AddComponent<hbr::HorScrollCtrl>();
    grid->CellSize = {0, 50};
    Frames(1);
    EXPECT_EQ(grid->row, 1);
    EXPECT_FLOAT_EQ(flat.rect().width, 20);
    // A cell of no height puts every child in one column.
    kiln::RectTransform& content = Content({100, 100});
    Cell(content, {10, 10});
    Cell(content, {10, 10});
    auto* loose = content.sceno().AddComponent<hbr::HorScrollCtrl>();
    Frames(1);
    EXPECT_GT(loose->row, 2);
    EXPECT_FLOAT_EQ(content.rect().width, 10);
    EXPECT_EQ(hbr::ScrollGridCtrl::CellsPerGroup(std::numeric_limits<float>::quiet_NaN(), 5), 1);
    EXPECT_EQ(hbr::ScrollGridCtrl::CellsPerGroup(-40, 5), 1);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace test

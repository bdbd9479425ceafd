// State holders: one child shown per state, the control states with their substitutes, size and scale
// through fills or rects, and the sorting agents.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/transform.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/ui/canvas.h"
#include "ui/controls/k_button.h"
#include "ui/state/sort_ordered_renderer_agent.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_facade.h"
#include "ui/wrappers/image_wrapper.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::StateChangeable;
using hbr::ui::StateImage;
namespace Facade = hbr::ui::StateChangeableFacade;

// Exercises state holders, the facade that switches every holder below a control, and the sorting
// agents. A holder test names child objects after states, adds the holder to their parent, changes
// the state and then reads which children are active. The facade tests put several holders under
// one control, so one request reaches holders with different sets of states. The image tests put a
// StateImage beside an image and watch the fill amount instead of the rect. The agent test builds
// a small tree, names its root and lets a frame run before it reads the numbers.
class StateVisualsTest : public WidgetTest {
protected:
    /// A holder with one child per name, the first shown.
    template <class H = StateChangeable>
    H* MakeHolder(kiln::Sceno& parent, std::vector<const char*> states) {
        kiln::Sceno* object = Child(parent, "Holder");
        // The children are made before the holder is added, and only the first is active. Names
        // may repeat, which gives two children for one state.
        for (std::size_t i = 0; i < states.size(); ++i) Child(*object, states[i])->SetActive(i == 0);
        return object->AddComponent<H>();
    }
    /// The names of the shown children.
    static std::string Shown(StateChangeable& holder) {
        std::string names;
        // Reads activeSelf of the direct children in hierarchy order, so a child still counts as
        // shown when something above it is inactive. Duplicates are listed twice, as in
        // "down,down".
        for (kiln::Transform* child : holder.transform().Children())
            if (child->Owner()->activeSelf()) names += (names.empty() ? "" : ",") + child->Owner()->Name();
        return names;
    }
};

TEST_F(StateVisualsTest, AHolderShowsTheChildrenOfItsStateAndKeepsItForAStateItLacks) {
    StateChangeable* holder = MakeHolder(canvas->sceno(), {"normal", "over", "down", "down"});
    // Counts children rather than distinct names: the two "down" children make four.
    EXPECT_EQ(holder->StateCount(), 4);
    EXPECT_EQ(holder->State(), "normal");
    holder->SetState("down");
    EXPECT_EQ(Shown(*holder), "down,down");
    holder->SetState("disable");
    // A state with no child is refused as a whole: neither the state nor the shown children
    // change.
    EXPECT_EQ(holder->State(), "down");
    EXPECT_EQ(Shown(*holder), "down,down");
    EXPECT_EQ(holder->GetStateSceno(1)->Name(), "over");
    EXPECT_EQ(holder->GetStateSceno(5), nullptr);
    EXPECT_EQ(holder->GetStateSceno(-1), nullptr);
    // Two children carry the name "down", at indices 2 and 3; the first of them is the current
    // object.
    EXPECT_EQ(holder->GetCurrentStateSceno(), holder->GetStateSceno(2));

    // Without children its one state is its own object.
    StateChangeable* alone = Child(canvas->sceno(), "Alone")->AddComponent<StateChangeable>();
    EXPECT_EQ(alone->StateCount(), 1);
    EXPECT_TRUE(alone->HasState("normal"));
    EXPECT_EQ(alone->GetStateSceno("normal"), &alone->sceno());
    // Here the state object is the holder itself, so setting the state must not switch it off.
    alone->SetState("normal");
    EXPECT_TRUE(alone->sceno().activeSelf());
}

TEST_F(StateVisualsTest, EveryHolderBelowAControlIsAskedForTheStateAndFallsBackOnItsOwn) {
    kiln::Sceno* control = Child(canvas->sceno(), "Control");
    StateChangeable* onlyNormal = MakeHolder(*control, {"normal"});
    StateChangeable* withDown = MakeHolder(*control, {"normal", "down"});
    StateChangeable* noNormal = MakeHolder(*control, {"over", "down"});
    Facade::ChangeState(*control, "down");
    EXPECT_EQ(onlyNormal->State(), "normal");
    EXPECT_EQ(withDown->State(), "down");
    EXPECT_EQ(noNormal->State(), "down");
    Facade::ChangeState(*control, "disable");  // Its substitute is "normal", which the third lacks.
    // This holder has no "disable" child, so it took the substitute "normal" and left "down".
    EXPECT_EQ(withDown->State(), "normal");
    EXPECT_EQ(noNormal->State(), "down");

    const struct {
        std::vector<const char*> states;
        const char* asked;
        // The state expected back from the lookup. It follows the state asked for and not the
        // order of the children: {"down", "over"} asked for "normal" gives "over", although "down"
        // comes first. "pressed" comes back unchanged from a holder that lacks it.
        const char* substitute;
    } cases[] = {{{"normal", "over", "down"}, "disable", "normal"},
                 {{"down", "over"}, "normal", "over"},
                 {{"down"}, "over", "down"},
                 {{"normal"}, "down", "normal"},
                 {{"normal"}, "pressed", "pressed"}};
    // Each pass leaves one more holder under the control, so the ChangeState further down reaches
    // these as well.
    for (const auto& c : cases)
        EXPECT_EQ(Facade::GetSubstituteState(*MakeHolder(*control, c.states), c.asked), c.substitute)
            << c.asked;

    // A holder below a hidden state is not asked.
    StateChangeable* hidden = MakeHolder(*withDown->GetStateSceno("down"), {"normal", "down"});
    // withDown was left in "normal" by the "disable" call, so its "down" child is inactive when
    // this request starts. The holder below that child keeps "normal" even though withDown has a
    // "down" state to switch to in the same request.
    Facade::ChangeState(*control, "down");
    EXPECT_EQ(hidden->State(), "normal");
}

TEST_F(StateVisualsTest, AFilledImageShowsScaleAndSizeAsItsFillAndAlignsToItsOrigin) {
    kiln::Sceno* bar = Child(canvas->sceno(), "Bar", {0, 0}, {200, 20});
    auto* image = bar->AddComponent<hbr::ui::ImageWrapper>();
    image->SetType(kiln::ui::Image::Type::Filled);
    image->SetFillMethod(kiln::ui::Image::FillMethod::Horizontal);
    auto* holder = bar->AddComponent<StateImage>();
    holder->SetScale({0.3f, 1, 1});
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.3f);
    // 50 of the rect's 200 units gives a fill of 0.25.
    holder->SetSize({50, 20});
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    // The size reads back from the fill, 0.25 * 200 = 50, and not from the rect, which is still
    // 200 wide.
    EXPECT_EQ(holder->Size(), (kiln::Vector2{50, 20}));
    EXPECT_EQ(bar->rectTransform()->sizeDelta(), (kiln::Vector2{200, 20}));  // The rect stays.

    // Sliced and filled from the right: aligning moves it by the part not shown.
    image->SetType(kiln::ui::Image::Type::Sliced);
    image->SetSlicedFilled(true);
    image->SetFillOrigin(1);
    // A quarter of 200 is shown, so 150 units are not; Align moves the rect from x 0 to -150.
    holder->SetScale({0.25f, 1, 1});
    holder->Align();
    EXPECT_FLOAT_EQ(bar->rectTransform()->anchoredPosition().x, -150);

    // SlicedFilled on the state image: a radial 360 image fills horizontally instead.
    auto* radial = Child(canvas->sceno(), "Radial")->AddComponent<hbr::ui::ImageWrapper>();
    radial->SetType(kiln::ui::Image::Type::Filled);
    auto* ring = radial->Owner()->AddComponent<StateImage>();
    EXPECT_FALSE(ring->SlicedFilled());
    ring->SetSlicedFilled(true);
    EXPECT_TRUE(ring->SlicedFilled());
    EXPECT_EQ(radial->fillMethod(), kiln::ui::Image::FillMethod::Horizontal);
    ring->SetAlpha(1.5f);
    // Alpha is clamped to 1 before it is stored and written to the image's colour.
    EXPECT_EQ(ring->Alpha(), 1);
    EXPECT_EQ(radial->color().a, 1);
    ring->SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(radial->color().a, 0.25f);
}

TEST_F(StateVisualsTest, WithoutAFilledImageSizeScaleAndTurnGoToEveryActiveRectBelow) {
    StateChangeable* holder = MakeHolder(canvas->sceno(), {"normal", "down"});
    holder->SetSize({30, 40});
    holder->SetScale({2, 2, 1});
    holder->SetRotationZ(90);
    kiln::RectTransform& shown = *holder->GetStateSceno("normal")->rectTransform();
    kiln::RectTransform& hidden = *holder->GetStateSceno("down")->rectTransform();
    EXPECT_EQ(shown.sizeDelta(), (kiln::Vector2{30, 40}));
    EXPECT_EQ(shown.localScale(), (kiln::Vector3{2, 2, 1}));
    EXPECT_NEAR(holder->RotationZ(), 90, 1e-3);
    // The inactive state was passed over and keeps the 20 x 20 it was created with.
    EXPECT_EQ(hidden.sizeDelta(), (kiln::Vector2{20, 20}));
    EXPECT_EQ(holder->Size(), (kiln::Vector2{30, 40}));
    EXPECT_EQ(holder->Scale(), (kiln::Vector3{2, 2, 1}));
}

TEST_F(StateVisualsTest, AgentsAreNumberedInHierarchyOrderOnceAFrame) {
    kiln::Sceno* root = Child(canvas->sceno(), "UIRoot");
    std::vector<hbr::ui::SortOrderedRendererAgent*> agents;
    kiln::Sceno* parent = root;
    for (int i = 0; i < 10; ++i) {
        // Every third object hangs from the root and the others from the object made just before,
        // which gives chains of three: 3 holds 4, and 4 holds 5. Object 9 stands alone.
        kiln::Sceno* object = Child(i % 3 == 0 ? *root : *parent, "Agent");
        // The canvas and the renderer are added before the agent on the same object, so both are
        // there when the agent first runs.
        if (i == 4) object->AddComponent<kiln::ui::Canvas>();
        if (i == 5) object->AddComponent<kiln::MeshRenderer>();
        agents.push_back(object->AddComponent<hbr::ui::SortOrderedRendererAgent>());
        parent = object;
    }
    Frames();  // No root yet: one error for the frame however many agents woke.
    EXPECT_EQ(log.Count("必须设定UI根节点！"), 1);

    hbr::ui::SortOrderedRendererAgent::SetUI_ROOT(root);
    hbr::ui::SortOrderedRendererAgent::RebuildAll();
    Frames();
    // Depth first: 0 (1 (2)), 3 (4 (5)), 6 (7 (8)), 9.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(agents[i]->order, i);
    // An agent passes its number on to the canvas or renderer on its own object.
    EXPECT_EQ(agents[4]->GetComponent<kiln::ui::Canvas>()->sortingOrder(), 4);
    EXPECT_EQ(agents[5]->GetComponent<kiln::MeshRenderer>()->sortingOrder(), 5);
}

}  // namespace
}  // namespace test

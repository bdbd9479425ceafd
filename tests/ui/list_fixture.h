#pragma once
// Grid lists on the widget canvas: a list whose top-left corner is the canvas's centre, over an item
// template that is a small image anchored to the list's top-left corner and kept inactive, as templates
// are.

#include <cstdint>
#include <variant>
#include <vector>

#include "kiln/core/transform.h"
#include "kiln/ui/image.h"
#include "ui/list/k_list.h"
#include "widget_fixture.h"

namespace test {

class ListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The log writes the run's first error twice; counts of the errors a test makes start after it.
        hbr::Log::LineError("the run's first error");
    }

    /// A list of type L at `position` from the canvas's centre, its item template "item" an image of
    /// `itemSize` with its pivot at `pivot`.
    template <class L = hbr::ui::KList>
    L* MakeList(kiln::Vector2 itemSize, kiln::Vector2 position = {0, 0}, kiln::Vector2 pivot = {0.5f, 0.5f},
                kiln::Sceno* parent = nullptr) {
        kiln::Sceno* object = Child(parent ? *parent : canvas->sceno(), "List", position, {0, 0});
        object->rectTransform()->SetPivot({0, 1});
        kiln::ui::Image* image = MakeImage(*object, {0, 0}, itemSize);
        kiln::Sceno& item = image->sceno();
        item.SetName("item");
        item.rectTransform()->SetAnchorMin({0, 1});
        item.rectTransform()->SetAnchorMax({0, 1});
        item.rectTransform()->SetPivot(pivot);
        item.SetActive(false);
        return object->AddComponent<L>();
    }

    /// The data index each item shows: the number it holds, or -1 while it is hidden.
    static std::vector<std::int64_t> Shown(const hbr::ui::KList& list) {
        std::vector<std::int64_t> shown;
        for (const auto& item : list.ItemList()) {
            const auto* number = std::get_if<std::int64_t>(&item->Data());
            shown.push_back(item->Visible() && number ? *number : -1);
        }
        return shown;
    }
    /// first, first + 1, ..., with -1 for every index at or past `end`.
    static std::vector<std::int64_t> Span(std::int64_t first, std::int64_t count, std::int64_t end) {
        std::vector<std::int64_t> run;
        for (std::int64_t i = 0; i < count; ++i) run.push_back(first + i < end ? first + i : -1);
        return run;
    }
    /// The top-left corner of an item's rectangle, from the list's top-left corner (y downwards).
    static kiln::Vector2 Corner(const hbr::ui::KListItem& item) {
        const kiln::RectTransform& rect = *item.sceno().rectTransform();
        const kiln::Vector2 size = rect.sizeDelta();
        return {rect.anchoredPosition().x - rect.pivot().x * size.x,
                -(rect.anchoredPosition().y + (1 - rect.pivot().y) * size.y)};
    }
};

}  // namespace test

// Page turns of a pageable list of 100,000 values against the same turns over 100 values. A turn moves
// one page of the three pages of items and binds it to new data, so it costs the same whatever the
// length of the data, and it copies no object.

#include <memory>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/object.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/ui/register_types.h"
#include "ui/list/k_pageable_list.h"
#include "ui/list/list_data.h"
#include "ui/register_types.h"

namespace hbr::bench {
namespace {

constexpr int turns = 20'000;

/// Turns between two pages in the middle of `values` values, 10 items a page, with a refresh action on
/// every item, as the scripts set one.
void PageTurns(Stopwatch& watch, int values) {
    kiln::RegisterCoreTypes();
    kiln::ui::RegisterUiTypes();
    hbr::RegisterUiTypes();
    auto* object = new kiln::Sceno("List", true);
    auto* item = new kiln::Sceno("item", true);
    item->transform().SetParent(&object->transform(), false);
    item->rectTransform()->SetSizeDelta({120, 100});
    item->SetActive(false);
    auto* list = object->AddComponent<ui::KPageableList>();
    list->SetDirection(ui::KListDirection::LeftToRight, 5, 2);
    list->CreateItems(values, 0);
    const int middle = list->TotalPage() / 2;
    list->SetPage(middle);
    list->SetPage(middle + 1);
    list->SetPage(middle);  // Three pages of items from here on.
    long refreshed = 0;
    for (const auto& made : list->ItemList())
        made->SetRefreshUI([&refreshed](ui::KListItem&, const ui::ItemData&) { ++refreshed; });
    const std::size_t objects = kiln::ObjectStore::Count();

    watch.Start();
    for (int turn = 0; turn < turns; ++turn) list->SetPage(middle + 1 - turn % 2);
    watch.Stop();

    const bool copied = kiln::ObjectStore::Count() != objects;
    const bool inStep = list->GetItemAt(0)->Index() == list->StartDataIndex();
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
    if (copied) throw std::runtime_error("a page turn copied an object");
    if (!inStep || refreshed < static_cast<long>(turns) * 10)
        throw std::runtime_error("the page turns did not rebind the items");
}

}  // namespace

void AddListBenchmarks(Harness& harness) {
    harness.Add({.name = "pageable list page turn over 100,000 values against one over 100",
                 .limit = 1.5,
                 .reference = [](Stopwatch& watch) { PageTurns(watch, 100); },
                 .subject = [](Stopwatch& watch) { PageTurns(watch, 100'000); },
                 .operations = turns,
                 .operation = "a turn"});
}

}  // namespace hbr::bench

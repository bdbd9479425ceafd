/*
 * Keeps each booked object in one of two lists and moves it from the first to the second as the
 * sweep passes, dropping those that are gone or show nothing.
 */
#include "res/sprites/sprite_book.h"

#include <utility>

#include "kiln/core/sceno.h"

namespace hbr::res {

void KList::Push(kiln::Ref<kiln::Sceno> obj) {
    if (static_cast<std::size_t>(idx) < data.size())
        data[idx] = std::move(obj);
    else
        data.push_back(std::move(obj));
    ++idx;
}

bool KList::Next(kiln::Ref<kiln::Sceno>& obj) {
    if (iterator >= idx) {
        obj = nullptr;
        return false;
    }
    obj = std::exchange(data[iterator], nullptr);
    ++iterator;
    return true;
}

void SpriteBook::RecordSprAtlas(const kiln::Ref<kiln::Sceno>& obj, const std::string& atlas) {
    if (atlas.empty()) {
        // The entry stays, so an object given a sprite again before the sweep reaches it is not
        // pushed twice.
        if (const auto found = imageAtlas.find(obj); found != imageAtlas.end()) found->second.clear();
        return;
    }
    const auto [entry, added] = imageAtlas.try_emplace(obj, atlas);
    if (added)
        gcList1.Push(obj);
    else
        entry->second = atlas;
    // Marked at once, because the sweep may already have passed this object.
    whiteAtlas.insert(atlas);
}

bool SpriteBook::GC(int step) {
    kiln::Ref<kiln::Sceno> obj;
    for (int i = 0; i < step; ++i) {
        // Exhaustion shows only on the read past the end: three objects with step 3 give false,
        // and the next call gives true.
        if (!gcList1.Next(obj)) return true;
        const auto found = imageAtlas.find(obj);
        if (found == imageAtlas.end()) continue;
        if (obj && !obj->IsDestroying() && !found->second.empty()) {
            gcList2.Push(obj);
            whiteAtlas.insert(found->second);
        } else {
            imageAtlas.erase(found);
        }
    }
    return false;
}

void SpriteBook::Swap() {
    // Call this only after GC returned true: objects still unread would be overwritten by later
    // pushes and never visited again.
    std::swap(gcList1, gcList2);
    gcList2.Reset();
    whiteAtlas.clear();
}

}  // namespace hbr::res

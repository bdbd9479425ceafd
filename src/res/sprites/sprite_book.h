#pragma once
// The generational book of the scene objects that show an atlas sprite, by which SpriteAtlas's sweep
// tells the atlases still in use from those it may unload. Objects are walked a few at a time from the
// generation being swept (gcList1) into the next one (gcList2); an atlas is in use once a live object
// seen by the walk shows it, or once an object was given one of its sprites, since the last swap.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/object.h"

namespace kiln {
class Sceno;
}

namespace hbr::res {

/// A reusable list of scene objects with a write cursor and a read cursor. A slot is cleared as it is
/// read, so the list keeps no object alive that it has handed out; slots are reused across generations.
class KList {
public:
    KList() { data.reserve(100); }

    void Push(kiln::Ref<kiln::Sceno> obj);
    /// The next object, cleared from its slot; false (and none) once the reader has caught up.
    bool Next(kiln::Ref<kiln::Sceno>& obj);
    /// Both cursors back to 0.
    void Reset() { idx = iterator = 0; }

    std::vector<kiln::Ref<kiln::Sceno>> data;
    std::int32_t idx = 0;       ///< Objects pushed.
    std::int32_t iterator = 0;  ///< The next one to read.
};

class SpriteBook {
public:
    /// With an atlas: the object shows it (recorded in the current generation when new). With none:
    /// a recorded object shows nothing any more; an unrecorded one stays unrecorded.
    void RecordSprAtlas(const kiln::Ref<kiln::Sceno>& obj, const std::string& atlas);
    /// Walks up to `step` objects of the generation; true once it is exhausted.
    bool GC(int step);
    bool IsInUse(const std::string& atlas) const { return whiteAtlas.contains(atlas); }
    /// The next generation becomes the one to sweep, and the in-use set starts empty.
    void Swap();

    KList gcList1;
    KList gcList2;
    std::unordered_set<std::string> whiteAtlas;
    /// Object → the atlas it shows; "" once it shows none.
    std::unordered_map<kiln::Ref<kiln::Sceno>, std::string> imageAtlas;
};

}  // namespace hbr::res

#pragma once
// SpriteAtlas: scripts show icons by naming an atlas and a sprite in it. The atlas named N is the asset
// "texturepack/N/N" (lower-cased). A request for an atlas that is not in memory shows the placeholder
// sprite (ResMgr's SprProxy) at once, asks ResMgr to load the atlas and is applied when the atlas
// arrives; the object's later request replaces a waiting one. A sprite goes on the object's UI image,
// or on its sprite renderer; an empty sprite name puts the atlas texture on its raw image.
//
// Two books let atlases go again. Per category (a name the scripts choose): the atlases it used, so that
// UnloadCategory hands back those no other category holds (unless exempted by AddUnloadAtlas). And the
// sprite book of every object given an atlas picture, swept a few objects at a time by GC: an atlas that
// no live object showed during a whole pass, and that no object was given since, is unloaded.
//
// Every object whose picture this service set is tagged "DymIcon", which ClearSprite looks for. Main
// thread only; atlases arrive from the loader's per-frame work.

#include <cstdint>
#include <deque>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/object.h"
#include "res/sprites/sprite_book.h"

namespace kiln {
class Sceno;
class Sprite;
}  // namespace kiln
namespace kiln::ui {
class Image;
}

namespace hbr::res {

class SpriteAtlasProxy;

class SpriteAtlas {
public:
    /// One pending change of an object's picture.
    struct ChangeSprJob {
        kiln::Ref<kiln::Sceno> Obj;  ///< Cleared when the job goes back to the pool.
        std::string Name;            ///< Empty: the atlas texture on a raw image.
        std::string Path;            ///< The lower-cased atlas path.
        std::string Category;
        bool NativeSize = true;
    };

    /// Everything the service keeps.
    struct State {
        std::unordered_map<std::string, std::vector<kiln::Ref<kiln::Sprite>>> dictSpr;
        /// Sprite names, in the order of dictSpr's sprites; empty where a sprite is missing.
        std::unordered_map<std::string, std::vector<std::string>> dictName;
        std::unordered_map<std::string, std::vector<std::string>> category2Spr;
        std::unordered_map<std::string, std::unordered_set<std::string>> spr2Catetory;
        SpriteBook sprBook;
        std::vector<std::string> ClearAtlas;           ///< The sweep's scratch list.
        std::vector<kiln::ui::Image*> TMP_IMAGE_LIST;  ///< ClearSprite's scratch list.
        std::deque<ChangeSprJob> jobs;                 ///< Every job record made; addresses stay put.
        std::queue<ChangeSprJob*> JobPools;            ///< The free ones.
        std::unordered_map<std::string, std::unordered_set<ChangeSprJob*>> WaitingQueue;
        std::unordered_map<kiln::Ref<kiln::Sceno>, ChangeSprJob*> UniqueDict;
        std::vector<ChangeSprJob*> Temp;               ///< UnloadCategory's scratch list.
        std::string unloadTmp[1];                      ///< The one-entry list handed to ResMgr.
        std::unordered_set<std::string> UNLOAD_ATLAS;  ///< Never unloaded by a category's release.
    };

    static constexpr std::string_view DYM_ICON_TAG = "DymIcon";

    static State& Get();

    /// Shows sprite `name` of atlas `atlasName` on `obj` (the atlas texture with an empty name), now or
    /// when the atlas arrives, sized to its native size when asked. The category books the atlas.
    static void ChangeSprite(kiln::Sceno& obj, std::string_view atlasName, std::string_view name,
                             std::string_view category, bool nativeSize = true);
    /// Blanks every image at and below `obj`, inactive ones too, whose object carries the tag "DymIcon".
    static void ClearSprite(kiln::Sceno& obj);
    /// Advances the sweep by up to `step` objects; a negative step runs a whole pass.
    static void GC(std::int32_t step);
    static void SpriteGc(std::int32_t step) { GC(step); }
    /// Forgets every atlas, category and pending job; the sprite book and the exemptions stay.
    static void Clear();
    /// Records an arrived atlas and runs the jobs that wait for it. An atlas without proxy or sprites is
    /// logged and changes nothing: its jobs go on waiting.
    static void RecordSprAtlas(const std::string& path, const SpriteAtlasProxy* proxy);
    /// Records the sprites of an atlas, without running its jobs.
    static void RecordSprAtlas(const std::string& path, const std::vector<kiln::Ref<kiln::Sprite>>& sprs);
    /// Exempts the atlas named `atlasName` from the release of categories.
    static void AddUnloadAtlas(std::string_view atlasName);
    /// Hands back the category's atlases that no other category holds, and cancels its pending jobs.
    static void UnloadCategory(const std::string& category);
    /// "texturepack/N/N" for the atlas named N, not lower-cased.
    static std::string GetRealSprPath(std::string_view atlasName);

private:
    static ChangeSprJob* GetJob();
    static void ReleaseJob(ChangeSprJob* job);
    static void DoRealJob(const std::string& path, const std::string& name, kiln::Sceno& obj,
                          const std::string& category, bool nativeSize);
    static kiln::Sprite* GetSprite(const std::string& path, const std::string& name);
    static void ApplySpriteChange(kiln::Sceno& obj, kiln::Sprite* sprite, bool nativeSize);
    static void ApplyTexture(const std::string& path, kiln::Sceno& obj, const std::string& category,
                             bool nativeSize);
    static void AddAtlasRef(const std::string& category, const std::string& path);
    static void UnloadRes(const std::string& path);
    static void ShowPlaceholder(kiln::Sceno& obj, bool texture);
};

}  // namespace hbr::res

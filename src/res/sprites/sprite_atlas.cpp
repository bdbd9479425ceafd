/*
 * Turns each request for a picture into an immediate change or a waiting job. ChangeSprite goes
 * straight to DoRealJob when ResMgr has the atlas, and otherwise files one job per object under
 * the atlas path, which RecordSprAtlas runs on arrival. DoRealJob also feeds the category tables
 * and the sprite book, from which UnloadCategory and GC decide what UnloadRes hands back to
 * ResMgr. All of it works on one process-wide State.
 */
#include "res/sprites/sprite_atlas.h"

#include <algorithm>

#include <fmt/format.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/image.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "res/res_mgr.h"
#include "services/log.h"
#include "services/unique_string.h"

namespace hbr::res {
namespace {

// Requests may spell an atlas in any case: "Icons" gives "texturepack/icons/icons", the key it is
// filed under.
std::string AtlasPath(std::string_view atlasName) {
    return UniqueString::ToLower(SpriteAtlas::GetRealSprPath(atlasName));
}

}  // namespace

SpriteAtlas::State& SpriteAtlas::Get() {
    return kiln::ProcessState<State>::Get();
}

std::string SpriteAtlas::GetRealSprPath(std::string_view atlasName) {
    return fmt::format("texturepack/{0}/{1}", atlasName, atlasName);
}

// ---- jobs ----

SpriteAtlas::ChangeSprJob* SpriteAtlas::GetJob() {
    State& state = Get();
    // A pooled record still carries the Name, Path and Category of its last use, so ChangeSprite
    // has to set them all again.
    if (state.JobPools.empty()) return &state.jobs.emplace_back();
    ChangeSprJob* job = state.JobPools.front();
    state.JobPools.pop();
    return job;
}

void SpriteAtlas::ReleaseJob(ChangeSprJob* job) {
    job->Obj = nullptr;
    Get().JobPools.push(job);
}

void SpriteAtlas::ChangeSprite(kiln::Sceno& obj, std::string_view atlasName, std::string_view name,
                               std::string_view category, bool nativeSize) {
    State& state = Get();
    const std::string path = AtlasPath(atlasName);
    const kiln::Ref<kiln::Sceno> key(&obj);
    auto pending = state.UniqueDict.find(key);
    if (ResMgr::IsAssetLoaded(path)) {
        if (pending != state.UniqueDict.end()) {
            ChangeSprJob* job = pending->second;
            if (job->Path == path) {
                // Applied when the atlas is recorded, which its load does next.
                *job = {key, std::string(name), path, std::string(category), nativeSize};
                return;
            }
            // The record is about to be recycled, so it must first leave the old atlas's waiting
            // set; otherwise that atlas's arrival would run whatever request the record holds by
            // then.
            state.WaitingQueue[job->Path].erase(job);
            state.WaitingQueue.try_emplace(path);
            state.UniqueDict.erase(pending);
            ReleaseJob(job);
        }
        DoRealJob(path, std::string(name), obj, std::string(category), nativeSize);
        return;
    }
    ShowPlaceholder(obj, name.empty());
    // The object shows only the placeholder for now, so it must not count as a user of its former
    // atlas.
    state.sprBook.RecordSprAtlas(key, {});
    std::unordered_set<ChangeSprJob*>& waiting = state.WaitingQueue[path];
    ChangeSprJob* job = nullptr;
    if (pending == state.UniqueDict.end()) {
        job = GetJob();
        state.UniqueDict.emplace(key, job);
        job->Obj = key;
        job->Path = path;
    } else {
        job = pending->second;
    }
    // A job waits in one set at a time: when its object turns from "texturepack/a/a" to
    // "texturepack/b/b", it leaves the first set, whose arrival then passes it over. A new job
    // already has the new Path and skips this. The reference `waiting` survives an insertion here
    // because unordered_map does not move its elements.
    if (job->Path != path) state.WaitingQueue[job->Path].erase(job);
    waiting.insert(job);
    *job = {key, std::string(name), path, std::string(category), nativeSize};
    ResMgr::LoadSprAtlas(path);
}

void SpriteAtlas::ShowPlaceholder(kiln::Sceno& obj, bool texture) {
    kiln::Sprite* placeholder = ResMgr::Get().SprProxy.Raw();
    if (texture) {
        if (auto* raw = obj.GetComponent<kiln::ui::RawImage>())
            raw->SetTexture(placeholder ? placeholder->texture() : nullptr);
    } else if (auto* image = obj.GetComponent<kiln::ui::Image>()) {
        image->SetSprite(placeholder);
    } else if (auto* renderer = obj.GetComponent<kiln::SpriteRenderer>()) {
        renderer->SetSprite(placeholder);
    }
}

void SpriteAtlas::DoRealJob(const std::string& path, const std::string& name, kiln::Sceno& obj,
                            const std::string& category, bool nativeSize) {
    if (name.empty()) {
        ApplyTexture(path, obj, category, nativeSize);
    } else {
        kiln::Sprite* sprite = GetSprite(path, name);
        if (!sprite) Log::KilnError(fmt::format("SpriteAtlas: {} has no sprite named {}", path, name));
        // A sprite that was not found is applied as null, which takes the placeholder off; the
        // object is still booked under the atlas below.
        ApplySpriteChange(obj, sprite, nativeSize);
    }
    State& state = Get();
    state.sprBook.RecordSprAtlas(kiln::Ref<kiln::Sceno>(&obj), path);
    AddAtlasRef(category, path);
    if (!obj.CompareTag(DYM_ICON_TAG)) obj.SetTag(std::string(DYM_ICON_TAG));
}

kiln::Sprite* SpriteAtlas::GetSprite(const std::string& path, const std::string& name) {
    State& state = Get();
    // ResMgr can hold an atlas that is not recorded here, for example after Clear. Its first use
    // then records it, which also runs the jobs waiting for it.
    if (!state.dictSpr.contains(path)) {
        const kiln::Ref<kiln::Object> asset = ResMgr::GetCommonAsset(path);
        RecordSprAtlas(path, dynamic_cast<const SpriteAtlasProxy*>(asset.Raw()));
    }
    const auto names = state.dictName.find(path);
    const auto sprites = state.dictSpr.find(path);
    if (names == state.dictName.end() || sprites == state.dictSpr.end()) return nullptr;
    // Both lists run in parallel: with names {"a", "", "c"}, "c" is found at 2 and gives the third
    // sprite. The first of equal names wins.
    const auto at = std::find(names->second.begin(), names->second.end(), name);
    if (at == names->second.end()) return nullptr;
    const auto index = static_cast<std::size_t>(at - names->second.begin());
    return index < sprites->second.size() ? sprites->second[index].Raw() : nullptr;
}

void SpriteAtlas::ApplySpriteChange(kiln::Sceno& obj, kiln::Sprite* sprite, bool nativeSize) {
    if (auto* image = obj.GetComponent<kiln::ui::Image>()) {
        // Through none, so that the image rebuilds even for the sprite it shows.
        image->SetSprite(nullptr);
        image->SetSprite(sprite);
        if (!sprite) return;
        if (nativeSize) image->SetNativeSize();
        const kiln::Vector4 border = sprite->border();
        // One bordered side is enough, such as (0, 0, 4, 0); a sprite without borders leaves the
        // image's type as it was.
        if (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)
            image->SetType(kiln::ui::Image::Type::Sliced);
    } else if (auto* renderer = obj.GetComponent<kiln::SpriteRenderer>()) {
        renderer->SetSprite(nullptr);
        renderer->SetSprite(sprite);
    }
}

void SpriteAtlas::ApplyTexture(const std::string& path, kiln::Sceno& obj, const std::string& category,
                               bool nativeSize) {
    const kiln::Ref<kiln::Object> asset = ResMgr::GetCommonAsset(path);
    const auto* proxy = dynamic_cast<const SpriteAtlasProxy*>(asset.Raw());
    if (!proxy) {
        Log::KilnError(fmt::format("Failed to ApplyTexture {0}", path));
        return;
    }
    if (auto* raw = obj.GetComponent<kiln::ui::RawImage>()) {
        kiln::Texture2D* texture = proxy->GetTex();
        raw->SetTexture(texture);
        if (nativeSize) raw->SetNativeSize();
    }
    AddAtlasRef(category, path);
}

// ---- arrivals ----

void SpriteAtlas::RecordSprAtlas(const std::string& path, const std::vector<kiln::Ref<kiln::Sprite>>& sprs) {
    State& state = Get();
    std::vector<std::string> names(sprs.size());
    for (std::size_t i = 0; i < sprs.size(); ++i) {
        if (kiln::Sprite* sprite = sprs[i].Raw())
            names[i] = sprite->Name();
        else
            kiln::debug::Error("找不到图片：" + path + " " + std::to_string(i));
    }
    state.dictSpr[path] = sprs;
    state.dictName[path] = std::move(names);
}

void SpriteAtlas::RecordSprAtlas(const std::string& path, const SpriteAtlasProxy* proxy) {
    if (!proxy || proxy->IsDestroying()) {
        Log::KilnError("RecordSprAtlas 无法加载资源" + path);
        return;
    }
    // This comes before the jobs run: GetSprite would otherwise find no entry for the path and
    // call back into this method.
    RecordSprAtlas(path, proxy->sprs);
    State& state = Get();
    // The set leaves the map before the walk, so changes to the map while jobs run cannot disturb
    // it.
    auto waiting = state.WaitingQueue.extract(path);
    if (waiting.empty()) return;
    for (ChangeSprJob* job : waiting.mapped()) {
        if (kiln::Sceno* obj = job->Obj.Raw(); obj && !obj->IsDestroying())
            DoRealJob(path, job->Name, *obj, job->Category, job->NativeSize);
        // Done even when the object is gone, and before ReleaseJob, which nulls the Obj used as
        // the key here.
        state.UniqueDict.erase(job->Obj);
        ReleaseJob(job);
    }
}

// ---- the books ----

void SpriteAtlas::AddAtlasRef(const std::string& category, const std::string& path) {
    State& state = Get();
    // The two tables mirror each other and hold a pair once, so booking the same use again, as
    // DoRealJob does after ApplyTexture, changes nothing.
    state.spr2Catetory[path].insert(category);
    auto [list, added] = state.category2Spr.try_emplace(category);
    if (added) list->second.reserve(4);
    if (std::find(list->second.begin(), list->second.end(), path) == list->second.end())
        list->second.push_back(path);
}

void SpriteAtlas::AddUnloadAtlas(std::string_view atlasName) {
    Get().UNLOAD_ATLAS.insert(AtlasPath(atlasName));
}

void SpriteAtlas::UnloadRes(const std::string& path) {
    State& state = Get();
    if (!state.dictSpr.contains(path)) return;
    state.dictSpr.erase(path);
    state.dictName.erase(path);
    state.spr2Catetory.erase(path);
    state.unloadTmp[0] = UniqueString::ToLower(path);
    ResMgr::UnloadAssets(PathList(state.unloadTmp, 1), -1, false);
}

void SpriteAtlas::UnloadCategory(const std::string& category) {
    State& state = Get();
    if (const auto used = state.category2Spr.find(category); used != state.category2Spr.end()) {
        const std::vector<std::string> paths = std::move(used->second);
        state.category2Spr.erase(used);
        for (const std::string& path : paths) {
            const auto holders = state.spr2Catetory.find(path);
            // The sweep may have unloaded the atlas already, which drops its holders but leaves
            // the path in the category's list.
            if (holders == state.spr2Catetory.end()) continue;
            holders->second.erase(category);
            // With holders {"bag", "shop"}, releasing "bag" leaves the atlas alone, and releasing
            // "shop" afterwards unloads it. An exempted atlas stays on with no holders.
            if (!holders->second.empty() || state.UNLOAD_ATLAS.contains(path)) continue;
            UnloadRes(path);
            // UnloadRes returns before its own erase when the atlas has no recorded sprites, so
            // the empty holder set is dropped here. It goes by key because `holders` may be
            // invalid by now.
            state.spr2Catetory.erase(path);
        }
    }
    state.Temp.clear();
    // Jobs are collected first, since erasing from UniqueDict while walking it would invalidate
    // the walk.
    for (const auto& [obj, job] : state.UniqueDict)
        if (job->Category == category) state.Temp.push_back(job);
    for (ChangeSprJob* job : state.Temp) {
        if (const auto waiting = state.WaitingQueue.find(job->Path); waiting != state.WaitingQueue.end())
            waiting->second.erase(job);
        state.UniqueDict.erase(job->Obj);
        ReleaseJob(job);
    }
    state.Temp.clear();
}

void SpriteAtlas::ClearSprite(kiln::Sceno& obj) {
    State& state = Get();
    state.TMP_IMAGE_LIST = obj.GetComponentsInChildren<kiln::ui::Image>(true);
    for (kiln::ui::Image* image : state.TMP_IMAGE_LIST) {
        kiln::Sceno& owner = image->sceno();
        if (!owner.CompareTag(DYM_ICON_TAG)) continue;
        image->SetSprite(nullptr);
        // This lets the sweep drop the object. A request still waiting for its atlas is not
        // cancelled and is applied on arrival.
        state.sprBook.RecordSprAtlas(kiln::Ref<kiln::Sceno>(&owner), {});
    }
    state.TMP_IMAGE_LIST.clear();
}

void SpriteAtlas::Clear() {
    State& state = Get();
    state.dictSpr.clear();
    state.dictName.clear();
    state.category2Spr.clear();
    state.spr2Catetory.clear();
    state.WaitingQueue.clear();
    // Each pending job is in UniqueDict once, so it returns to the pool once. No atlas is handed
    // back to ResMgr here.
    for (const auto& [obj, job] : state.UniqueDict) ReleaseJob(job);
    state.UniqueDict.clear();
}

// ---- the sweep ----

void SpriteAtlas::GC(std::int32_t step) {
    State& state = Get();
    // A negative step finishes the current generation in slices of 100; the call below then finds
    // it exhausted at once and goes on to the unloading.
    if (step < 0) {
        while (!state.sprBook.GC(100)) {
        }
        step = 100;
    }
    if (!state.sprBook.GC(step)) return;
    state.ClearAtlas.clear();
    // Judged only after a full pass, since before that a user of the atlas may not have been
    // reached. The paths are copied because UnloadRes erases from dictSpr.
    for (const auto& [path, sprites] : state.dictSpr)
        if (!state.sprBook.IsInUse(path)) state.ClearAtlas.push_back(path);
    for (const std::string& path : state.ClearAtlas) {
        UnloadRes(path);
        kiln::debug::Log("UnloadRes " + path);
    }
    // Comes last, as it empties the in-use set consulted above.
    state.sprBook.Swap();
}

}  // namespace hbr::res

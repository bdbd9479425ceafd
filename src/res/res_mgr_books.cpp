// ResMgr's books of live and dead keys, their sweeps, the text cache and the script blob.

#include <algorithm>
#include <stdexcept>

#include "kiln/anim/clip.h"
#include "kiln/assets/resources.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "res/audio/audio_mgr.h"
#include "res/loaders/bundle_loader.h"
#include "res/objects/asset_checker.h"
#include "res/objects/asset_objects.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "services/unique_string.h"

namespace hbr::res::ResMgr {
namespace {

using Instances = std::vector<kiln::Ref<kiln::Sceno>>;

/// Drops destroyed objects from the end of the list until a live one is met; whether one was.
bool TrimDeadTail(Instances& list) {
    while (!list.empty() && !list.back()) list.pop_back();
    // Dead entries in front of a live one stay: [live, dead, dead] shrinks to [live], while [dead,
    // live] is left as it is. That is enough to tell whether the key lives and avoids scanning the
    // whole list.
    return !list.empty();
}

/// Moves the queued dead keys (ascending indices into aliveGOKeys) out of the books.
void RemoveQueued(State& state, int queued) {
    // Needed before the compaction, which reads the first queue entry as its starting point.
    if (queued == 0) return;
    for (int i = queued - 1; i >= 0; --i) {
        // The reference points into aliveGOKeys, so this loop has to finish before the compaction
        // below moves the strings.
        const std::string& key = state.aliveGOKeys[state._gcQueue[i]];
        state.deathAssets.insert(key);
        state.aliveScenos.erase(key);
        state.inusedResNames.erase(key);
    }
    // One pass that closes the gaps, in place of one removal per index.
    std::size_t write = state._gcQueue[0];
    // Example: keys A B C D E with the queue 1, 3. Writing starts at 1; B is skipped, C moves to
    // slot 1, D is skipped, E moves to slot 2, and the list is cut to A C E. This relies on the
    // queue being ascending, which both sweeps ensure by scanning forward.
    int next = 0;
    for (std::size_t read = write; read < state.aliveGOKeys.size(); ++read) {
        if (next < queued && static_cast<std::size_t>(state._gcQueue[next]) == read) {
            ++next;
            continue;
        }
        state.aliveGOKeys[write++] = std::move(state.aliveGOKeys[read]);
    }
    state.aliveGOKeys.resize(write);
}

/// The unused-asset sweep job.
kiln::Routine SweepUnusedAssets() {
    // Lets the routine yield six times before the sweep starts; the count in unloadUnuseCnt
    // already reports it as under way.
    for (int frame = 0; frame < 6; ++frame) co_yield nullptr;
    kiln::debug::Log("DoUnloadUnusedRes");
    kiln::AsyncOperationRef sweep = kiln::Resources::UnloadUnusedAssets();
    co_yield sweep;
    State& state = Get();
    // Lowered only after the engine's operation has been waited for. The test keeps the count from
    // going below 0.
    if (state.unloadUnuseCnt > 0) --state.unloadUnuseCnt;
}

// An empty result means a kind that is not counted, and GetObjsInfo leaves such objects out.
std::string KindOf(const kiln::Object& object) {
    if (dynamic_cast<const kiln::Texture*>(&object)) return "tex";
    if (dynamic_cast<const kiln::Material*>(&object)) return "mat";
    if (dynamic_cast<const kiln::AnimationClip*>(&object)) return "anim";
    if (dynamic_cast<const kiln::AudioClip*>(&object)) return "audio";
    return {};
}

void CollectType(std::map<std::string, std::int32_t>& counts, const std::string& kind,
                 const std::string& name) {
    ++counts[kind + "-" + name];
}

}  // namespace

// Keeps aliveScenos and aliveGOKeys in step: a key enters both with its first instance and
// RemoveQueued takes it out of both. A key whose instances have all died but were not swept yet
// still has its entry, so it is reused and not listed twice.
void AddToBooks(const std::string& key, kiln::Sceno& obj) {
    State& state = Get();
    auto found = state.aliveScenos.find(key);
    if (found == state.aliveScenos.end()) {
        found = state.aliveScenos.emplace(key, Instances()).first;
        found->second.reserve(4);
        state.aliveGOKeys.push_back(key);
        RefResName(key);
    }
    found->second.emplace_back(&obj);
}

void RefResName(const std::string& key) {
    // A set, not a count: marking a key twice has no further effect, and a single UnrefResName
    // removes the mark however often it was set.
    Get().inusedResNames.insert(key);
}

void UnrefResName(const std::string& key) {
    Get().inusedResNames.erase(key);
}

bool IsResInUse(const std::string& key) {
    return Get().inusedResNames.contains(key);
}

void TestResUnload(const std::string& key) {
    State& state = Get();
    if (!state.inusedResNames.contains(key)) state.deathAssets.insert(key);
}

bool IsAssetAlive(const std::string& path) {
    State& state = Get();
    const auto found = state.aliveScenos.find(UniqueString::ToLower(path));
    return found != state.aliveScenos.end() && TrimDeadTail(found->second);
}

void UnloadAssets(PathList list, std::int32_t len, bool force) {
    // For a list of 5 keys, a len of 0 or -1 becomes 5, 3 takes the first three, and 6 throws. The
    // check comes before the books are touched, so an error changes nothing.
    if (len <= 0) len = static_cast<std::int32_t>(list.size());
    if (static_cast<std::size_t>(len) > list.size())
        throw std::out_of_range("UnloadAssets: len " + std::to_string(len) + " is beyond the list of " +
                                std::to_string(list.size()));
    // The marks go first, since keys in use are never unloaded. The keys are taken as they stand,
    // so they must already be lower case to match the books.
    for (const std::string& key : list.first(static_cast<std::size_t>(len))) UnrefResName(key);
    if (const std::shared_ptr<ILoader>& loader = Get().loader) loader->UnloadAssets(list, len, force);
}

void gc() {
    // Runs before the sweep, so that the clips handed back here can already be considered by it.
    AudioMgr::ClearUnused();
    GCResFull();
}

void GCResFull() {
    State& state = Get();
    int queued = 0;
    // Stops at the 256th dead key, the size of _gcQueue; further dead keys wait for a later sweep.
    for (std::size_t i = 0; i < state.aliveGOKeys.size() && queued < GC_MAX; ++i) {
        const auto found = state.aliveScenos.find(state.aliveGOKeys[i]);
        bool alive = false;
        if (found != state.aliveScenos.end()) {
            // Removes dead instances anywhere in the list, where the step sweep only trims the
            // end, so this is also what clears out entries stuck in front of a live one.
            std::erase_if(found->second, [](const kiln::Ref<kiln::Sceno>& object) { return !object; });
            alive = !found->second.empty();
        }
        if (!alive) state._gcQueue[queued++] = static_cast<std::int32_t>(i);
    }
    RemoveQueued(state, queued);
    // The removals may have shifted the indices, so the step sweep starts over.
    state.gcIterator = 0;
    if (state.loader) state.loader->GCFull();
}

// Visits up to 100 keys from the cursor, so its queue always fits _gcQueue. With 250 live keys,
// three calls cover 0 to 99, 100 to 199 and 200 to 249, and then the cursor returns to 0. If the
// first call removes 10 keys, the former keys 100 to 109 slide to 90 to 99 and are not visited
// until the next round.
void GCOneStep() {
    State& state = Get();
    int queued = 0;
    for (int visited = 0;
         visited < GC_ONE_STEP_CNT && static_cast<std::size_t>(state.gcIterator) < state.aliveGOKeys.size();
         ++visited, ++state.gcIterator) {
        const auto found = state.aliveScenos.find(state.aliveGOKeys[state.gcIterator]);
        if (found == state.aliveScenos.end() || !TrimDeadTail(found->second))
            state._gcQueue[queued++] = state.gcIterator;
    }
    // The cursor is not moved back for the removed keys: the next step goes on from here.
    RemoveQueued(state, queued);
    if (static_cast<std::size_t>(state.gcIterator) >= state.aliveGOKeys.size()) state.gcIterator = 0;
    if (state.loader) state.loader->GCOneStep();
}

void UnloadUnusedAssets() {
    // Raised before the job is queued, so ISInUnloadUnusedAssets is true from this call on, also
    // while the job waits for a worker.
    ++Get().unloadUnuseCnt;
    ResLoader::StartUnloadRes(SweepUnusedAssets(), "UnloadUnusedAssets");
}

bool ISInUnloadUnusedAssets() {
    // True for unload jobs of other kinds too, not just for this sweep.
    return Get().unloadUnuseCnt > 0 || ResLoader::HasUnLoadTask();
}

bool ISInloadUnusedAssets() {
    // Reports load jobs, running or waiting; the count of unused-asset sweeps plays no part.
    return ResLoader::HasLoadTask();
}

// Forgets the records without destroying any object itself. The text cache, the preloaded
// templates and the count of pending sweeps are left alone.
void ClearBooks() {
    State& state = Get();
    state.deathAssets.clear();
    state.inusedResNames.clear();
    state.aliveScenos.clear();
    state.aliveGOKeys.clear();
    state.usedAnimClip.clear();
    state.gcIterator = 0;
}

void UnloadAllBundle() {
    // With another loader, or with none, the cast gives null and only the log line below remains.
    if (auto* bundles = dynamic_cast<BundleLoader*>(Get().loader.get())) bundles->UnloadAllBundle();
    kiln::debug::Log("UnloadAllBundle HHHHHHHHHHHHHH");
}

// A hit in the hot generation returns at once; a hit in the cold one moves the bytes back to hot;
// a miss asks the loader. A key that the loader does not have is not cached, so it is asked for
// again next time.
Bytes GetTextAsset(const std::string& path) {
    State& state = Get();
    const std::string key = UniqueString::ToLower(path);
    if (const auto hot = state.hotBytes.find(key); hot != state.hotBytes.end()) return hot->second;
    Bytes bytes;
    if (const auto cold = state.coldBytes.find(key); cold != state.coldBytes.end()) {
        // Back to the hot generation without checking its bound; the next rotation restores it.
        bytes = std::move(cold->second);
        state.coldBytes.erase(cold);
    } else {
        if (!state.loader) return nullptr;
        bytes = state.loader->GetTextAsset(key);
        if (!bytes) return nullptr;
        // The bytes are held here now; the loaded asset may go.
        state.deathAssets.insert(key);
        if (static_cast<int>(state.hotBytes.size()) >= BYTES_MAX_CNT) {
            // Cleared first, so that after the swap the hot map is the empty one. When a 17th key
            // is read, the 16 hot entries become the cold generation, the former cold ones are
            // dropped, and hot holds just the new key.
            state.coldBytes.clear();
            std::swap(state.hotBytes, state.coldBytes);
        }
    }
    state.hotBytes[key] = bytes;
    return bytes;
}

std::map<std::string, std::int32_t> GetObjsInfo() {
    std::map<std::string, std::int32_t> counts;
    for (kiln::Object* object : kiln::ObjectStore::FindAll(kiln::Types::Of<kiln::Object>())) {
        if (auto* component = dynamic_cast<kiln::Component*>(object)) {
            if (kiln::Sceno* owner = component->Owner())
                CollectType(counts, "topGo", owner->transform().root().Owner()->Name());
            continue;
        }
        if (std::string kind = KindOf(*object); !kind.empty()) CollectType(counts, kind, object->Name());
    }
    return counts;
}

std::vector<std::string> CheckAvatorInfo(PathList list) {
    std::vector<std::string> messages;
    for (const std::string& path : list) {
        const std::string key = UniqueString::ToLower(path);
        // Paths without a file are passed over without a message. The call also throws when there
        // is no loader, so the dereference below is reached only with one.
        if (!IsFileExist(key, "asset")) continue;
        ILoader& loader = *Get().loader;
        // Loads the asset before it is fetched. Asking the loader directly, not through ResMgr's
        // GetCommonAsset, leaves the key unmarked in the books.
        loader.LoadSync(key);
        if (auto avatar = loader.GetCommonAsset(key).As<AvatarRes>())
            AssetChecker::CheckAvatorRes(*avatar, key, messages);
        else
            messages.push_back(key + " is not AvatarInfo");
    }
    return messages;
}

void InitWithScript(std::string_view blob) {
    // Filled aside and installed only at the end, so an error midway leaves the earlier scripts
    // untouched. An empty blob ends with an empty map.
    std::map<std::string, std::vector<std::uint8_t>> entries;
    std::size_t at = 0;
    const auto cutOff = [&](std::string_view what) {
        return std::invalid_argument("InitWithScript: the blob ends inside the " + std::string(what) +
                                     " of the entry at byte " + std::to_string(at));
    };
    while (at < blob.size()) {
        const std::size_t start = at;
        const std::size_t nameLength = static_cast<std::uint8_t>(blob[at]);
        // Compares what is left after the name-length byte with the name plus 4 length bytes. If
        // the name length is 3 and 4 bytes remain, the name fits but the length does not, so the
        // message says "length".
        if (blob.size() - at - 1 < nameLength + 4) {
            at = start;
            throw cutOff(blob.size() - at - 1 < nameLength ? "name" : "length");
        }
        std::string name(blob.substr(at + 1, nameLength));
        at += 1 + nameLength;
        std::uint32_t length = 0;
        // Starts from the highest byte: the bytes 10 01 00 00 (hexadecimal) give 0x110, which is
        // 272. The cast to an unsigned byte keeps values from 128 up from being sign-extended.
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<std::uint8_t>(blob[at + i]);
        at += 4;
        if (blob.size() - at < length) {
            // Put back to the start of the entry because cutOff reads it by reference for the
            // message.
            at = start;
            throw cutOff("content");
        }
        const std::string_view content = blob.substr(at, length);
        // A name that occurs twice keeps the content of its last entry.
        entries[std::move(name)] = std::vector<std::uint8_t>(content.begin(), content.end());
        at += length;
    }
    Get().scripts = std::move(entries);
}

}  // namespace hbr::res::ResMgr

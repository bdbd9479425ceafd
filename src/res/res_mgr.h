#pragma once
// ResMgr: the one door through which the scripts and the rest of the host reach game assets. It owns the
// current loader, turns asset keys into lower case before they reach it (where marked below), makes
// scene objects from loaded templates, keeps the books of the keys in use and of the keys found dead, a
// two-generation cache of text-asset bytes, and runs the full and stepwise sweeps that feed the dead
// list. The restart of the game scene (RestartGame, ReallyClearAll, ClearAll, ApplyInitFont) needs the
// floors above and is declared in host/res_restart.h.
//
// The books: a key is in use (inusedResNames) from its first recorded instance, from handing out its
// clip, material or common asset, and from counting a clip's first user; such keys are never unloaded.
// A key is dead (deathAssets) once a sweep finds no live instance of it, once the loader's sweep finds no
// load reference to it, once its text bytes are held by the text cache, and at a clip's last release.
// The scripts take the dead keys after each sweep and hand those they agree with to UnloadAssets.
//
// Main thread only; the loaders' callbacks arrive from their per-frame work on the same thread.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/routine.h"
#include "res/i_loader.h"

namespace kiln {
class AnimationClip;
class AudioClip;
class Camera;
class Font;
class Material;
class Sceno;
class Shader;
class Sprite;
class Transform;
class TypeInfo;
}  // namespace kiln

namespace hbr::res {

class AvatarRes;

namespace ResMgr {

/// One counted clip of the clip book.
struct AnimClipBookItem {
    std::string path;
    std::int32_t recCnt = 0;  ///< Users.
};

inline constexpr int BYTES_MAX_CNT = 16;     ///< Entries of the text cache's hot generation.
inline constexpr int GC_ONE_STEP_CNT = 100;  ///< Keys visited by one sweep step.
inline constexpr int GC_MAX = 256;           ///< Dead keys removed by one full sweep at most.

/// Everything ResMgr keeps.
struct State {
    State();

    kiln::Ref<kiln::Camera> UICam;     ///< The UI camera.
    kiln::Ref<kiln::Sprite> SprProxy;  ///< Shown while a sprite atlas loads.
    /// The loading screen's component (a ResProgress, which the boot floor defines), found by ResHelper.
    kiln::Ref<kiln::ScriptComponent> progressUI;
    bool Inited = false;
    std::shared_ptr<ILoader> loader;
    std::int32_t unloadUnuseCnt = 0;  ///< Unused-asset sweeps queued or running.
    bool monitorInstance = false;
    std::vector<kiln::Ref<kiln::Object>> instanceObjs;  ///< Copies made while monitoring.
    kiln::Ref<kiln::Transform> RecycleBin;              ///< Where the scripts park objects.
    std::unordered_map<kiln::Ref<kiln::AnimationClip>, AnimClipBookItem> usedAnimClip;
    std::unordered_map<std::string, Bytes> hotBytes;
    std::unordered_map<std::string, Bytes> coldBytes;
    std::unordered_map<std::string, kiln::Ref<kiln::Sceno>> preloadedRes;  ///< Templates before the loader.
    std::vector<kiln::Ref<kiln::Sceno>> immortalObjects;
    std::optional<std::vector<std::uint8_t>> loadedStreamingAsset;  ///< None until a file was read.
    std::unordered_set<std::string> LoadingSprAtlas;                ///< Sprite atlases being loaded.
    std::map<std::string, std::vector<std::uint8_t>> scripts;       ///< The last script blob's entries.
    std::string lastGCResInfo;                                      ///< A free text slot for the scripts.
    kiln::Ref<kiln::Font> fontObj;
    std::unordered_set<std::string> inusedResNames;
    std::set<std::string> deathAssets;
    std::unordered_map<std::string, std::vector<kiln::Ref<kiln::Sceno>>> aliveScenos;
    std::vector<std::string> aliveGOKeys;  ///< The keys of aliveScenos, in order of their first instance.
    std::int32_t gcIterator = 0;           ///< The step sweep's cursor into aliveGOKeys.
    std::array<std::int32_t, GC_MAX> _gcQueue{};
};

State& Get();

// ---- loading ----

/// Once until the next ReallyClearAll: the bundle loader over the manifests that the boot left, or,
/// where no bundle manifest was read (the local and developer starts), the development loader; the
/// recycle bin, when there is none.
void Init();
void LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive);
/// The loader's scene unload, then the engine's: the objects of every loaded copy of the scene go.
void UnloadLevel(const std::string& scene);
void PreloadAssetsAsync(std::int32_t id, PathList list, bool multi);
void PreloadImmortalAssets(std::int32_t id, PathList list);
/// Sets EventCenter's isSyncLoadDone once the asset is in the cache.
void PreloadAsset(const std::string& path);
void LoadAssetWithCallback(const std::string& path, LoadedCallback callback);
void LoadSync(const std::string& path);
void OnPreloadDone(PathList assets, std::int32_t cnt);
bool IsAssetLoaded(const std::string& path);  ///< Lower-cased.
bool IsTampletExist(const std::string& path);
bool IsFileExist(const std::string& path, const std::string& type);
/// Reads a file of the streaming-assets folder into loadedStreamingAsset in a load job, then sets
/// isSyncLoadDone.
void LoadStreamingAsset(const std::string& path);
void ReportLvLoadingProgress(std::int32_t p);
/// The scheduling priority of the engine's loading threads: 0 low, 1 below normal, 2 normal, 4 high
/// (see kiln::WorkerPool::SetPriority).
void SetLoaderThreadPriority(std::int32_t p);
/// Lower-cased. Loads a sprite atlas for SpriteAtlas, once while its load is under way.
void LoadSprAtlas(const std::string& path);
/// A sprite atlas has loaded: SpriteAtlas records it, and the key is marked in use.
void OnSprAtlasLoaded(const std::string& path);

// ---- objects ----

/// Lower-cased. A copy of the key's template (a preloaded one first), kept across scene loads with
/// `longLive` and recorded in the books; null without template. A failure is logged and passed on.
kiln::Ref<kiln::Sceno> GetSceno(const std::string& path, bool longLive);
/// Lower-cased. A copy of the loader's template, active, its canvas adapted to the UI camera and the
/// device, kept across scene loads and recorded in the books; null without template.
kiln::Ref<kiln::Sceno> GetUI(const std::string& path);
void UnloadUI(const std::string& path);  ///< Lower-cased.
/// Lower-cased; a clip found is counted as one more user.
kiln::Ref<kiln::AnimationClip> GetAnimClip(const std::string& path);
/// One user less; the last makes its key dead.
void ReleaseAnimClip(const kiln::Ref<kiln::AnimationClip>& clip);
// Lower-cased; each marks the key in use.
kiln::Ref<kiln::AudioClip> GetAudioClip(const std::string& path);
kiln::Ref<kiln::Material> GetMaterial(const std::string& path);
kiln::Ref<kiln::Object> GetCommonAsset(const std::string& path);
kiln::Ref<kiln::Shader> GetShader(const std::string& path, const std::string& name);
/// Lower-cased; through the text cache. Null when the loader has no such text asset.
Bytes GetTextAsset(const std::string& path);
/// The common font, fetched from the loader on first use.
kiln::Ref<kiln::Font> GetFont();
/// Renders the characters into the common font's texture, when there is a font.
void RequestCharacterInFontTexture(const std::string& chars, std::int32_t size, std::int32_t style);
/// A copy of the object (recorded while monitoring is on).
kiln::Ref<kiln::Sceno> InstanceObject(const kiln::Sceno& obj);
kiln::Ref<kiln::Sceno> NewSceno(const std::string& name,
                                const std::vector<const kiln::TypeInfo*>& components);
/// A copy with the same parent, local scale and local position; not recorded in the books.
kiln::Ref<kiln::Sceno> CopySceno(kiln::Sceno& src);
/// Kept across scene loads and destroyed by ClearAll.
void DontDestroyOnLoad(kiln::Sceno& go);
void AddImmortalObject(kiln::Sceno& go);
kiln::Ref<kiln::Sceno> GetImmortalObject();
/// Every direct child of `root` becomes a template under its lower-cased name.
void AddPreloadRes(kiln::Sceno& root);
kiln::Ref<kiln::Camera> GetUICam();
/// The loading screen's component; null when the start scene had none.
kiln::Ref<kiln::ScriptComponent> GetProgressUI();
std::shared_ptr<ILoader> GetLoader();
void SetMonitorInstance(bool monitor);
/// Lower-cased. Whether an instance of the key lives; dead entries met on the way are dropped.
bool IsAssetAlive(const std::string& path);
bool OnDestroyObj(const kiln::Object* obj);

// ---- books and sweeps ----

void AddToBooks(const std::string& key, kiln::Sceno& obj);
void RefResName(const std::string& key);
void UnrefResName(const std::string& key);
bool IsResInUse(const std::string& key);
/// Dead, unless in use.
void TestResUnload(const std::string& key);
/// `len` of 0 or less is the whole list; a `len` beyond the list is an error (std::out_of_range). The
/// first `len` keys leave the books, then go to the loader's delayed unload.
void UnloadAssets(PathList list, std::int32_t len, bool force);
/// Hands every cue clip of the audio manager back, then the full sweep of the books and the loader.
void gc();
void GCResFull();
void GCOneStep();
/// Queues the engine's sweep of unused assets as an unload job.
void UnloadUnusedAssets();
bool ISInUnloadUnusedAssets();
bool ISInloadUnusedAssets();
void ClearBooks();
std::int32_t GetBundleCnt();
std::string GetBundleInfo();
/// Unloads every bundle of the bundle loader, keeping the objects loaded from them.
void UnloadAllBundle();
/// Counts of the objects in memory by kind and name ("tex-Icons"): textures, materials, clips, sounds,
/// and the top objects of components ("topGo").
std::map<std::string, std::int32_t> GetObjsInfo();
/// Checks the avatar parts that the loader knows; the messages of those that fail, none when all pass.
std::vector<std::string> CheckAvatorInfo(PathList list);
/// Splits a script blob into scripts: entries of a name-length byte, the name, a 32-bit little-endian
/// length and that many bytes, to the end of the blob. A cut-off blob is an error
/// (std::invalid_argument) that changes nothing.
void InitWithScript(std::string_view blob);

/// Installs a loader (the restart's empty loader).
void SetLoader(std::shared_ptr<ILoader> loader);

}  // namespace ResMgr
}  // namespace hbr::res

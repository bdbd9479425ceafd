// ResMgr's loading and its objects; the books, sweeps and caches are in res_mgr_books.cpp.

#include "res/res_mgr.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kiln/anim/clip.h"
#include "kiln/assets/worker_pool.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/text/font.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "res/loaders/bundle_loader.h"
#include "res/loaders/resources_loader.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "res/res_loader.h"
#include "res/sprites/sprite_atlas.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/unique_string.h"

namespace hbr::res::ResMgr {
namespace {

std::string Lower(std::string_view path) {
    return UniqueString::ToLower(path);
}

// Goes through the shared pointer on each call, so a loader swapped in by SetLoader takes effect
// at once. The reference borrows from State and lasts only while State or someone else holds that
// loader, so it should not be stored. Before Init, or after SetLoader was given null, the call
// throws instead of dereferencing null.
ILoader& Loader() {
    State& state = Get();
    if (!state.loader) throw std::logic_error("ResMgr has no loader before Init");
    return *state.loader;
}

// Has the shape of a LoadedCallback, so the loader can call it directly; the path is ignored
// because the flag is the same for every asset.
void OnPreLoadAssetDone(const std::string&) {
    EventCenter::SetIsSyncLoadDone(true);
}

// Matches a part anywhere in the name and respects case: "ShopPanel" matches the part "Shop" but
// not "shop". An empty list matches nothing.
bool ContainsAny(const std::string& name, const std::vector<std::string>& parts) {
    for (const std::string& part : parts)
        if (name.find(part) != std::string::npos) return true;
    return false;
}

/// A UI panel faces the UI camera; on devices that need it, its children keep off the screen's edges.
void AdaptCanvas(kiln::Sceno& copy) {
    if (auto* canvas = copy.GetComponent<kiln::ui::Canvas>()) {
        const kiln::ui::RenderMode mode = canvas->renderMode();
        // A canvas in another render mode keeps the camera and plane distance of its template.
        if (mode == kiln::ui::RenderMode::ScreenSpaceOverlay || mode == kiln::ui::RenderMode::WorldSpace) {
            canvas->SetPlaneDistance(300);
            canvas->SetWorldCamera(Get().UICam.Raw());
        }
    }
    const GlobalState& global = HbrGlobal::State();
    // The first list exempts a whole panel by its name, the inner list only single children of a
    // panel that is adapted. Only the direct children are moved; whatever lies deeper follows its
    // parent's rectangle.
    if (!HbrGlobal::NeedUIAdaption() || ContainsAny(copy.Name(), global.UiAdaptionBlackList)) return;
    for (kiln::Transform* child : copy.transform().Children()) {
        if (ContainsAny(child->Owner()->Name(), global.UiAdaptionInnerBlackList)) continue;
        if (auto* rect = dynamic_cast<kiln::RectTransform*>(child)) {
            rect->SetOffsetMin(global.AdaptOffsetMin);
            rect->SetOffsetMax(global.AdaptOffsetMax);
        }
    }
}

// Counts one user of a clip. The book is keyed by the clip, so a clip reached again under a second
// key keeps the path of its first request, and that is the path ReleaseAnimClip later declares
// dead.
void RefAnimClip(const std::string& key, const kiln::Ref<kiln::AnimationClip>& clip) {
    if (!clip) return;
    State& state = Get();
    auto found = state.usedAnimClip.find(clip);
    if (found == state.usedAnimClip.end()) {
        // The new item starts at 0 because the increment below serves new and known clips alike.
        // Only a first user marks the key in use and takes it off the dead list; for later users
        // the key is in use already.
        found = state.usedAnimClip.emplace(clip, AnimClipBookItem{key, 0}).first;
        RefResName(key);
        state.deathAssets.erase(key);
    }
    ++found->second.recCnt;
}

/// Reads a file of the streaming-assets folder: through a web request when its address has a scheme.
kiln::Routine ReadStreamingAsset(std::string path) {
    const std::string address = kiln::io::StreamingAssetsPath() + "/" + path;
    if (address.find("://") != std::string::npos) {
        // The request stays in this local across the yield, since its error and text are read
        // after the routine resumes.
        std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(address);
        request->Send();
        kiln::AsyncOperationRef operation = request;
        co_yield operation;
        if (request->Error().empty()) {
            const std::string& text = request->Text();
            Get().loadedStreamingAsset = std::vector<std::uint8_t>(text.begin(), text.end());
        } else {
            kiln::debug::Error("LoadStreamingAsset " + path + ": " + request->Error());
        }
    } else {
        // Binary mode keeps the bytes as stored; text mode would translate line ends on some
        // platforms.
        std::ifstream file(address, std::ios::binary);
        if (file)
            Get().loadedStreamingAsset = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                                                   std::istreambuf_iterator<char>());
        else
            kiln::debug::Error("LoadStreamingAsset " + path + ": no such file");
    }
    // Reached after success and failure alike, so a script that waits for the flag goes on in both
    // cases and has to look at loadedStreamingAsset for the result.
    EventCenter::SetIsSyncLoadDone(true);
}

}  // namespace

State::State() {
    hotBytes.reserve(16);
    coldBytes.reserve(16);
    aliveGOKeys.reserve(1024);
}

State& Get() {
    return kiln::ProcessState<State>::Get();
}

void Init() {
    State& state = Get();
    // A repeated call must not replace a loader that already holds assets.
    if (state.Inited) return;
    ResLoader::Ensure();
    // The local and developer starts read no bundle manifest: their assets come from the resources folder.
    if (HbrGlobal::State().bundleCfg)
        state.loader = BundleLoader::Create();
    else
        state.loader = std::make_shared<ResourcesLoader>();
    // The bin is kept across scene loads, so an Init that follows a restart finds the old one and
    // makes a second only when that one is gone.
    if (!state.RecycleBin) {
        auto* bin = kiln::New<kiln::Sceno>("_RecycleBin").Raw();
        kiln::Scenes::DontDestroyOnLoad(*bin);
        bin->transform().SetPosition({1000, 1000, 1000});
        state.RecycleBin = kiln::Ref<kiln::Transform>(&bin->transform());
    }
    // The loading screen stays in front of the game's panels, which face the UI camera from 300.
    if (kiln::ScriptComponent* progress = state.progressUI.Raw()) {
        if (auto* canvas = progress->sceno().GetComponent<kiln::ui::Canvas>()) {
            canvas->SetWorldCamera(state.UICam.Raw());
            canvas->SetPlaneDistance(50);
            canvas->SetSortingOrder(200);
        }
    }
    // Set last, so a setup step that throws leaves the flag false and a later Init runs the steps
    // again.
    state.Inited = true;
}

// Leaves Inited alone: a later Init still builds its own loader over this one if the flag is
// false, and does nothing if it is true.
void SetLoader(std::shared_ptr<ILoader> loader) {
    Get().loader = std::move(loader);
}

std::shared_ptr<ILoader> GetLoader() {
    return Get().loader;
}

void LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) {
    Loader().LoadLevelAsync(id, scene, additive);
}

void UnloadLevel(const std::string& scene) {
    Loader().UnloadLevel(scene);
    // Every loaded copy of the scene: an emptied one stays listed until the next single load, so the
    // first scene of that name may no longer hold the objects of a later load.
    for (kiln::Sceno* root : kiln::Scenes::AllRoots()) {
        const kiln::Scene* owner = kiln::Scenes::Find(root->sceneHandle());
        // The scene of kept objects is left out by its handle, so objects that DontDestroyOnLoad
        // moved there survive even if the names are equal.
        if (owner && owner->name == scene && owner->handle != kiln::Scenes::KeptSceneHandle())
            kiln::Destroy(root);
    }
}

void PreloadAssetsAsync(std::int32_t id, PathList list, bool multi) {
    Loader().PreloadAssetsAsync(id, list, multi);
}

void PreloadImmortalAssets(std::int32_t id, PathList list) {
    Loader().PreloadImmortalAsync(id, list);
}

void PreloadAsset(const std::string& path) {
    Loader().PreloadAsset(path, &OnPreLoadAssetDone);
}

void LoadAssetWithCallback(const std::string& path, LoadedCallback callback) {
    Loader().PreloadAsset(path, std::move(callback));
}

void LoadSync(const std::string& path) {
    Loader().LoadSync(path);
}

void OnPreloadDone(PathList assets, std::int32_t cnt) {
    Loader().OnPreloadDone(assets, cnt);
}

bool IsAssetLoaded(const std::string& path) {
    return Loader().IsAssetLoaded(Lower(path));
}

bool IsTampletExist(const std::string& path) {
    return Loader().IsTampletExist(path);
}

bool IsFileExist(const std::string& path, const std::string& type) {
    return Loader().IsFileExist(path, type);
}

void LoadStreamingAsset(const std::string& path) {
    ResLoader::StartAsyncLoad(ReadStreamingAsset(path), path);
}

void ReportLvLoadingProgress(std::int32_t p) {
    EventCenter::SetSceneLoadinggProgress(p);
}

void SetLoaderThreadPriority(std::int32_t p) {
    kiln::WorkerPool::SetPriority(p);
}

void LoadSprAtlas(const std::string& path) {
    const std::string key = Lower(path);
    // The insertion doubles as the test: it fails while the key is pending, so a second request
    // for the same atlas starts no second load. The lower-case key is what goes to the loader as
    // well, because OnSprAtlasLoaded looks the path it receives up in this set.
    if (!Get().LoadingSprAtlas.insert(key).second) return;
    Loader().PreloadAsset(key, &OnSprAtlasLoaded);
}

void OnSprAtlasLoaded(const std::string& path) {
    State& state = Get();
    // Ends the pending state and drops a callback for a key that nobody waits for, such as a
    // second one for the same load.
    if (!state.LoadingSprAtlas.erase(path)) return;
    // Another kind of asset under the key is no atlas: SpriteAtlas reports it and its jobs wait on.
    const kiln::Ref<kiln::Object> asset = Loader().GetCommonAsset(path);
    // The cast gives null for a missing asset and for one of another kind, and that null is passed
    // on for SpriteAtlas to deal with.
    SpriteAtlas::RecordSprAtlas(path, dynamic_cast<const SpriteAtlasProxy*>(asset.Raw()));
    RefResName(path);
}

// Templates from AddPreloadRes win over the loader's. The books get the lower-case key with the
// copy, never with the template, so the sweeps judge a key by its copies alone.
kiln::Ref<kiln::Sceno> GetSceno(const std::string& path, bool longLive) {
    const std::string key = Lower(path);
    try {
        State& state = Get();
        kiln::Ref<kiln::Sceno> original;
        if (const auto found = state.preloadedRes.find(key); found != state.preloadedRes.end())
            original = found->second;
        else
            original = Loader().GetSceno(key);
        if (!original) return nullptr;
        kiln::Ref<kiln::Sceno> copy = InstanceObject(*original);
        if (longLive) kiln::Scenes::DontDestroyOnLoad(*copy);
        AddToBooks(key, *copy);
        return copy;
    } catch (const std::exception& error) {
        kiln::debug::Error(key + "\n" + error.what());
        // Rethrows the same exception, so the caller sees its original type; the log line above
        // only adds the key.
        throw;
    }
}

// Unlike GetSceno, it does not look into preloadedRes, so a preloaded template of the same key has
// no effect here.
kiln::Ref<kiln::Sceno> GetUI(const std::string& path) {
    const std::string key = Lower(path);
    kiln::Ref<kiln::Sceno> original = Loader().GetSceno(key);
    if (!original) return nullptr;
    kiln::Ref<kiln::Sceno> copy = InstanceObject(*original);
    if (!copy->activeSelf()) copy->SetActive(true);
    // The argument includes inactive children, so scroll areas on pages that are still hidden get
    // the sensitivity too.
    for (kiln::ui::ScrollRect* scroll : copy->GetComponentsInChildren<kiln::ui::ScrollRect>(true))
        scroll->scrollSensitivity = HbrGlobal::State().ScrollSensitivity;
    AdaptCanvas(*copy);
    kiln::Scenes::DontDestroyOnLoad(*copy);
    AddToBooks(key, *copy);
    return copy;
}

void UnloadUI(const std::string& path) {
    Loader().UnloadUI(Lower(path));
}

kiln::Ref<kiln::AnimationClip> GetAnimClip(const std::string& path) {
    const std::string key = Lower(path);
    kiln::Ref<kiln::AnimationClip> clip = Loader().GetAnimClip(key);
    // A missing clip is handed over as well; RefAnimClip returns early on null, so the key is not
    // marked in use.
    RefAnimClip(key, clip);
    return clip;
}

// Undoes one GetAnimClip. After two gets of a clip the count is 2: the first release lowers it to
// 1 and returns, the second reaches 0, drops the item, lists the key as dead and takes its in-use
// mark away. A clip that is not in the book, for example after ClearBooks, is ignored.
void ReleaseAnimClip(const kiln::Ref<kiln::AnimationClip>& clip) {
    State& state = Get();
    const auto found = state.usedAnimClip.find(clip);
    if (found == state.usedAnimClip.end()) return;
    if (--found->second.recCnt > 0) return;
    // Copied because erasing the item below destroys the string it holds.
    const std::string path = found->second.path;
    state.deathAssets.insert(path);
    state.usedAnimClip.erase(found);
    UnrefResName(path);
}

kiln::Ref<kiln::AudioClip> GetAudioClip(const std::string& path) {
    const std::string key = Lower(path);
    // Marked before the loader is asked, so the key counts as in use even when no clip comes back.
    // Audio clips have no user count; the mark stays until the key is unreferenced, swept or the
    // books are cleared.
    RefResName(key);
    return Loader().GetAudioClip(key);
}

kiln::Ref<kiln::Material> GetMaterial(const std::string& path) {
    // The raw path is enough, since GetCommonAsset lower-cases it and marks the key.
    return GetCommonAsset(path).As<kiln::Material>();
}

kiln::Ref<kiln::Object> GetCommonAsset(const std::string& path) {
    const std::string key = Lower(path);
    RefResName(key);
    return Loader().GetCommonAsset(key);
}

kiln::Ref<kiln::Shader> GetShader(const std::string& path, const std::string& name) {
    return Loader().GetShader(path, name);
}

kiln::Ref<kiln::Font> GetFont() {
    State& state = Get();
    // A null result is not remembered, so the next call asks the loader again.
    if (!state.fontObj) state.fontObj = Loader().GetFont();
    return state.fontObj;
}

void RequestCharacterInFontTexture(const std::string& chars, std::int32_t size, std::int32_t style) {
    if (kiln::Ref<kiln::Font> font = GetFont())
        font->RequestCharactersInTexture(chars, size, static_cast<kiln::FontStyle>(style));
}

kiln::Ref<kiln::Sceno> InstanceObject(const kiln::Sceno& obj) {
    kiln::Ref<kiln::Sceno> copy(kiln::Instantiate(obj));
    State& state = Get();
    // The list only grows here, and only for copies made through this function; CopySceno
    // instantiates directly and bypasses it.
    if (state.monitorInstance) state.instanceObjs.emplace_back(copy);
    return copy;
}

kiln::Ref<kiln::Sceno> NewSceno(const std::string& name,
                                const std::vector<const kiln::TypeInfo*>& components) {
    kiln::Ref<kiln::Sceno> made = kiln::New<kiln::Sceno>(name);
    for (const kiln::TypeInfo* type : components)
        if (type) made->AddComponent(*type);
    return made;
}

kiln::Ref<kiln::Sceno> CopySceno(kiln::Sceno& src) {
    kiln::Ref<kiln::Sceno> copy(kiln::Instantiate(src));
    kiln::Transform& to = copy->transform();
    // The parent comes first, because the local scale and position set below are relative to it.
    to.SetParent(src.transform().parent(), false);
    to.SetLocalScale(src.transform().localScale());
    to.SetLocalPosition(src.transform().localPosition());
    return copy;
}

// Does two things: the engine keeps the object across scene loads, and the list lets ClearAll find
// it. GetSceno and GetUI call the engine's function alone, so their copies do not enter
// immortalObjects.
void DontDestroyOnLoad(kiln::Sceno& go) {
    kiln::Scenes::DontDestroyOnLoad(go);
    AddImmortalObject(go);
}

void AddImmortalObject(kiln::Sceno& go) {
    Get().immortalObjects.emplace_back(&go);
}

// Returns the recycle bin's object, not an entry of immortalObjects; null before Init made the
// bin.
kiln::Ref<kiln::Sceno> GetImmortalObject() {
    kiln::Transform* bin = Get().RecycleBin.Raw();
    return bin ? kiln::Ref<kiln::Sceno>(bin->Owner()) : nullptr;
}

void AddPreloadRes(kiln::Sceno& root) {
    // A later child with the same lower-cased name replaces the earlier template.
    for (kiln::Transform* child : root.transform().Children())
        Get().preloadedRes[Lower(child->Owner()->Name())] = kiln::Ref<kiln::Sceno>(child->Owner());
}

kiln::Ref<kiln::Camera> GetUICam() {
    return Get().UICam;
}

kiln::Ref<kiln::ScriptComponent> GetProgressUI() {
    return Get().progressUI;
}

void SetMonitorInstance(bool monitor) {
    Get().monitorInstance = monitor;
}

// Answers false for whatever object it is given.
bool OnDestroyObj(const kiln::Object*) {
    return false;
}

std::int32_t GetBundleCnt() {
    return Loader().GetBundleCnt();
}

std::string GetBundleInfo() {
    return Loader().GetBundleInfo();
}

}  // namespace hbr::res::ResMgr

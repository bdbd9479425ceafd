// "hbr.res.ResMgr". Functions that take tables of asset paths, drain the books into a table the script
// passes, or do small scene-object chores are written by hand; the others forward one call each. Where
// both exist under one name, the hand-written one is what the scripts reach.
//
// A path list is a table with paths at 1 to n, read raw and converted to text (a number becomes its
// text). n is the count argument when there is one and it is not 0, else the table's raw length. A
// missing or empty entry is reported as "error:" and its 0-based position, and is handed on as none.

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/res/registrations.h"
#include "boot/res_progress.h"
#include "host/res_restart.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/scene.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/ui/canvas.h"
#include "res/audio/audio_mgr.h"
#include "res/res_mgr.h"

namespace hbr::bindings {
namespace {

namespace R = res::ResMgr;

/// Chunk size of OnPreloadDone.
constexpr int MAX_ARRAY_CNT = 256;

/// Reused by every call: the VM never runs two binding calls at once.
struct Buffers {
    // Refilled chunk by chunk but not cleared in between, so slots past the current chunk still
    // hold older paths; the length handed on with it decides what counts.
    std::array<std::string, MAX_ARRAY_CNT> unloadTmpStrings;
    // An array of one, so that a single path can go through R::UnloadAssets, which takes a list.
    std::array<std::string, 1> unloadOneCache;
};

// Built on first use and kept until the program ends. Do not hold on to a path in it across calls,
// as the next call overwrites it.
Buffers& Shared() {
    static Buffers buffers;
    return buffers;
}

/// n from a count argument: 0 (absent, not a number, or 0) means the raw length of the table at `table`.
/// A count beyond the table's length is reported once and read as that length: entry by entry, a count
/// such as math.maxinteger would report missing entries for ever.
lua_Integer CountOf(lua_State* L, int table, int count) {
    // Only a real integer passes here. The string "3" fails this test and the number test below as
    // well, so it ends up meaning the table's length.
    lua_Integer n = lua_isinteger(L, count) ? lua_tointeger(L, count) : 0;
    if (n == 0 && lua_type(L, count) == LUA_TNUMBER) {
        const lua_Number number = lua_tonumber(L, count);
        // A float count is cut toward zero: 2.7 gives 2, while 0.5 gives 0 and so means the whole
        // list. The bound sits just under 2^63, about 9.22e18, because casting a number outside
        // the range of lua_Integer is undefined. NaN and infinity are kept out for the same reason
        // and leave n at 0.
        if (std::isfinite(number) && std::abs(number) < 9.2e18) n = static_cast<lua_Integer>(number);
    }
    // lua_rawlen ignores a __len metamethod. A value that is no table has length 0, so for it
    // every count comes out as 0.
    const lua_Integer length =
        lua_type(L, table) == LUA_TTABLE ? static_cast<lua_Integer>(lua_rawlen(L, table)) : 0;
    if (n == 0) n = length;
    // With 3 entries, a count of 5 is reported and becomes 3, while a count of 2 stays 2. Work
    // goes on with the shorter list after the report.
    if (n > length) {
        LuaAux::pluaL_error(L, "error:the count {} is beyond the list's {} entries", n, length);
        n = length;
    }
    // A negative count gets past the test above and reads as an empty list.
    return std::max<lua_Integer>(n, 0);
}

/// Entry i (1-based) of the table at `table` as text; a missing or empty one is reported with its
/// position and reads as none.
std::string Entry(lua_State* L, int table, lua_Integer i) {
    std::string text;
    if (lua_type(L, table) == LUA_TTABLE) {
        lua_rawgeti(L, table, i);
        const int type = lua_type(L, -1);
        // Nil, booleans, tables and the like leave the text empty and so count as missing.
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            std::size_t length = 0;
            // lua_tolstring turns a number into a string in place on the stack. That is the copy
            // pushed by lua_rawgeti, so the script's table keeps its number. The bytes are copied
            // before the pop, after which Lua may collect them.
            const char* bytes = lua_tolstring(L, -1, &length);
            text.assign(bytes, length);
        }
        lua_pop(L, 1);
    }
    // A missing third entry gives "error:2". The empty text is still returned, so the entries
    // after it keep their positions in the list.
    if (text.empty()) LuaAux::pluaL_error(L, "error:{}", i - 1);
    return text;
}

// n must not be negative, since the cast in reserve would make it a huge size; CountOf and
// UnloadAssets both cut it off at 0. Behind CountOf a value that is no table already has n = 0 and
// gives an empty list, so only UnloadAssets, called with a count above 0, can set off the throw.
std::vector<std::string> ReadPaths(lua_State* L, int table, lua_Integer n) {
    if (lua_type(L, table) != LUA_TTABLE && n > 0)
        throw BindingError("a table of paths is expected at " + std::to_string(table));
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) list.push_back(Entry(L, table, i));
    return list;
}

std::int32_t Id(lua_State* L, int index) {
    return Value<std::int32_t>::Read(L, index);
}

// Arguments are the id, the paths, the count and a flag. A script has to fill the third place to
// reach the fourth; 0 or nil there stands for the whole table.
int PreloadAssetsAsync(lua_State* L) {
    return Guarded(L, [&] {
        const std::vector<std::string> list = ReadPaths(L, 2, CountOf(L, 2, 3));
        R::PreloadAssetsAsync(Id(L, 1), list, Value<bool>::Read(L, 4));
        return 0;
    });
}

// Takes the same first three arguments as PreloadAssetsAsync, but no flag.
int PreloadImmortalAssets(lua_State* L) {
    return Guarded(L, [&] {
        const std::vector<std::string> list = ReadPaths(L, 2, CountOf(L, 2, 3));
        R::PreloadImmortalAssets(Id(L, 1), list);
        return 0;
    });
}

/// Hands the list on in chunks of at most 256 paths.
int OnPreloadDone(lua_State* L) {
    return Guarded(L, [&] {
        const lua_Integer n = CountOf(L, 1, 2);
        auto& buffer = Shared().unloadTmpStrings;
        // 600 paths go out as 256, 256 and 88. next runs on across the chunks while filled
        // restarts at 0 in each. An empty list never enters the loop, so R::OnPreloadDone is not
        // called with a chunk of 0.
        for (lua_Integer next = 1; next <= n;) {
            int filled = 0;
            for (; filled < MAX_ARRAY_CNT && next <= n; ++filled, ++next) buffer[filled] = Entry(L, 1, next);
            R::OnPreloadDone(res::PathList(buffer.data(), filled), filled);
        }
        return 0;
    });
}

/// With one argument: every entry, not forced. With more: the count (0 unloads nothing) and the force.
int UnloadAssets(lua_State* L) {
    return Guarded(L, [&] {
        std::vector<std::string> list;
        bool force = false;
        if (lua_gettop(L) <= 1) {
            // A single argument that is no table gives a length of 0, so the call does nothing
            // instead of throwing.
            list = ReadPaths(L, 1, lua_type(L, 1) == LUA_TTABLE ? lua_rawlen(L, 1) : 0);
        } else {
            // Read directly and not through CountOf, which would turn a count of 0 into the whole
            // table.
            list = ReadPaths(L, 1, std::max<lua_Integer>(Value<lua_Integer>::Read(L, 2), 0));
            force = lua_gettop(L) >= 3 && Value<bool>::Read(L, 3);
        }
        if (!list.empty()) R::UnloadAssets(list, static_cast<std::int32_t>(list.size()), force);
        return 0;
    });
}

// The way out for both UnloadAsset and TryUnloadAsset, and never forced. The path is copied into
// the shared slot, so the caller's string is left as it was.
void UnloadOne(const std::string& path) {
    auto& buffer = Shared().unloadOneCache;
    buffer[0] = path;
    R::UnloadAssets(buffer, 1, false);
}

int UnloadAsset(lua_State* L) {
    return Guarded(L, [&] {
        UnloadOne(Value<std::string>::Read(L, 1));
        return 0;
    });
}

/// True once unloaded; no value while the key has live instances.
int TryUnloadAsset(lua_State* L) {
    return Guarded(L, [&] {
        const std::string path = Value<std::string>::Read(L, 1);
        // Asked before anything is unloaded. Returning 0 results makes the call read as nil in a
        // condition, so a script can test the answer for both outcomes.
        if (R::IsAssetAlive(path)) return 0;
        UnloadOne(path);
        lua_pushboolean(L, 1);
        return 1;
    });
}

/// Runs a sweep, then writes the dead keys into the table at 1 and forgets them.
int DrainDeadAssets(lua_State* L, void (*sweep)(), std::string_view name) {
    // The table is checked before the sweep, so a call without a usable one neither sweeps nor
    // loses recorded keys. dead refers to ResMgr's own set, not a copy, which is why it is cleared
    // only after the loop has read it. The script gets back the number of entries written.
    return Guarded(L, [&] {
        DrainTable table(L, 1, name);
        if (!table) return 0;
        sweep();
        std::set<std::string>& dead = R::Get().deathAssets;
        for (const std::string& key : dead) table.Add(key);
        dead.clear();
        lua_pushinteger(L, table.Written());
        return 1;
    });
}

// Differs from gc_one_step only in the sweep it passes on; the table check, the drain and the
// result are shared.
int gc(lua_State* L) {
    return DrainDeadAssets(L, &R::gc, "gc");
}
// The script member GCOneStep runs this same sweep alone: it takes no table, drains nothing and
// returns no count.
int gc_one_step(lua_State* L) {
    return DrainDeadAssets(L, &R::GCOneStep, "gc_one_step");
}

int GetInstanceObjs(lua_State* L) {
    return Guarded(L, [&] {
        DrainTable table(L, 1, "GetInstanceObjs");
        if (!table) return 0;
        // Moving the list out lets the local vector hold the references until the walk is over,
        // and the clear makes sure the book starts again from empty. This comes after the table
        // check, so a call without a usable table leaves the records in place.
        std::vector<kiln::Ref<kiln::Object>> recorded = std::move(R::Get().instanceObjs);
        R::Get().instanceObjs.clear();
        for (const kiln::Ref<kiln::Object>& object : recorded) {
            // A null reference, or an object that is not a Sceno, fails the cast and goes in
            // through AddNil.
            if (auto* sceno = dynamic_cast<kiln::Sceno*>(object.Raw()))
                table.Add(sceno);
            else
                table.AddNil();
        }
        lua_pushinteger(L, table.Written());
        return 1;
    });
}

int GetObjsInfo(lua_State* L) {
    return Guarded(L, [&] {
        // The result is a fresh table from key to count, so a script may change it without
        // touching the books. lua_setfield pops each pushed count, which leaves the table on top
        // as the return value.
        const std::map<std::string, std::int32_t> counts = R::GetObjsInfo();
        lua_createtable(L, 0, static_cast<int>(counts.size()));
        for (const auto& [key, count] : counts) {
            lua_pushinteger(L, count);
            lua_setfield(L, -2, key.c_str());
        }
        return 1;
    });
}

int GetBundleInfo(lua_State* L) {
    return Guarded(L, [&] {
        // The order of the pushes is the order of the results: the count comes first, the info
        // second.
        lua_pushinteger(L, R::GetBundleCnt());
        Push(L, R::GetBundleInfo());
        return 2;
    });
}

int CheckAvatorInfo(lua_State* L) {
    return Guarded(L, [&] {
        // Read by Value and not by ReadPaths, so there is no count argument and Entry's position
        // reports play no part.
        const std::vector<std::string> list = Value<std::vector<std::string>>::Read(L, 1);
        return Push(L, R::CheckAvatorInfo(list));
    });
}

int GetLastStreamingAsset(lua_State* L) {
    return Guarded(L, [&] {
        const auto& bytes = R::Get().loadedStreamingAsset;
        // Nothing read yet is an error here, whereas the loadedStreamingAsset property answers the
        // same state with empty bytes.
        if (!bytes) throw BindingError("no streamed file has been read");
        return Push(L, *bytes);
    });
}

int GetTextAsset(lua_State* L) {
    return Guarded(L, [&] {
        // The local handle keeps the bytes alive until lua_pushlstring has copied them. Passing
        // the size lets zero bytes through, so binary content arrives whole. An empty handle
        // becomes nil.
        res::Bytes bytes = R::GetTextAsset(Value<std::string>::Read(L, 1));
        if (!bytes) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushlstring(L, bytes->data(), bytes->size());
        return 1;
    });
}

int NewSceno(lua_State* L) {
    return Guarded(L, [&] {
        const std::string name = Value<std::string>::Read(L, 1);
        // Every type is resolved before the object is made, so a bad one throws without leaving a
        // half-built object behind. With a name and two types, the loop reads stack places 2 and
        // 3; with the name alone the list stays empty.
        std::vector<const kiln::TypeInfo*> components;
        for (int i = 2; i <= lua_gettop(L); ++i) {
            const TypeArg type = ReadTypeArg(L, i);
            if (!type.type) throw BindingError("NewSceno: " + type.name + " is not a component type");
            components.push_back(type.type);
        }
        // The reference returned by R::NewSceno is a temporary that lasts until Push has finished,
        // so the raw pointer holds good for the whole push.
        return Push(L, R::NewSceno(name, components).Raw());
    });
}

int DumpObject(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_gettop(L) == 1) Value<std::string>::Read(L, 1);
        return 0;
    });
}

// Stands behind LoaderDump: a script may pass it anything and gets no value back.
int Nothing(lua_State*) {
    return 0;
}

kiln::Ref<kiln::Sceno> GetSceno(std::string path, bool longLive) {
    return R::GetSceno(path, longLive);
}

/// Detached from its parent, and active when forced or inactive.
void ActivateGo(kiln::Sceno* object, bool force) {
    if (!object || object->IsDestroying()) return;
    // Taken out of its parent before activation, so it wakes as a root object and not under the
    // recycle bin, where DeactivateGo parks it.
    object->transform().SetParent(nullptr);
    if (force || !object->activeSelf()) object->SetActive(true);
}

/// Parked under the recycle bin: hidden, or left active at the bin's origin; its animation stopped.
void DeactivateGo(kiln::Sceno* object, bool hide) {
    if (!object || object->IsDestroying()) return;
    // The parent has to change first: the local position set below is measured from it, and that
    // is what puts an object left active at the bin's origin.
    object->transform().SetParent(R::Get().RecycleBin.Raw());
    if (hide)
        object->SetActive(false);
    else
        object->transform().SetLocalPosition({0, 0, 0});
    // Done for hidden and active objects alike. A missing child, or one without the component,
    // simply means there is nothing to stop.
    if (kiln::Transform* child = object->transform().Find("Animation"))
        if (auto* animation = child->Owner()->GetComponent<kiln::Animation>()) animation->Stop();
}

/// An overlay or world-space canvas takes the UI camera for its events.
void AttachUICam(kiln::Sceno* object) {
    if (!object) return;
    auto* canvas = object->GetComponent<kiln::ui::Canvas>();
    if (!canvas) return;
    const kiln::ui::RenderMode mode = canvas->renderMode();
    // A canvas in another mode keeps the camera it has.
    if (mode == kiln::ui::RenderMode::ScreenSpaceOverlay || mode == kiln::ui::RenderMode::WorldSpace)
        canvas->SetWorldCamera(R::GetUICam().Raw());
}

void PreloadAsset(std::string path) {
    R::PreloadAsset(path);
}
bool IsAssetLoaded(std::string path) {
    return R::IsAssetLoaded(path);
}
void DontDestroyOnLoad(kiln::Sceno& object) {
    R::DontDestroyOnLoad(object);
}
bool IsTampletExist(std::string path) {
    return R::IsTampletExist(path);
}
bool IsFileExist(std::string path, std::string type) {
    return R::IsFileExist(path, type);
}
kiln::Ref<kiln::Sceno> GetImmortalObject() {
    return R::GetImmortalObject();
}
// Gives the same text as the lastGCResInfo property, but without a way to set it.
std::string GetGCResInfo() {
    return R::Get().lastGCResInfo;
}
kiln::Ref<kiln::Sprite> GetSprProxy() {
    return R::Get().SprProxy;
}
// Gives null while no proxy sprite is set, so scripts can ask before one exists.
kiln::Texture2D* GetSprProxyTex() {
    kiln::Sprite* sprite = R::Get().SprProxy.Raw();
    return sprite ? sprite->texture() : nullptr;
}
/// One full cycle of the script VM's collector, so that handles nothing refers to any more let their
/// objects go.
int GcCollect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
// The scene is picked by name, so "GameOver" has to stay loadable under exactly that name.
void LoadEmptyScene() {
    kiln::Scenes::LoadScene("GameOver");
}

// The generated members: one call each.
void LoadLevelAsync(std::int32_t id, std::string scene, bool additive) {
    R::LoadLevelAsync(id, scene, additive);
}
void UnloadLevel(std::string scene) {
    R::UnloadLevel(scene);
}
void LoadSync(std::string path) {
    R::LoadSync(path);
}
// The callback moves into the lambda, which then owns it, so it stays valid even if the load ends
// after this call has returned. The test is needed because calling an empty std::function throws.
void LoadAssetWithCallback(std::string path, std::function<void(std::string)> callback) {
    R::LoadAssetWithCallback(path, [callback = std::move(callback)](const std::string& key) {
        if (callback) callback(key);
    });
}
kiln::Ref<kiln::Sceno> GetUI(std::string path) {
    return R::GetUI(path);
}
void UnloadUI(std::string path) {
    R::UnloadUI(path);
}
kiln::Ref<kiln::AnimationClip> GetAnimClip(std::string path) {
    return R::GetAnimClip(path);
}
// The clip arrives as a plain pointer and is wrapped in a Ref for the call.
void ReleaseAnimClip(kiln::AnimationClip* clip) {
    R::ReleaseAnimClip(kiln::Ref<kiln::AnimationClip>(clip));
}
kiln::Ref<kiln::AudioClip> GetAudioClip(std::string path) {
    return R::GetAudioClip(path);
}
void AddPreloadRes(kiln::Sceno& root) {
    R::AddPreloadRes(root);
}
void AddImmortalObject(kiln::Sceno& object) {
    R::AddImmortalObject(object);
}
void LoadStreamingAsset(std::string path) {
    R::LoadStreamingAsset(path);
}
void LoadSprAtlas(std::string path) {
    R::LoadSprAtlas(path);
}
// The blob is a view that owns nothing, so code that needs the bytes after the call has to copy
// them.
void InitWithScript(std::string_view blob) {
    R::InitWithScript(blob);
}
void RequestCharacterInFontTexture(std::string chars, std::int32_t size, std::int32_t style) {
    R::RequestCharacterInFontTexture(chars, size, style);
}
kiln::Ref<kiln::Material> GetMaterial(std::string path) {
    return R::GetMaterial(path);
}
kiln::Ref<kiln::Shader> GetShader(std::string path, std::string name) {
    return R::GetShader(path, name);
}
kiln::Ref<kiln::Object> GetCommonAsset(std::string path) {
    return R::GetCommonAsset(path);
}
bool OnDestroyObj(kiln::Object* object) {
    return R::OnDestroyObj(object);
}
kiln::Ref<kiln::Sceno> CopySceno(kiln::Sceno& src) {
    return R::CopySceno(src);
}
bool IsAssetAlive(std::string path) {
    return R::IsAssetAlive(path);
}
void RefResName(std::string key) {
    R::RefResName(key);
}
void UnrefResName(std::string key) {
    R::UnrefResName(key);
}
void TestResUnload(std::string key) {
    R::TestResUnload(key);
}
bool IsResInUse(std::string key) {
    return R::IsResInUse(key);
}

// The static properties.
kiln::Ref<kiln::Camera> UICam() {
    return R::Get().UICam;
}
void SetUICam(kiln::Camera* camera) {
    R::Get().UICam = kiln::Ref<kiln::Camera>(camera);
}
kiln::Ref<kiln::Sprite> SprProxy() {
    return R::Get().SprProxy;
}
void SetSprProxy(kiln::Sprite* sprite) {
    R::Get().SprProxy = kiln::Ref<kiln::Sprite>(sprite);
}
bool Inited() {
    return R::Get().Inited;
}
void SetInited(bool value) {
    R::Get().Inited = value;
}
kiln::Ref<kiln::Sceno> RecycleBin() {
    return R::GetImmortalObject();
}
// The book holds the transform and not the scene object, because DeactivateGo hands it to
// SetParent as it is. Null empties the book.
void SetRecycleBin(kiln::Sceno* object) {
    R::Get().RecycleBin = object ? kiln::Ref<kiln::Transform>(&object->transform()) : nullptr;
}
// Returns a copy. Empty bytes can mean that nothing has been read or that the stored content is
// empty; GetLastStreamingAsset tells the two apart.
std::vector<std::uint8_t> LoadedStreamingAsset() {
    return R::Get().loadedStreamingAsset.value_or(std::vector<std::uint8_t>());
}
// Even an empty value fills the optional, so GetLastStreamingAsset does not throw for want of a
// file after this.
void SetLoadedStreamingAsset(std::vector<std::uint8_t> bytes) {
    R::Get().loadedStreamingAsset = std::move(bytes);
}
std::string LastGCResInfo() {
    return R::Get().lastGCResInfo;
}
void SetLastGCResInfo(std::string text) {
    R::Get().lastGCResInfo = std::move(text);
}
// Opaque handles onto the books: they share ResMgr's own collections and die with them.
std::shared_ptr<std::set<std::string>> DeathAssets() {
    return {std::shared_ptr<void>(), &R::Get().deathAssets};
}
// Copies the content into ResMgr's set instead of replacing the set, so handles given out earlier
// still point at the right place. Assigning a handle from DeathAssets copies the set onto itself
// and changes nothing. Null is ignored.
void SetDeathAssets(std::shared_ptr<std::set<std::string>> assets) {
    if (assets) R::Get().deathAssets = *assets;
}
// Built like the handle in DeathAssets. GetInstanceObjs empties this same vector, and the property
// is registered without a setter.
std::shared_ptr<std::vector<kiln::Ref<kiln::Object>>> InstanceObjs() {
    return {std::shared_ptr<void>(), &R::Get().instanceObjs};
}

// Serves both the GetProgressUI member and the progressUI property, so the two cannot drift apart.
kiln::Ref<res::ResProgress> GetProgressUI() {
    return R::GetProgressUI().As<res::ResProgress>();
}
// Stored as a ScriptComponent reference, which GetProgressUI narrows to ResProgress again on the
// way out.
void SetProgressUI(res::ResProgress* progress) {
    R::Get().progressUI = kiln::Ref<kiln::ScriptComponent>(progress);
}

}  // namespace

// ResMgr is a namespace and cannot be a template argument, so the registration struct itself
// serves as the type's tag. Entries with &R:: bind the resource functions directly, while the
// other Static entries go through the wrappers above. A Raw entry works on the Lua stack itself
// and returns its number of results. Names differing only in style are separate members, as with
// GCOneStep and gc_one_step, and AudioGcOneStep leads to AudioMgr::AudioGc.
void Lua_hbr_res_ResMgr::reg(lua_State* L) {
    Type<Lua_hbr_res_ResMgr>(L, "hbr.res.ResMgr")
        // Generated.
        .Static<&R::GetLoader>("GetLoader")
        .Static<&R::Init>("Init")
        .Static<&LoadLevelAsync>("LoadLevelAsync")
        .Static<&UnloadLevel>("UnloadLevel")
        .Static<&LoadSync>("LoadSync")
        .Static<&LoadAssetWithCallback>("LoadAssetWithCallback")
        .Static<&R::UnloadAllBundle>("UnloadAllBundle")
        .Static<&GetUI>("GetUI")
        .Static<&R::GetUICam>("GetUICam")
        .Static<&GetProgressUI>("GetProgressUI")
        .Static<&UnloadUI>("UnloadUI")
        .Static<&GetAnimClip>("GetAnimClip")
        .Static<&ReleaseAnimClip>("ReleaseAnimClip")
        .Static<&GetAudioClip>("GetAudioClip")
        .Raw("GetTextAsset", &GetTextAsset, false)
        .Static<&AddPreloadRes>("AddPreloadRes")
        .Static<&R::ClearAll>("ClearAll")
        .Static<&R::RestartGame>("RestartGame")
        .Static<&AddImmortalObject>("AddImmortalObject")
        .Static<&R::ReportLvLoadingProgress>("ReportLvLoadingProgress")
        .Static<&LoadStreamingAsset>("LoadStreamingAsset")
        .Static<&LoadSprAtlas>("LoadSprAtlas")
        .Static<&InitWithScript>("InitWithScript")
        .Static<&R::GetFont>("GetFont")
        .Static<&RequestCharacterInFontTexture>("RequestCharacterInFontTexture")
        .Static<&GetMaterial>("GetMaterial")
        .Static<&GetShader>("GetShader")
        .Static<&GetCommonAsset>("GetCommonAsset")
        .Static<&R::SetLoaderThreadPriority>("SetLoaderThreadPriority")
        .Static<&OnDestroyObj>("OnDestroyObj")
        .Raw("NewSceno", &NewSceno, false)
        .Static<&CopySceno>("CopySceno")
        .Static<&IsAssetAlive>("IsAssetAlive")
        .Static<&R::GCOneStep>("GCOneStep")
        .Static<&R::GetBundleCnt>("GetBundleCnt")
        .Static<&R::ClearBooks>("ClearBooks")
        .Static<&RefResName>("RefResName")
        .Static<&UnrefResName>("UnrefResName")
        .Static<&TestResUnload>("TestResUnload")
        .Static<&IsResInUse>("IsResInUse")
        // Hand-written.
        .Raw("PreloadAssetsAsync", &PreloadAssetsAsync, false)
        .Raw("OnPreloadDone", &OnPreloadDone, false)
        .Raw("PreloadImmortalAssets", &PreloadImmortalAssets, false)
        .Static<&PreloadAsset>("PreloadAsset")
        .Static<&IsAssetLoaded>("IsAssetLoaded")
        .Raw("UnloadAssets", &UnloadAssets, false)
        .Raw("gc", &gc, false)
        .Static<&DontDestroyOnLoad>("DontDestroyOnLoad")
        .Static<&IsTampletExist>("IsTampletExist")
        .Static<&IsFileExist>("IsFileExist")
        .Raw("GetObjsInfo", &GetObjsInfo, false)
        .Raw("GetBundleInfo", &GetBundleInfo, false)
        .Static<&GetImmortalObject>("GetImmortalObject")
        .Raw("CheckAvatorInfo", &CheckAvatorInfo, false)
        .Static<&R::ApplyInitFont>("ApplyInitFont")
        .Static<&R::UnloadUnusedAssets>("UnloadUnusedAssets")
        .Static<&R::ISInUnloadUnusedAssets>("ISInUnloadUnusedAssets")
        .Static<&R::ISInloadUnusedAssets>("ISInloadUnusedAssets")
        .Static<&R::SetMonitorInstance>("SetMonitorInstance")
        .Raw("UnloadAsset", &UnloadAsset, false)
        .Raw("TryUnloadAsset", &TryUnloadAsset, false)
        .Raw("GetLastStreamingAsset", &GetLastStreamingAsset, false)
        .Static<&GetSceno>("GetSceno")
        .Static<&ActivateGo>("ActivateGo")
        .Static<&DeactivateGo>("DeactivateGo")
        .Static<&AttachUICam>("AttachUICam")
        .Static<&GetGCResInfo>("GetGCResInfo")
        .Raw("gc_one_step", &gc_one_step, false)
        .Static<&GetSprProxy>("GetSprProxy")
        .Static<&GetSprProxyTex>("GetSprProxyTex")
        .Raw("GcCollect", &GcCollect, false)
        .Raw("DumpObject", &DumpObject, false)
        .Static<&LoadEmptyScene>("LoadEmptyScene")
        .Raw("LoaderDump", &Nothing, false)
        .Raw("GetInstanceObjs", &GetInstanceObjs, false)
        .Static<&res::AudioMgr::AudioGc>("AudioGcOneStep")
        // Static properties.
        .StaticProperty<&UICam, &SetUICam>("UICam")
        .StaticProperty<&SprProxy, &SetSprProxy>("SprProxy")
        .StaticProperty<&GetProgressUI, &SetProgressUI>("progressUI")
        .StaticProperty<&Inited, &SetInited>("Inited")
        .StaticProperty<&RecycleBin, &SetRecycleBin>("RecycleBin")
        .StaticProperty<&LoadedStreamingAsset, &SetLoadedStreamingAsset>("loadedStreamingAsset")
        .StaticProperty<&LastGCResInfo, &SetLastGCResInfo>("lastGCResInfo")
        .StaticProperty<&DeathAssets, &SetDeathAssets>("deathAssets")
        .StaticProperty<&InstanceObjs>("InstanceObjs")
        .Finish();
}

}  // namespace hbr::bindings

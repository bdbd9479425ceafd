// Files, times and small helpers for the scripts, and their side of on-demand bundles. Paths of the
// persistent data folder are joined to it; the others are used as given. A missing file is no failure:
// its readers return nothing and the copy and delete helpers do nothing.

#include "services/lua_utils.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/services/registrations.h"
#include "kiln/audio/audio.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/memory.h"
#include "kiln/io/paths.h"
#include "kiln/math/math.h"
#include "kiln/render/skinned_mesh.h"
#include "kiln/render/texture.h"
#include "native/values.h"
#include "res/dlc/dlc.h"
#include "res/lua_utils_avatar.h"
#include "res/objects/asset_objects.h"
#include "res/res_mgr.h"
#include "scene/devtools/show_debug_info.h"
#include "services/global/hbr_global.h"

namespace hbr::bindings {
namespace {

namespace fs = std::filesystem;

std::string Text(lua_State* L, int index) {
    return Value<std::string>::Read(L, index);
}

/// Pushes the bytes, or nothing for none.
int PushBytes(lua_State* L, const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? Push(L, *bytes) : 0;
}

bool is_file_exist(std::string path) {
    return LuaUtils::IsFileExist(path);
}

int read_file(lua_State* L) {
    return Guarded(L, [&] { return PushBytes(L, LuaUtils::ReadFile(Text(L, 1))); });
}

int read_file2(lua_State* L) {
    return Guarded(L, [&] { return PushBytes(L, LuaUtils::ReadFile2(Text(L, 1))); });
}

/// The system's CPU description, each line followed by "\n".
std::string ReadCpuInfo() {
    std::ifstream in("/proc/cpuinfo");
    if (!in) throw std::runtime_error("cannot open /proc/cpuinfo");
    std::string text;
    for (std::string line; std::getline(in, line);) text += line + "\n";
    return text;
}

/// Replaces the persistent file with the bytes of a string. Anything else where the bytes belong is a
/// failure that leaves the file as it was, rather than emptying it.
int write_file(lua_State* L) {
    return Guarded(L, [&] {
        const int type = lua_type(L, 2);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            throw BindingError(std::string("write_file takes its bytes as a string, but gets ") +
                               LuaTypeConstantName(type));
        const std::string_view bytes = Value<std::string_view>::Read(L, 2);
        LuaUtils::WriteFile(Text(L, 1), {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        return 0;
    });
}

/// `relative` below `base`; an absolute `relative` stands for itself.
std::string Join(const std::string& base, const std::string& relative) {
    return (fs::path(base) / relative).generic_string();
}
std::string CombinePath(std::string relative) {
    return Join(kiln::io::DataPath(), relative);
}
std::string CombineFilePath(std::string relative) {
    return Join(kiln::io::PersistentDataPath(), relative);
}

/// The entries directly in `folder` that are files (or folders), as the folder text joined with their
/// names, in name order.
std::vector<std::string> Entries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (folders ? entry.is_directory() : entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name = Join(folder, name);
    return names;
}
std::vector<std::string> GetFileList(std::string folder) {
    return Entries(folder, false);
}
std::vector<std::string> GetDirectoryList(std::string folder) {
    return Entries(folder, true);
}

/// A moment as the scripts take it: 100-nanosecond ticks since 0001-01-01 in local time, and its text.
int PushMoment(lua_State* L, std::chrono::system_clock::time_point moment) {
    constexpr std::int64_t ticksToUnixEpoch = 621355968000000000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            moment.time_since_epoch());
    const std::int64_t ticks =
        ticksToUnixEpoch + sinceEpoch.count() + std::int64_t(local.tm_gmtoff) * 10000000;
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    lua_pushinteger(L, ticks);
    lua_pushlstring(L, text, length);
    return 2;
}

int GetRefreshTime(lua_State* L) {
    return Guarded(L, [&] {
        const fs::file_time_type written = fs::last_write_time(Text(L, 1));
        return PushMoment(L, std::chrono::file_clock::to_sys(written));
    });
}

int GetTime(lua_State* L) {
    return Guarded(L, [&] { return PushMoment(L, std::chrono::system_clock::now()); });
}

bool IsDirectory(std::string path) {
    return fs::is_directory(path);
}

int point_in_bounds(lua_State* L) {
    return Guarded(L, [&] {
        std::shared_ptr<kiln::Bounds> bounds = Value<std::shared_ptr<kiln::Bounds>>::Read(L, 1);
        kiln::Vector3 point;
        if (!vq::ReadVector3(L, 2, point)) throw BindingError("Invalid vector3 argument at 2");
        if (!bounds) throw kiln::NullReference("the bounds are none");
        return Push(L, LuaUtils::PointInBounds(*bounds, point.x, point.y, point.z));
    });
}

/// Kept for scripts that still call them.
int Ignored(lua_State*) {
    return 0;
}

/// The rotation (qx · qz) · qy of three single-axis rotations, as Euler angles.
int GetCutSceneEulerAngles(lua_State* L) {
    return Guarded(L, [&] {
        const float x = Value<float>::Read(L, 1), y = Value<float>::Read(L, 2), z = Value<float>::Read(L, 3);
        const kiln::Quaternion rotation =
            (kiln::math::AngleAxis(x, {1, 0, 0}) * kiln::math::AngleAxis(z, {0, 0, 1})) *
            kiln::math::AngleAxis(y, {0, 1, 0});
        const kiln::Vector3 angles = kiln::math::EulerAngles(rotation);
        lua_pushnumber(L, angles.x);
        lua_pushnumber(L, angles.y);
        lua_pushnumber(L, angles.z);
        return 3;
    });
}

// ---- on-demand bundles ----

/// The controller of the bundle loader; before there is one the scripts' calls fail.
DLC& Controller() {
    DLC* dlc = DLC::Inst();
    if (!dlc) throw std::logic_error("there is no on-demand content checker before the bundle loader");
    return *dlc;
}
bool CheckDLCBundle(std::string name) {
    return Controller().CheckBundle(name);
}
std::int32_t ApplyDlCBundle(std::string name) {
    return Controller().ApplyDlBundle(name);
}
void SetDLCBackGround(bool flag) {
    Controller().SetBackGround(flag);
}
void SetDLCTimeOut(std::int32_t session) {
    Controller().SetTimeOut(session);
}

/// Finished sessions, then per error its session, file name, text and web status, then per read its
/// session and byte count; returns the three record counts and empties the lists.
int GetDLCEvent(lua_State* L) {
    return Guarded(L, [&] {
        DLC* dlc = DLC::Inst();
        if (!dlc || (dlc->ErrMSg().empty() && dlc->FinishSession().empty() && dlc->ReadCountMsg().empty()))
            return 0;
        DrainTable table = DrainTable::Top(L, "GetDLCEvent");
        if (!table) return 0;
        const lua_Integer finished =
            EachRecord(dlc->FinishSession(), [&](std::int32_t session) { table.Add(session); });
        const lua_Integer errors = EachRecord(dlc->ErrMSg(), [&](const DLC::DLCError& error) {
            table.Add(error.session);
            table.Add(error.name);
            table.Add(error.err);
            table.Add(error.webStatus);
        });
        const lua_Integer reads = EachRecord(dlc->ReadCountMsg(), [&](const DLC::DLCReadData& read) {
            table.Add(read.session);
            table.Add(read.count);
        });
        lua_pushinteger(L, finished);
        lua_pushinteger(L, errors);
        lua_pushinteger(L, reads);
        dlc->FinishSession().clear();
        dlc->ErrMSg().clear();
        dlc->ReadCountMsg().clear();
        return 3;
    });
}

/// Name and size in KB of every on-demand bundle of the manifest, in pairs from position 1.
int GetAllDLCBundle(lua_State* L) {
    return Guarded(L, [&] {
        lua_newtable(L);
        lua_Integer position = 0;
        if (const std::shared_ptr<SerBundles>& manifest = HbrGlobal::State().bundleCfg)
            for (const DLCBundles& bundle : manifest->DLCList) {
                Push(L, bundle.name);
                lua_rawseti(L, -2, ++position);
                lua_pushinteger(L, bundle.size);
                lua_rawseti(L, -2, ++position);
            }
        return 1;
    });
}

/// Writes the on-demand bundles that the asset still lacks into the table from position 1; their count.
int CheckDlcAsset(lua_State* L) {
    return Guarded(L, [&] {
        DrainTable table(L, 1, "CheckDlcAsset");
        if (!table) return 0;
        const std::shared_ptr<res::ILoader> loader = res::ResMgr::GetLoader();
        if (!loader) throw std::logic_error("CheckDlcAsset before the resource manager has a loader");
        std::vector<std::string> missing;
        loader->CheckDlcBundle(Text(L, 2), missing);
        for (const std::string& name : missing) table.Add(name);
        lua_pushinteger(L, static_cast<lua_Integer>(missing.size()));
        return 1;
    });
}

int IsDLCReady(lua_State* L) {
    return Guarded(L, [&] {
        DLC* dlc = DLC::Inst();
        return dlc ? Push(L, dlc->IsReady()) : 0;
    });
}

void DLTTest() {
    kiln::debug::Log("LLLLLLLLLLLLLLLLLL   " + fs::path("A/maps_jw_fuben_jiayuan.j.j").filename().string());
}

/// The bytes the process has allocated and not freed; logs them with the heap reserved from the system,
/// the part of that not in use, and the script VM's own heap.
int GetTotalAllocatedMemory(lua_State* L) {
    return Guarded(L, [&] {
        const std::uint64_t allocated = kiln::memory::Allocated();
        // Read again for the log, as the figures of one moment.
        const kiln::memory::Heap heap = kiln::memory::HeapFigures();
        const std::uint64_t scripts = static_cast<std::uint64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u +
                                      static_cast<std::uint64_t>(lua_gc(L, LUA_GCCOUNTB, 0));
        kiln::debug::Log("MEMPROFILE" + kiln::memory::SizeText(heap.allocated) + " " +
                         kiln::memory::SizeText(heap.reserved) + " " + kiln::memory::SizeText(heap.unused) +
                         " " + kiln::memory::SizeText(scripts));
        return Push(L, static_cast<lua_Integer>(allocated));
    });
}

std::string ReadJsonFile(std::string path) {
    return LuaUtils::ReadJsonFile(path);
}
void ReplaceBone(kiln::Transform& root, kiln::SkinnedMeshRenderer& renderer) {
    LuaUtils::ReplaceSkinRenderBone(root, renderer);
}
/// A fourth argument, which older scripts pass, is ignored.
int ReplaceSkinnedMesh(lua_State* L) {
    return Guarded(L, [&] {
        kiln::Sceno* root = Value<kiln::Sceno*>::Read(L, 1);
        kiln::Sceno* node = Value<kiln::Sceno*>::Read(L, 2);
        res::AvatarRes* body = Value<res::AvatarRes*>::Read(L, 3);
        if (!root || !node || !body)
            throw kiln::NullReference("replace_skinned_mesh takes a root, a node and a part");
        LuaUtils::ReplaceSkinnedMesh(*root, *node, *body);
        return 0;
    });
}

void CopyFile(std::string source, std::string target, bool overwrite) {
    LuaUtils::CopyFile(source, target, overwrite);
}
void DeleteFile(std::string path) {
    LuaUtils::DeleteFile(path);
}
void DeleteDirectory(std::string path, bool recursive) {
    LuaUtils::DeleteDirectory(path, recursive);
}

/// Switches the developers' overlay, when there is one, and shows or hides it with its switch.
void ToggleDebugInfo() {
    Misc::ShowDebugInfo* overlay = Misc::ShowDebugInfo::inst();
    if (!overlay) return;
    overlay->ShowDebug(!Misc::ShowDebugInfo::showDebugInfo());
    overlay->SetEnabled(Misc::ShowDebugInfo::showDebugInfo());
}

}  // namespace

void Lua_hbr_Utils::reg(lua_State* L) {
    Type<Lua_hbr_Utils>(L, "hbr.Utils")
        .Static<&is_file_exist>("is_file_exist")
        .Raw("read_file", &read_file, false)
        .Raw("read_file2", &read_file2, false)
        .Static<&ReadCpuInfo>("ReadCpuInfo")
        .Raw("write_file", &write_file, false)
        .Static<&CombinePath>("CombinePath")
        .Static<&CombineFilePath>("CombineFilePath")
        .Static<&GetFileList>("GetFileList")
        .Static<&GetDirectoryList>("GetDirectoryList")
        .Raw("GetRefreshTime", &GetRefreshTime, false)
        .Raw("GetTime", &GetTime, false)
        .Static<&IsDirectory>("IsDirectory")
        .Static<&ReadJsonFile>("read_json_file")
        .Raw("point_in_bounds", &point_in_bounds, false)
        .Static<&LuaUtils::GetBatteryLevel>("get_battery_level")
        .Static<&ReplaceBone>("replace_bone")
        .Raw("replace_skinned_mesh", &ReplaceSkinnedMesh, false)
        .Raw("SetLuaMemInUsed", &Ignored, false)
        .Raw("SetLuaMaxMemInUsed", &Ignored, false)
        .Raw("SetWarId", &Ignored, false)
        .Static<&ToggleDebugInfo>("ToggleDebugInfo")
        .Static<&kiln::AudioListener::SetVolume>("SetVolume")
        .Raw("GetCutSceneEulerAngles", &GetCutSceneEulerAngles, false)
        .Static<&kiln::Texture::SetMasterTextureLimit>("SetTextureLimit")
        .Static<&CheckDLCBundle>("CheckDLCBundle")
        .Static<&ApplyDlCBundle>("ApplyDlCBundle")
        .Static<&SetDLCBackGround>("SetDLCBackGround")
        .Static<&SetDLCTimeOut>("SetDLCTimeOut")
        .Raw("GetDLCEvent", &GetDLCEvent, false)
        .Raw("GetAllDLCBundle", &GetAllDLCBundle, false)
        .Raw("CheckDlcAsset", &CheckDlcAsset, false)
        .Raw("IsDLCReady", &IsDLCReady, false)
        .Static<&DLTTest>("DLTTest")
        .Raw("GetTotalAllocatedMemory", &GetTotalAllocatedMemory, false)
        .Static<&CopyFile>("CopyFile")
        .Static<&DeleteFile>("DeleteFile")
        .Static<&DeleteDirectory>("DeleteDirectory")
        .Static<&LuaUtils::GetStreamingAssetsPath>("GetStreamingAssetsPath")
        .Finish();
}

}  // namespace hbr::bindings

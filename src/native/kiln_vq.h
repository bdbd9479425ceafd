#pragma once
// kiln_vq: the script VM behind the host, its handle and value extensions, the native script modules,
// and the digest and LZMA helpers of the boot code.
//
// The entry points keep the names that the host has always called them by. A state must come from
// pluaX_newstate: the object handles, the vector values and the modules keep their per-VM state in it.
// Everything here runs on the thread that made the state, except the two plain helpers at the end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <lua5.3/lua.hpp>

// ---- The VM ----------------------------------------------------------------------------------------

/// A new VM with no libraries open (the host opens them once the modules are registered). Installs the
/// library's own per-VM state, which lua_close frees. Throws std::bad_alloc when no state can be made.
lua_State* pluaX_newstate();

/// Where the library's error texts go (and pluaX_logError's). Without a sink they are dropped.
void plua_seterrlog(lua_State* L, std::function<void(std::string_view text)> sink);
/// Where statistics texts go. Only the statistics module writes there, and it comes from the game's
/// own native library (see hbr_register_stat), so with ours alone the sink stays quiet.
void set_log(lua_State* L, std::function<void(std::string_view text)> sink);
/// Hands a text to the error-log sink.
void pluaX_logError(lua_State* L, std::string_view text);

// ---- Object handles --------------------------------------------------------------------------------
// A handle is a full userdata that holds a slot index of the host's object cache and the generation it
// was made in. A slot's current handle is the last one pushed for it; a handle stops being current when
// it is destroyed, when a newer one is pushed for its slot, or when the cache table no longer holds it
// and a look-up has said so. Only a current handle reads as its slot, and only a current handle's
// finaliser calls back: a stale handle and a late finaliser never reach the object that took its slot.
// `cref` is the registry reference of the host's weak-valued table slot -> handle, `mtref` that of its
// table of type metatables.

/// Pushes a new handle for `index` with the metatable cached at `mtindex` of the `mtref` table (looked up
/// by the registry name `t` and cached there on first use), and stores it in the `cref` table. With
/// `gco` the handle's collection reports the slot to the finaliser callback.
void pluaX_pushobject(lua_State* L, int index, const char* t, bool gco, int cref, int mtref, int mtindex);
/// Pushes the current handle of `index` and answers 1, or pushes nothing and answers 0.
int pluaX_getcacheud(lua_State* L, int index, int cref);
/// 1 while the `cref` table still holds the current handle of `index`, else 0.
int pluaX_is_obj_alive(lua_State* L, int index, int cref);
/// Drops the handle of `index` from the `cref` table and makes it read as no object; its finaliser will
/// not call back. Answers 1 when there was a handle, else 0.
int pluaX_destroyobject(lua_State* L, int index, int cref);

// ---- Native script modules -------------------------------------------------------------------------
// Each puts its module into the preload table, so a later `require` finds it once the package library
// is open. lpeg and socket are Debian's; gnback is the script package reader. The other ten come from the
// game's own native library when vq::UseGameLibrary named one that exports them; without it, requiring
// them fails with a text that says they are not included.

void hbr_register_lpeg(lua_State* L);
void hbr_register_sproto(lua_State* L);
void hbr_register_lib(lua_State* L);
void hbr_register_conf(lua_State* L);
void hbr_register_socket(lua_State* L);
void hbr_register_rc4(lua_State* L);
void hbr_register_crypt(lua_State* L);
void hbr_register_timer(lua_State* L);
void hbr_register_buffer_queue(lua_State* L);
void hbr_register_clonefunc(lua_State* L);
void hbr_register_gnback(lua_State* L);
void hbr_register_ctable(lua_State* L);
void hbr_register_stat(lua_State* L);

// ---- Plain helpers (any thread) --------------------------------------------------------------------

/// Writes the 32 lower-case hex digits of the MD5 of `size` bytes at `data` into `sig` (no terminator).
/// Answers 0, or -1 when the digest could not be made (then `sig` is untouched).
int hbr_md5_signature(const void* data, std::size_t size, char sig[32]);

/// Unpacks a packed patch file: `file` is the whole file from its first header byte, `packedLength`
/// the length of the LZMA stream after the 8-byte header (as `xz --format=lzma` writes it), `output`
/// exactly the unpacked length. Answers 0 when the stream filled `output` exactly; otherwise one of
/// the codes of vq::LzmaError, and `output` is not to be used.
int lzma_decompress(std::span<const std::uint8_t> file, std::uint32_t packedLength,
                    std::span<std::uint8_t> output);

namespace vq {

enum LzmaError : int {
    LzmaOk = 0,
    LzmaTruncated = 1,    ///< The file is shorter than its header and stated stream.
    LzmaCorrupt = 2,      ///< The stream is not LZMA, or its data is damaged.
    LzmaWrongLength = 3,  ///< The stream ends before, or runs past, the stated unpacked length.
    LzmaOutOfMemory = 4,
};

/// Names the game's own native library, whose `hbr_register_<name>` entry points (C linkage, taking the
/// state) then serve the ten modules that we do not include. Answers false, and logs nothing, when the
/// library cannot be opened; the modules then stay not included. An empty path forgets the library.
bool UseGameLibrary(const std::filesystem::path& library, std::string* failure = nullptr);

/// What the inline handle reads below need of a VM's state (the rest of it is the library's own). The
/// state's extra space points at it; threads of the VM inherit the pointer.
struct HandleState {
    std::vector<std::uint32_t> slotGeneration;  ///< The generation of each slot's current handle.
    void* hostData = nullptr;                   ///< The host's own state of this VM.
};

/// The layout of a handle's userdata. The mark and the owner tell this VM's handles from any other
/// userdata, without a call into the VM.
struct ObjectHandle {
    std::uint64_t mark;
    const HandleState* owner;
    int slot;
    std::uint32_t generation;
    bool finalise;
    bool destroyed;
};
inline constexpr std::uint64_t handleMark = 0x6b696c6e2d686e64;

/// The state of a VM made by pluaX_newstate, or null (also once it is closing).
inline HandleState* StateOf(lua_State* L) {
    return *static_cast<HandleState**>(lua_getextraspace(L));
}

/// The host's own state of a VM (its object cache); null until set and once the VM is closing.
void SetHostData(lua_State* L, void* data);
inline void* HostData(lua_State* L) {
    HandleState* state = StateOf(L);
    return state ? state->hostData : nullptr;
}

/// The handle at `index` if the value there is one of this VM, current or not; null otherwise.
inline ObjectHandle* AnyHandle(lua_State* L, const HandleState* state, int index) {
    if (!state || lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(ObjectHandle))
        return nullptr;
    auto* handle = static_cast<ObjectHandle*>(lua_touserdata(L, index));
    return handle->mark == handleMark && handle->owner == state ? handle : nullptr;
}

inline bool IsCurrent(const HandleState& state, const ObjectHandle& handle) {
    const auto slot = static_cast<std::size_t>(handle.slot);
    return !handle.destroyed && slot < state.slotGeneration.size() &&
           state.slotGeneration[slot] == handle.generation;
}

/// The slot of the current handle at `index`, if the value there is one; 0 otherwise.
inline int HandleSlot(lua_State* L, int index) {
    const HandleState* state = StateOf(L);
    const ObjectHandle* handle = AnyHandle(L, state, index);
    return handle && IsCurrent(*state, *handle) ? handle->slot : 0;
}

/// Called with the slot of a current handle that the VM collects, once per handle, never after
/// pluaX_destroyobject for it. The host frees the slot here. Exceptions are logged, not passed on.
void SetHandleFinalizer(lua_State* L, std::function<void(int slot)> finalizer);

}  // namespace vq

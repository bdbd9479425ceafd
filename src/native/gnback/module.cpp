// The script package module as the package loader uses it:
//   gnback.open(path)             -> package, header, from-version, to-version
//   gnback.decompress(header, key) -> the header with its index unsealed (key: 8 bytes)
//   package:init(header)
//   package:load(path [, pending]) -> the text; nil when no package has it; or a pending value that the
//                                     next older package takes as its second argument
//   gnback.load(text, chunkname)  -> the compiled chunk (source text only)
// Every failure raises a Lua error that names the package.

#include <new>
#include <optional>
#include <vector>

#include "native/gnback/delta.h"
#include "native/gnback/package.h"
#include "native/kiln_vq.h"
#include "native/vm_context.h"

namespace vq::gnb {
namespace {

// These names are the registry keys of the metatables. Check tests nothing else before it casts,
// so each name must stay paired with one C++ type in Push, Check and MakeType.
constexpr const char* packageType = "gnback.package";
constexpr const char* headerType = "gnback.header";
constexpr const char* pendingType = "gnback.pending";

/// A change found in a newer package, waiting for the older text it applies to.
struct PendingChange {
    // Copied out of the package's bytes, since this value can outlive the package userdata it came
    // from.
    std::string delta;
    std::uint32_t textLength;
    std::uint32_t textCrc;
    std::string package;
};
using Pending = std::vector<PendingChange>;

template <class T>
T& Check(lua_State* L, int index, const char* type) {
    return *static_cast<T*>(luaL_checkudata(L, index, type));
}

// Builds the value inside the userdata and sets the metatable last. If the constructor throws, the
// block has no `__gc` yet, so Destroy does not run on memory that holds no object.
template <class T>
T& Push(lua_State* L, const char* type, T&& value) {
    void* memory = lua_newuserdata(L, sizeof(T));
    T* made = new (memory) T(std::forward<T>(value));
    luaL_setmetatable(L, type);
    return *made;
}

template <class T>
int Destroy(lua_State* L) {
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

int Open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    return Guarded(L, [&] {
        Package package = Package::Open(path);
        PackageHeader header = package.Header();
        const auto from = static_cast<lua_Integer>(header.fromVersion);
        const auto to = static_cast<lua_Integer>(header.toVersion);
        Push(L, packageType, std::move(package));
        Push(L, headerType, std::move(header));
        lua_pushinteger(L, from);
        lua_pushinteger(L, to);
        return 4;
    });
}

int Decompress(lua_State* L) {
    const PackageHeader& header = Check<PackageHeader>(L, 1, headerType);
    std::size_t keyLength = 0;
    const char* keyText = luaL_checklstring(L, 2, &keyLength);
    if (keyLength != Key{}.size())
        return luaL_error(L, "script package '%s': the key must be 8 bytes", header.package.c_str());
    Key key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(keyText[i]);
    return Guarded(L, [&] {
        // Pushes a new header and leaves the argument unchanged, so a script can try the same
        // header again after a wrong key.
        Push(L, headerType, Unseal(header, key));
        return 1;
    });
}

int Init(lua_State* L) {
    Package& package = Check<Package>(L, 1, packageType);
    const PackageHeader& header = Check<PackageHeader>(L, 2, headerType);
    return Guarded(L, [&] {
        // Package::Init compares the versions but not the names, so two packages that span the
        // same versions are told apart here by their paths.
        if (header.package != package.Name())
            throw PackageError("script package '" + package.Name() + "' was given the header of '" +
                               header.package + "'");
        package.Init(header);
        return 0;
    });
}

/// The text of `found` with the waiting changes applied, oldest change first.
std::string Resolve(std::string text, const Pending& pending, std::string_view path) {
    // Load appends while the search goes from newer to older packages, so the last change is the
    // oldest. With changes to version 3 and then version 2 waiting for the text of version 1, the
    // change to 2 is applied first and the one to 3 to its result.
    for (auto change = pending.rbegin(); change != pending.rend(); ++change) {
        text = ApplyDelta(text, change->delta, change->textLength, change->package, path);
        // Checked after every step: a delta can stay in range and give the right length on the
        // wrong older text.
        if (Crc32(text) != change->textCrc)
            throw PackageError("script package '" + change->package + "': the change to '" +
                               std::string(path) + "' does not fit the older text");
    }
    return text;
}

int Load(lua_State* L) {
    const Package& package = Check<Package>(L, 1, packageType);
    const std::string_view path = luaL_checkstring(L, 2);
    const Pending* pending = nullptr;
    if (!lua_isnoneornil(L, 3)) pending = &Check<Pending>(L, 3, pendingType);
    return Guarded(L, [&] {
        const Lookup found = package.Find(path);
        const bool waiting = pending && !pending->empty();
        auto missingOlder = [&] {
            return PackageError("script package '" + pending->back().package + "': the change to '" +
                                std::string(path) + "' has no older text in '" + package.Name() + "'");
        };
        switch (found.outcome) {
            case Lookup::Text: {
                const std::string text =
                    waiting ? Resolve(std::string(found.bytes), *pending, path) : std::string(found.bytes);
                // Find has already checked the stored bytes against `storedCrc`; this checks the
                // entry's other CRC. When changes wait, Resolve checks the results instead.
                if (!waiting && Crc32(text) != found.entry->textCrc)
                    throw PackageError("script package '" + package.Name() + "' holds a damaged '" +
                                       std::string(path) + "'");
                lua_pushlstring(L, text.data(), text.size());
                return 1;
            }
            case Lookup::Change: {
                // The list is copied, so the value the caller passed in stays as it was.
                Pending next = pending ? *pending : Pending{};
                next.push_back({std::string(found.bytes), found.entry->textLength, found.entry->textCrc,
                                package.Name()});
                Push(L, pendingType, std::move(next));
                return 1;
            }
            // A removal ends the search without asking older packages. A newer change cannot build
            // on it, so one that waits is an error.
            case Lookup::Removed:
                if (waiting) throw missingOlder();
                lua_pushnil(L);
                return 1;
            case Lookup::Absent:
                // Absence is final in a base package. In a patch it means unchanged, so what waits
                // is passed on for the next older package.
                if (package.IsBase()) {
                    if (waiting) throw missingOlder();
                    lua_pushnil(L);
                } else if (pending) {
                    lua_pushvalue(L, 3);
                } else {
                    // An empty list rather than nil: nil would tell the caller that the file does
                    // not exist.
                    Push(L, pendingType, Pending{});
                }
                return 1;
        }
        return 0;
    });
}

int Compile(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, "=gnback");
    // Mode "t" refuses precompiled chunks, which Lua would load without checking their bytecode.
    // On failure the message is on top of the stack, where lua_error takes it.
    if (luaL_loadbufferx(L, text, length, chunkName, "t") != LUA_OK) return lua_error(L);
    return 1;
}

// `__gc` must be in the metatable before Push sets it on a value: Lua marks a userdata for
// finalisation at that moment, and a field added later would leave the destructor unrun.
void MakeType(lua_State* L, const char* type, lua_CFunction destroy, const luaL_Reg* methods) {
    luaL_newmetatable(L, type);
    lua_pushcfunction(L, destroy);
    lua_setfield(L, -2, "__gc");
    if (methods) {
        lua_newtable(L);
        luaL_setfuncs(L, methods, 0);
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
}

}  // namespace
}  // namespace vq::gnb

int luaopen_gnback(lua_State* L) {
    using namespace vq::gnb;
    static constexpr luaL_Reg packageMethods[] = {{"init", Init}, {"load", Load}, {nullptr, nullptr}};
    static constexpr luaL_Reg functions[] = {
        {"open", Open}, {"decompress", Decompress}, {"load", Compile}, {nullptr, nullptr}};
    MakeType(L, packageType, Destroy<Package>, packageMethods);
    MakeType(L, headerType, Destroy<PackageHeader>, nullptr);
    MakeType(L, pendingType, Destroy<Pending>, nullptr);
    luaL_newlib(L, functions);
    return 1;
}

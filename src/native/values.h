#pragma once
// Vectors, rectangles and colours in the VM.
//
// A value is a plain table with its components under their names (x, y, z, w; x, y, width, height;
// r, g, b, a) and a shared metatable per kind whose `__typename` names it. Scripts read and write
// `v.x` as a table field, with no call in between. Pushing makes one table; reading allocates nothing.
// The readers also take a table with the same numeric fields but no metatable, and the host's value
// handles (boxed vectors in the object cache), through the reader that the host installs.

#include <array>
#include <functional>

#include "kiln/math/math.h"
#include "native/kiln_vq.h"

namespace vq {

enum class ValueKind { None, Vector2, Vector3, Vector4, Rect, Color };

/// The kind of value at `index` by its metatable; None for anything else (plain tables included).
ValueKind ValueKindAt(lua_State* L, int index);
/// "Vector2", "Vector3", "Vector4", "Rect", "Color"; the `__typename` of the kind's metatable.
const char* ValueTypeName(ValueKind kind);

/// Answers whether the handle of `slot` holds a value of `kind`, and if so fills its components in the
/// order of the kind's names. Installed by the host, whose object cache owns the boxed values.
using ValueHandleReader = std::function<bool(int slot, ValueKind kind, std::array<float, 4>& components)>;
void SetValueHandleReader(lua_State* L, ValueHandleReader reader);

/// Each reader answers false, and leaves `out` alone, when the value at `index` is not one. They need
/// one free stack slot, which every C function has.
bool ReadVector2(lua_State* L, int index, kiln::Vector2& out);
bool ReadVector3(lua_State* L, int index, kiln::Vector3& out);
bool ReadVector4(lua_State* L, int index, kiln::Vector4& out);
bool ReadRect(lua_State* L, int index, kiln::Rect& out);
bool ReadColor(lua_State* L, int index, kiln::Color& out);

void PushVector2(lua_State* L, const kiln::Vector2& v);
void PushVector3(lua_State* L, const kiln::Vector3& v);
void PushVector4(lua_State* L, const kiln::Vector4& v);
void PushRect(lua_State* L, const kiln::Rect& r);
void PushColor(lua_State* L, const kiln::Color& c);

}  // namespace vq

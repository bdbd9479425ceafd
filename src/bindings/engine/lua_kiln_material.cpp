// KilnEngine.Material, written by hand in the style of the generated bindings: every per-property
// accessor takes the property by name or by the id that Shader.PropertyToID gives, and the array
// accessors take and give script tables (1-based). Matrices cross as matrix handles.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace hbr::bindings {
namespace {

using kiln::Color;
using kiln::Material;
using kiln::Matrix4x4;
using kiln::ShaderProperty;
using kiln::Vector2;
using kiln::Vector4;
using MatrixHandle = std::shared_ptr<Matrix4x4>;

/// A shader property given by name or by id.
struct PropertyKey {
    // The engine's id of the property. Names are turned into ids while the arguments are read, so
    // the accessors below deal with ids alone.
    int id;
};

}  // namespace

// The specialization has to stand in the namespace of the Value template, which is why the unnamed
// namespace closes before it and opens again after it. It must also come before the first code
// that reads a PropertyKey argument.
template <>
struct Value<PropertyKey> {
    static PropertyKey Read(lua_State* L, int index) {
        // lua_type tells the actual type, where lua_isstring would also accept a number and send
        // an id down the name branch. A number therefore always counts as an id, and a string such
        // as "12" as a name.
        if (lua_type(L, index) == LUA_TSTRING)
            return {ShaderProperty::ToID(Value<std::string_view>::Read(L, index))};
        if (lua_type(L, index) != LUA_TNUMBER) throw NoMatchedOverride();
        const int id = Value<int>::Read(L, index);
        // An id that ShaderProperty does not know stops here with an error naming it, before any
        // Material call sees it. A wrong type is answered differently, with NoMatchedOverride,
        // which says that the arguments do not fit this form.
        if (!ShaderProperty::Known(id))
            throw BindingError("no shader property has the id " + std::to_string(id));
        return {id};
    }
    // Looks at the type only. An unknown id still matches, so it is Read that reports it.
    static bool Matches(lua_State* L, int index) {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING || type == LUA_TNUMBER;
    }
};

namespace {

// ---- values by property ----

void SetColor(Material& self, PropertyKey key, Color value) {
    self.SetColor(key.id, value);
}
Color GetColor(Material& self, PropertyKey key) {
    return self.GetColor(key.id);
}
void SetVector(Material& self, PropertyKey key, Vector4 value) {
    self.SetVector(key.id, value);
}
Vector4 GetVector(Material& self, PropertyKey key) {
    return self.GetVector(key.id);
}
void SetTexture(Material& self, PropertyKey key, kiln::Texture* value) {
    self.SetTexture(key.id, value);
}
kiln::Texture* GetTexture(Material& self, PropertyKey key) {
    return self.GetTexture(key.id);
}
void SetTextureOffset(Material& self, PropertyKey key, Vector2 value) {
    self.SetTextureOffset(key.id, value);
}
Vector2 GetTextureOffset(Material& self, PropertyKey key) {
    return self.GetTextureOffset(key.id);
}
void SetTextureScale(Material& self, PropertyKey key, Vector2 value) {
    self.SetTextureScale(key.id, value);
}
Vector2 GetTextureScale(Material& self, PropertyKey key) {
    return self.GetTextureScale(key.id);
}
// The reference points into the caller's handle and is valid only while that handle lives.
// SetMatrix holds the handle as its parameter for the whole call; Element copies the matrix before
// the temporary handle goes away.
const Matrix4x4& GivenMatrix(const MatrixHandle& matrix) {
    if (!matrix) throw kiln::NullReference("the matrix is none");
    return *matrix;
}
void SetMatrix(Material& self, PropertyKey key, MatrixHandle value) {
    self.SetMatrix(key.id, GivenMatrix(value));
}
MatrixHandle GetMatrix(Material& self, PropertyKey key) {
    // The script gets a matrix of its own: changing it leaves the material as it is until the
    // script passes it back to SetMatrix.
    return std::make_shared<Matrix4x4>(self.GetMatrix(key.id));
}
void SetFloat(Material& self, PropertyKey key, float value) {
    self.SetFloat(key.id, value);
}
float GetFloat(Material& self, PropertyKey key) {
    return self.GetFloat(key.id);
}
void SetInt(Material& self, PropertyKey key, int value) {
    self.SetInt(key.id, value);
}
int GetInt(Material& self, PropertyKey key) {
    return self.GetInt(key.id);
}
bool HasProperty(Material& self, PropertyKey key) {
    return self.HasProperty(key.id);
}

// ---- arrays: a table of values, with an optional count of them to take ----

/// Element i (1-based) of the table at `index`, read as T.
template <class T>
T Element(lua_State* L, int index, lua_Integer i) {
    // Pushes the element on top of the stack, to be read at -1. The access is raw, so a
    // metatable's __index is not consulted and a gap in the list arrives as nil.
    lua_rawgeti(L, index, i);
    try {
        T value;
        // Matrices lie in the table as handles, unlike the other element types, so they are read
        // as a handle and copied out. An empty handle raises NullReference in GivenMatrix.
        if constexpr (std::is_same_v<T, Matrix4x4>) {
            value = GivenMatrix(Value<MatrixHandle>::Read(L, -1));
        } else {
            value = Value<T>::Read(L, -1);
        }
        lua_pop(L, 1);
        return value;
    } catch (const BindingError& error) {
        // Takes the element off again before the error leaves, as the normal path does, then
        // throws a new error that adds the element's 1-based position and the list's place among
        // the arguments to the original text.
        lua_pop(L, 1);
        throw BindingError("element " + std::to_string(i) + " of the list at " + std::to_string(index) +
                           ": " + error.what());
    }
}

/// The values of the list given after the property: (list) or (list, count).
template <class T>
std::vector<T> GivenList(const Varargs& rest) {
    // The setters take their arguments as Varargs, so the number of them is checked here: a list
    // alone, or a list and a count.
    if (rest.Count() < 1 || rest.Count() > 2) throw NoMatchedOverride();
    lua_State* L = rest.State();
    const int index = rest.At(0);
    if (lua_type(L, index) != LUA_TTABLE) throw BindingError("the values of an array are a list");
    auto length = static_cast<lua_Integer>(lua_rawlen(L, index));
    if (rest.Count() == 2) {
        const lua_Integer count = Value<lua_Integer>::Read(L, rest.At(1));
        // The count may shorten the list but not extend it. For a list of 3, a count of 2 takes
        // elements 1 and 2, a count of 0 gives an empty array, and 4 or -1 is an error.
        if (count < 0 || count > length)
            throw BindingError("a count of " + std::to_string(count) + " for a list of " +
                               std::to_string(length));
        length = count;
    }
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(length));
    // All elements are read before the setter passes the vector on, so one bad element fails the
    // call with the material's array unchanged.
    for (lua_Integer i = 1; i <= length; ++i) values.push_back(Element<T>(L, index, i));
    return values;
}

void SetFloatArray(Material& self, PropertyKey key, Varargs rest) {
    self.SetFloatArray(key.id, GivenList<float>(rest));
}
void SetVectorArray(Material& self, PropertyKey key, Varargs rest) {
    self.SetVectorArray(key.id, GivenList<Vector4>(rest));
}
void SetColorArray(Material& self, PropertyKey key, Varargs rest) {
    self.SetColorArray(key.id, GivenList<Color>(rest));
}
void SetMatrixArray(Material& self, PropertyKey key, Varargs rest) {
    self.SetMatrixArray(key.id, GivenList<Matrix4x4>(rest));
}

/// (property) gives a new list; (property, list) fills the list and gives nothing.
template <class T>
int GiveList(const Varargs& rest, const std::vector<T>& values) {
    if (rest.Count() > 1) throw NoMatchedOverride();
    lua_State* L = rest.State();
    int index = 0;
    if (rest.Count() == 1) {
        // This has to be an absolute stack position, because the values pushed below would shift
        // what a relative index refers to before lua_rawseti uses it.
        index = rest.At(0);
        if (lua_type(L, index) != LUA_TTABLE) throw BindingError("the list to fill is no table");
        // Empties the list first, so that no old tail stays behind: a list of 5 filled with 2
        // values ends with a length of 2. Only the slots from 1 to the raw length are cleared;
        // other keys of the table stay.
        for (auto i = static_cast<lua_Integer>(lua_rawlen(L, index)); i > 0; --i) {
            lua_pushnil(L);
            lua_rawseti(L, index, i);
        }
    } else {
        // The size only reserves room for the elements. The new table stays on top of the stack
        // and becomes the result.
        lua_createtable(L, static_cast<int>(values.size()), 0);
        index = lua_gettop(L);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if constexpr (std::is_same_v<T, Matrix4x4>)
            Push(L, std::make_shared<Matrix4x4>(values[i]));
        else
            Push(L, values[i]);
        // lua_rawseti pops the value just pushed, so the stack is level after each round. The
        // index moves from 0-based to 1-based: values[0] goes to slot 1.
        lua_rawseti(L, index, static_cast<lua_Integer>(i + 1));
    }
    // The number of Lua results: none when the caller's list was filled, one for a new list.
    return rest.Count() == 1 ? 0 : 1;
}

/// The array getters push their own results: a list, or nothing when they fill one.
template <auto Get>
int ArrayGetter(lua_State* L) {
    return Guarded(L, [&] {
        // Slot 1 is the material, slot 2 the property and slot 3 the optional list to fill. The
        // cast gives null both for no object and for an object that is not a Material, so the two
        // end in the same error.
        Material* self = dynamic_cast<Material*>(CacheOf(L).objectAt(L, 1));
        if (!self) {
            LuaAux::pluaL_error(L, "expect self, but get null");
            throw kiln::NullReference("the Material of this call is null");
        }
        if (lua_gettop(L) < 2) throw NoMatchedOverride();
        const PropertyKey key = Value<PropertyKey>::Read(L, 2);
        return GiveList(Varargs(L, 3), ((*self).*Get)(key.id));
    });
}

// ---- tags, passes, keywords, blending ----

std::string GetTag(Material& self, std::string_view tag, bool searchFallbacks,
                   std::optional<std::string> defaultValue) {
    // A default that is not given becomes an empty string.
    return self.GetTag(tag, searchFallbacks, defaultValue.value_or(std::string()));
}
void SetOverrideTag(Material& self, std::string_view tag, std::string_view value) {
    self.SetOverrideTag(tag, value);
}
void Lerp(Material& self, Material& start, Material& end, float t) {
    self.Lerp(start, end, t);
}
bool SetPass(Material& self, int pass) {
    return self.SetPass(pass);
}
std::string GetPassName(Material& self, int pass) {
    return self.GetPassName(pass);
}
int FindPass(Material& self, std::string_view name) {
    return self.FindPass(name);
}
void CopyPropertiesFromMaterial(Material& self, Material& source) {
    self.CopyPropertiesFromMaterial(source);
}
void EnableKeyword(Material& self, std::string_view keyword) {
    self.EnableKeyword(keyword);
}
void DisableKeyword(Material& self, std::string_view keyword) {
    self.DisableKeyword(keyword);
}
bool IsKeywordEnabled(Material& self, std::string_view keyword) {
    return self.IsKeywordEnabled(keyword);
}
void SetShaderPassEnabled(Material& self, std::string_view passName, bool enabled) {
    self.SetShaderPassEnabled(passName, enabled);
}
bool GetShaderPassEnabled(Material& self, std::string_view passName) {
    return self.GetShaderPassEnabled(passName);
}

// ---- properties ----

Color MainColor(Material& self) {
    return self.color();
}
void SetMainColor(Material& self, Color value) {
    // The form of SetColor without a property leaves it to Material which property is the main
    // colour, whereas the texture offset and scale below name _MainTex themselves.
    self.SetColor(value);
}
Vector2 MainTextureOffset(Material& self) {
    return self.GetTextureOffset("_MainTex");
}
void SetMainTextureOffset(Material& self, Vector2 value) {
    self.SetTextureOffset("_MainTex", value);
}
Vector2 MainTextureScale(Material& self) {
    return self.GetTextureScale("_MainTex");
}
void SetMainTextureScale(Material& self, Vector2 value) {
    self.SetTextureScale("_MainTex", value);
}
int PassCount(Material& self) {
    const kiln::Shader* shader = self.shader();
    // A material may have no shader; it then reports 0 passes and raises no error.
    return shader ? shader->passCount() : 0;
}
std::vector<std::string> ShaderKeywords(Material& self) {
    return self.shaderKeywords();
}
void SetShaderKeywords(Material& self, std::vector<std::string> keywords) {
    self.SetShaderKeywords(keywords);
}
// The flags cross as a plain integer. The setter casts back without comparing the number to the
// values named in BindMaterial.
int GlobalIlluminationFlags(Material& self) {
    return static_cast<int>(self.globalIlluminationFlags);
}
void SetGlobalIlluminationFlags(Material& self, int flags) {
    self.globalIlluminationFlags = static_cast<kiln::MaterialGlobalIlluminationFlags>(flags);
}

/// `Material(shader)` or a copy of `Material(material)`.
kiln::Ref<Material> MakeMaterial(kiln::Object* source) {
    // The material test comes first, since a copy takes the source's own type. What remains after
    // the next check is a shader or null, which makes the static_cast below valid; a null source
    // goes on to the shader constructor as a null shader.
    if (auto* material = dynamic_cast<Material*>(source)) return kiln::New<Material>(*material);
    if (source && !dynamic_cast<kiln::Shader*>(source))
        throw BindingError("a material is made from a shader or a material, not a " + source->Type().Name());
    return kiln::New<Material>(static_cast<kiln::Shader*>(source));
}

}  // namespace

void BindMaterial(lua_State* L) {
    using Flags = kiln::MaterialGlobalIlluminationFlags;
    Enum(L, "KilnEngine.MaterialGlobalIlluminationFlags")
        .Value("None", static_cast<lua_Integer>(Flags::None))
        .Value("RealtimeEmissive", static_cast<lua_Integer>(Flags::RealtimeEmissive))
        .Value("BakedEmissive", static_cast<lua_Integer>(Flags::BakedEmissive))
        .Value("AnyEmissive", static_cast<lua_Integer>(Flags::AnyEmissive))
        .Value("EmissiveIsBlack", static_cast<lua_Integer>(Flags::EmissiveIsBlack));
    // The array getters are registered with Raw because their number of results depends on the
    // call, 0 or 1, and they read the Lua stack themselves. The array setters give no result, so
    // they go through Method and take their list as Varargs.
    Type<Material>(L, "KilnEngine.Material")
        .Method<&SetShaderPassEnabled>("SetShaderPassEnabled")
        .Method<&GetShaderPassEnabled>("GetShaderPassEnabled")
        .Method<&SetColor>("SetColor")
        .Method<&GetColor>("GetColor")
        .Method<&SetVector>("SetVector")
        .Method<&GetVector>("GetVector")
        .Method<&SetTexture>("SetTexture")
        .Method<&GetTexture>("GetTexture")
        .Method<&SetTextureOffset>("SetTextureOffset")
        .Method<&GetTextureOffset>("GetTextureOffset")
        .Method<&SetTextureScale>("SetTextureScale")
        .Method<&GetTextureScale>("GetTextureScale")
        .Method<&SetMatrix>("SetMatrix")
        .Method<&GetMatrix>("GetMatrix")
        .Method<&SetFloat>("SetFloat")
        .Method<&GetFloat>("GetFloat")
        .Method<&SetFloatArray>("SetFloatArray")
        .Method<&SetVectorArray>("SetVectorArray")
        .Method<&SetColorArray>("SetColorArray")
        .Method<&SetMatrixArray>("SetMatrixArray")
        .Raw("GetFloatArray", &ArrayGetter<&Material::GetFloatArray>)
        .Raw("GetVectorArray", &ArrayGetter<&Material::GetVectorArray>)
        .Raw("GetColorArray", &ArrayGetter<&Material::GetColorArray>)
        .Raw("GetMatrixArray", &ArrayGetter<&Material::GetMatrixArray>)
        .Method<&SetInt>("SetInt")
        .Method<&GetInt>("GetInt")
        .Method<&HasProperty>("HasProperty")
        .Method<&GetTag>("GetTag")
        .Method<&SetOverrideTag>("SetOverrideTag")
        .Method<&Lerp>("Lerp")
        .Method<&SetPass>("SetPass")
        .Method<&GetPassName>("GetPassName")
        .Method<&FindPass>("FindPass")
        .Method<&CopyPropertiesFromMaterial>("CopyPropertiesFromMaterial")
        .Method<&EnableKeyword>("EnableKeyword")
        .Method<&DisableKeyword>("DisableKeyword")
        .Method<&IsKeywordEnabled>("IsKeywordEnabled")
        .Property<&Material::shader, &Material::SetShader>("shader")
        .Property<&MainColor, &SetMainColor>("color")
        .Property<&Material::mainTexture, &Material::SetMainTexture>("mainTexture")
        .Property<&MainTextureOffset, &SetMainTextureOffset>("mainTextureOffset")
        .Property<&MainTextureScale, &SetMainTextureScale>("mainTextureScale")
        .ReadOnly<&PassCount>("passCount")
        .Property<&Material::renderQueue, &Material::SetRenderQueue>("renderQueue")
        .Property<&ShaderKeywords, &SetShaderKeywords>("shaderKeywords")
        .Property<&GlobalIlluminationFlags, &SetGlobalIlluminationFlags>("globalIlluminationFlags")
        .FinishConstructedBy<&MakeMaterial, kiln::Object>();
}

}  // namespace hbr::bindings

#pragma once
// Shaders, materials and property blocks.
//
// A shader file is GLSL ES 3.00 with a short header. Header lines (blank lines and lines starting with
// "//" are skipped):
//
//   shader "Kiln/Unlit"                 the name Shader::Find() knows it by
//   queue Geometry                      Background 1000, Geometry 2000, AlphaTest 2450, Transparent 3000,
//                                       Overlay 4000, each with an optional +N or -N, or a number
//   property _Color color 1 1 1 1       a property and its default: color r g b a, float v,
//   property _MainTex texture white     vector x y z w, texture white|black, matrix (identity)
//   keywords FOG_ON SHADOWS_ON          keywords a material may enable; each enabled one is #defined
//   tag RenderType Opaque               a tag a material can read (GetTag) and override
//   pass                                starts a pass; its state lines follow; "pass NAME" names it
//   lod 300                             the pass's level of detail (0 or more; 0 without the line): a
//                                       material's draw leaves out the passes above the global maximum
//   blend off | blend SrcAlpha OneMinusSrcAlpha   (factors: Zero One SrcColor OneMinusSrcColor SrcAlpha
//                                                  OneMinusSrcAlpha DstColor OneMinusDstColor DstAlpha
//                                                  OneMinusDstAlpha)
//   cull back | front | off
//   zwrite on | off
//   ztest less | lequal | equal | gequal | greater | notequal | always
//   stencil ref 1 comp equal pass keep  the stencil test; its settings (ref, readmask, writemask: 0-255;
//                                       comp: a depth test's names, never or disabled; pass, fail,
//                                       zfail: keep zero replace incrsat decrsat invert incrwrap
//                                       decrwrap) are literals or the names of float properties
//   colormask rgba | rgb | 0 | _ColorMask   the colour channels written (a property: 8 r, 4 g, 2 b, 1 a)
//   #pragma vertex                      the vertex stage's GLSL follows, up to the next #pragma or pass
//   #pragma fragment                    the fragment stage's GLSL
//
// Each stage is compiled with "#version 300 es", default float precision, the enabled keywords and the
// engine's values in front of it: uniforms kiln_ObjectToWorld, kiln_WorldToObject, kiln_MatrixV,
// kiln_MatrixP, kiln_MatrixVP (mat4), kiln_Time (t/20, t, 2t, 3t), kiln_LightDirection (xyz: towards the
// light), kiln_LightColor (colour times intensity), kiln_Ambient, kiln_Lightmap (sampler2D) and
// kiln_LightmapST (xy scale, zw offset of the second texture coordinates) for light-mapped renderers
// (see lightmap.h and its keyword LIGHTMAP_ON); and in the vertex stage the inputs
// kiln_Position (vec3), kiln_Normal (vec3), kiln_UV (vec2), kiln_UV2 (vec2), kiln_Color (vec4). A
// texture property "_X" has its scale and offset in "_X_ST" (xy scale, zw offset) when the shader
// declares it. A uniform array (float, vec4 or mat4) takes the array a material, a block or the globals
// hold under its name, up to the array's length.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {

class TypeInfo;

class Texture;
class Material;

/// A shader whose text cannot be read or compiled; the text names the file and the line.
class ShaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Render queues.
namespace queue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace queue

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha
};
enum class CullMode { Off, Front, Back };
/// Comparisons of the depth and stencil tests; as numbers in material properties (a stencil line that
/// names a property reads these values). Disabled turns the stencil test off.
enum class CompareFunction {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};
/// What the stencil test does to the stored value, as numbers in material properties.
enum class StencilOp {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7
};
/// The colour channels a pass writes, as bits.
namespace ColorWriteMask {
constexpr int Alpha = 1;
constexpr int Blue = 2;
constexpr int Green = 4;
constexpr int Red = 8;
constexpr int All = 15;
}  // namespace ColorWriteMask

enum class PropertyType { Color, Float, Vector, Texture, Matrix };

/// A property's value: colour, float, vector, texture (with scale and offset) or matrix, or an array of
/// floats, vectors (colours too) or matrices.
struct TextureSlot {
    Ref<Texture> texture;
    Vector2 scale{1};
    Vector2 offset{0};
};
using FloatArray = std::vector<float>;
using VectorArray = std::vector<Vector4>;
using MatrixArray = std::vector<Matrix4x4>;
using PropertyValue =
    std::variant<Color, float, Vector4, TextureSlot, Matrix4x4, FloatArray, VectorArray, MatrixArray>;

/// Property names as small numbers: look a name up once and use the number every frame.
class ShaderProperty {
public:
    static int ToID(std::string_view name);
    /// Throws std::out_of_range for an id that ToID never gave.
    static const std::string& Name(int id);
    static bool Known(int id);
};

/// Values by property id, as materials, property blocks and the globals keep them.
class PropertySheet {
public:
    const PropertyValue* Find(int id) const;
    void Set(int id, PropertyValue value);
    bool Has(int id) const { return Find(id) != nullptr; }
    void Clear() { values.clear(); }
    bool Empty() const { return values.empty(); }
    /// Every value with its id, by id.
    const std::vector<std::pair<int, PropertyValue>>& Entries() const { return values; }

private:
    std::vector<std::pair<int, PropertyValue>> values;  ///< Sorted by id.
};

class Shader : public Object {
public:
    struct Property {
        int id;
        std::string name;
        PropertyType type;
        PropertyValue defaultValue;
    };
    /// A pass setting fixed in the header, or read per draw from a float property when `property` is
    /// not -1 (the value then comes from the block, the material, the globals or the default).
    struct StateValue {
        int value = 0;
        int property = -1;
    };
    struct Stencil {
        bool declared = false;  ///< Without a stencil line the test is off.
        StateValue ref{0};
        StateValue readMask{255};
        StateValue writeMask{255};
        StateValue comp{static_cast<int>(CompareFunction::Always)};
        StateValue pass{static_cast<int>(StencilOp::Keep)};
        StateValue fail{static_cast<int>(StencilOp::Keep)};
        StateValue zfail{static_cast<int>(StencilOp::Keep)};
    };
    struct Pass {
        bool blend = false;
        BlendFactor source = BlendFactor::One;
        BlendFactor destination = BlendFactor::Zero;
        CullMode cull = CullMode::Back;
        bool zwrite = true;
        CompareFunction ztest = CompareFunction::LessEqual;
        std::string name;  ///< Empty when the header gives none.
        int lod = 0;       ///< Drawn only while the global maximum level of detail is at least this.
        Stencil stencil;
        StateValue colorMask{ColorWriteMask::All};
        std::string vertex;
        std::string fragment;
        int vertexLine = 0;  ///< Line of the file where the vertex stage starts.
        int fragmentLine = 0;
    };

    /// Reads a shader's text; throws ShaderError naming `file`. Compiling waits for first use.
    static Ref<Shader> Parse(std::string_view text, std::string_view file);
    /// A loaded shader by name; loads the package's built-in shaders ("shaders/*.shader") when needed.
    /// Null when none has that name.
    static Shader* Find(std::string_view name);

    const std::string& name() const { return shaderName; }
    const std::string& file() const { return fileName; }
    int renderQueue() const { return queueValue; }
    const std::vector<Property>& Properties() const { return properties; }
    const Property* FindProperty(int id) const;
    const std::vector<Pass>& Passes() const { return passes; }
    int passCount() const { return static_cast<int>(passes.size()); }
    /// The bit of a declared keyword, or 0.
    std::uint32_t KeywordBit(std::string_view keyword) const;
    /// The value of a tag of the header, or null.
    const std::string* Tag(std::string_view name) const;
    /// The index of the pass of that name, compared without regard to case; -1 when none has it.
    int FindPass(std::string_view name) const;
    /// Whether every pass compiles and links (compiling now when needed). A failure is logged once as
    /// an error naming the file, and the shader then draws nothing.
    bool IsSupported();

    // Values every shader sees unless a material or block sets its own.
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalTexture(std::string_view name, Texture* value);
    static Color GetGlobalColor(std::string_view name);
    static float GetGlobalFloat(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static const PropertySheet& Globals();

    /// The highest level of detail of the passes that a material's draw runs; a negative value lifts the
    /// limit, which is also where it starts. A pass asked for by its index is drawn whatever its level.
    static void SetGlobalMaximumLOD(int lod);
    static int globalMaximumLOD();
    /// Whether pass `pass` is within the global maximum level of detail.
    bool PassWithinLOD(int pass) const;

    /// The compiled program of a pass for a keyword set; 0 when it cannot be compiled or there is no
    /// device. Used by the drawing code.
    struct Program;
    Program* ProgramFor(int pass, std::uint32_t keywordMask);
    void LoseDevice();
    Shader();
    ~Shader() override;

private:
    std::string shaderName;
    std::string fileName;
    int queueValue = queue::Geometry;
    std::vector<Property> properties;
    std::vector<Pass> passes;
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::unique_ptr<Program>> programs;
    bool failed = false;
};

/// Values for one draw that win over the material's (colours per object without a new material).
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value);
    void SetFloat(std::string_view name, float value);
    void SetTexture(std::string_view name, Texture* value);
    void SetColor(int id, const Color& value) { sheet.Set(id, value); }
    void SetFloat(int id, float value) { sheet.Set(id, value); }
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    void Clear() { sheet.Clear(); }
    bool isEmpty() const { return sheet.Empty(); }
    const PropertySheet& Sheet() const { return sheet; }

private:
    PropertySheet sheet;
};

/// How a material's emission takes part in baked and real-time lighting. The engine bakes no lighting of
/// its own: the flags travel with the material for the tools and the scripts that read them.
enum class MaterialGlobalIlluminationFlags {
    None = 0,
    RealtimeEmissive = 1,
    BakedEmissive = 2,
    AnyEmissive = 3,
    EmissiveIsBlack = 4
};

/// A shader with values for its properties. Every accessor takes the property by name or by the id
/// that ShaderProperty::ToID gives the name.
class Material : public Object {
public:
    Material() = default;
    explicit Material(Shader* shader);
    /// A copy of another material: its shader, values, keywords, queue, tags and pass switches.
    explicit Material(const Material& source);

    Shader* shader() const { return shaderRef.Raw(); }
    void SetShader(Shader* shader);
    /// The material's own queue, or its shader's when none is set (-1).
    int renderQueue() const;
    void SetRenderQueue(int queue) { queueValue = queue; }

    void SetColor(int id, const Color& value) { sheet.Set(id, value); }
    void SetFloat(int id, float value) { sheet.Set(id, value); }
    void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
    void SetVector(int id, const Vector4& value) { sheet.Set(id, value); }
    void SetMatrix(int id, const Matrix4x4& value) { sheet.Set(id, value); }
    void SetTexture(int id, Texture* value);
    void SetTextureScale(int id, Vector2 scale);
    void SetTextureOffset(int id, Vector2 offset);
    /// Arrays for uniform arrays; colours are kept as vectors.
    void SetFloatArray(int id, FloatArray values) { sheet.Set(id, std::move(values)); }
    void SetVectorArray(int id, VectorArray values) { sheet.Set(id, std::move(values)); }
    void SetColorArray(int id, const std::vector<Color>& values);
    void SetMatrixArray(int id, MatrixArray values) { sheet.Set(id, std::move(values)); }

    void SetColor(std::string_view name, const Color& value) { SetColor(ShaderProperty::ToID(name), value); }
    void SetFloat(std::string_view name, float value) { SetFloat(ShaderProperty::ToID(name), value); }
    void SetInt(std::string_view name, int value) { SetInt(ShaderProperty::ToID(name), value); }
    void SetVector(std::string_view name, const Vector4& value) {
        SetVector(ShaderProperty::ToID(name), value);
    }
    void SetMatrix(std::string_view name, const Matrix4x4& value) {
        SetMatrix(ShaderProperty::ToID(name), value);
    }
    void SetTexture(std::string_view name, Texture* value) { SetTexture(ShaderProperty::ToID(name), value); }
    void SetTextureScale(std::string_view name, Vector2 scale) {
        SetTextureScale(ShaderProperty::ToID(name), scale);
    }
    void SetTextureOffset(std::string_view name, Vector2 offset) {
        SetTextureOffset(ShaderProperty::ToID(name), offset);
    }

    /// A value set here, else the shader's default; zero values when neither has the property (an
    /// identity matrix, a scale of 1, no texture, an empty array).
    Color GetColor(int id) const;
    float GetFloat(int id) const;
    int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
    Vector4 GetVector(int id) const;
    Texture* GetTexture(int id) const;
    Matrix4x4 GetMatrix(int id) const;
    Vector2 GetTextureScale(int id) const;
    Vector2 GetTextureOffset(int id) const;
    FloatArray GetFloatArray(int id) const;
    VectorArray GetVectorArray(int id) const;
    std::vector<Color> GetColorArray(int id) const;
    MatrixArray GetMatrixArray(int id) const;
    /// Whether the material's shader has the property.
    bool HasProperty(int id) const;

    Color GetColor(std::string_view name) const { return GetColor(ShaderProperty::ToID(name)); }
    float GetFloat(std::string_view name) const { return GetFloat(ShaderProperty::ToID(name)); }
    Vector4 GetVector(std::string_view name) const { return GetVector(ShaderProperty::ToID(name)); }
    Texture* GetTexture(std::string_view name) const { return GetTexture(ShaderProperty::ToID(name)); }
    Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(ShaderProperty::ToID(name)); }
    Vector2 GetTextureScale(std::string_view name) const {
        return GetTextureScale(ShaderProperty::ToID(name));
    }
    Vector2 GetTextureOffset(std::string_view name) const {
        return GetTextureOffset(ShaderProperty::ToID(name));
    }
    bool HasProperty(std::string_view name) const { return HasProperty(ShaderProperty::ToID(name)); }

    // The common names.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* value) { SetTexture("_MainTex", value); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return enabledKeywords; }
    /// Enables exactly these keywords, each once.
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    /// The enabled keywords that the shader declares, as its bits.
    std::uint32_t KeywordMask() const;

    /// The value of a tag: the material's override, else the shader's tag, else `defaultValue`. The
    /// shaders have no fallbacks, so `searchFallbacks` finds nothing more.
    std::string GetTag(std::string_view tag, bool searchFallbacks, std::string_view defaultValue = {}) const;
    /// Overrides a tag of the shader for this material; an empty value drops the override.
    void SetOverrideTag(std::string_view tag, std::string_view value);

    /// The name of a pass of the shader; empty for a pass without one or out of range.
    std::string GetPassName(int pass) const;
    /// The index of the shader's pass of that name (any case), or -1.
    int FindPass(std::string_view name) const;
    /// A pass switched off is left out when the material draws all its passes; by pass name.
    void SetShaderPassEnabled(std::string_view passName, bool enabled);
    bool GetShaderPassEnabled(std::string_view passName) const;
    /// Whether pass `pass` is drawn when all passes are.
    bool PassEnabled(int pass) const;
    /// Makes pass `pass` current on the device, with its state and this material's values (identity
    /// matrices), for drawing straight on the device. False without a device, for a pass out of range
    /// or one that does not compile.
    bool SetPass(int pass);

    /// Sets every colour and float of the shader's properties to the blend of `start`'s and `end`'s
    /// values at t (clamped to 0 to 1); other values stay.
    void Lerp(const Material& start, const Material& end, float t);
    void CopyPropertiesFromMaterial(const Material& other);
    const PropertySheet& Sheet() const { return sheet; }

    MaterialGlobalIlluminationFlags globalIlluminationFlags =
        MaterialGlobalIlluminationFlags::EmissiveIsBlack;

    /// Reads a material file (JSON: "shader" by name or package path, "renderQueue", "keywords",
    /// "properties" by name: numbers, [r, g, b, a] or [x, y, z, w], or a texture's package path;
    /// "globalIlluminationFlags" as a number). Throws ShaderError naming `file`; shaders and textures
    /// come through RenderAssets.
    static Ref<Material> Parse(std::string_view text, std::string_view file);
    /// The same, with shader paths and textures found by `resolve` (an asset bundle's references).
    using AssetLookup = std::function<Ref<Object>(std::string_view path, const TypeInfo& type)>;
    static Ref<Material> Parse(std::string_view text, std::string_view file, const AssetLookup& resolve);

private:
    const PropertyValue* Lookup(int id) const;
    TextureSlot* SlotFor(int id);
    Ref<Shader> shaderRef;
    PropertySheet sheet;
    std::vector<std::string> enabledKeywords;
    std::vector<std::pair<std::string, std::string>> overrideTags;
    std::vector<std::string> disabledPasses;
    int queueValue = -1;
};

}  // namespace kiln

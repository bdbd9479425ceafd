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
//   pass                                starts a pass; its state lines follow
//   blend off | blend SrcAlpha OneMinusSrcAlpha   (factors: Zero One SrcColor OneMinusSrcColor SrcAlpha
//                                                  OneMinusSrcAlpha DstColor OneMinusDstColor DstAlpha
//                                                  OneMinusDstAlpha)
//   cull back | front | off
//   zwrite on | off
//   ztest less | lequal | equal | gequal | greater | notequal | always
//   #pragma vertex                      the vertex stage's GLSL follows, up to the next #pragma or pass
//   #pragma fragment                    the fragment stage's GLSL
//
// Each stage is compiled with "#version 300 es", default float precision, the enabled keywords and the
// engine's values in front of it: uniforms kiln_ObjectToWorld, kiln_WorldToObject, kiln_MatrixV,
// kiln_MatrixP, kiln_MatrixVP (mat4), kiln_Time (t/20, t, 2t, 3t), kiln_LightDirection (xyz: towards the
// light), kiln_LightColor (colour times intensity), kiln_Ambient; and in the vertex stage the inputs
// kiln_Position (vec3), kiln_Normal (vec3), kiln_UV (vec2), kiln_UV2 (vec2), kiln_Color (vec4). A
// texture property "_X" has its scale and offset in "_X_ST" (xy scale, zw offset) when the shader
// declares it.

#include <cstdint>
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
enum class CompareFunction { Less, LessEqual, Equal, GreaterEqual, Greater, NotEqual, Always };

enum class PropertyType { Color, Float, Vector, Texture, Matrix };

/// A property's value: colour, float, vector, texture (with scale and offset) or matrix.
struct TextureSlot {
    Ref<Texture> texture;
    Vector2 scale{1};
    Vector2 offset{0};
};
using PropertyValue = std::variant<Color, float, Vector4, TextureSlot, Matrix4x4>;

/// Property names as small numbers: look a name up once and use the number every frame.
class ShaderProperty {
public:
    static int ToID(std::string_view name);
    static const std::string& Name(int id);
};

/// Values by property id, as materials, property blocks and the globals keep them.
class PropertySheet {
public:
    const PropertyValue* Find(int id) const;
    void Set(int id, PropertyValue value);
    bool Has(int id) const { return Find(id) != nullptr; }
    void Clear() { values.clear(); }
    bool Empty() const { return values.empty(); }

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
    struct Pass {
        bool blend = false;
        BlendFactor source = BlendFactor::One;
        BlendFactor destination = BlendFactor::Zero;
        CullMode cull = CullMode::Back;
        bool zwrite = true;
        CompareFunction ztest = CompareFunction::LessEqual;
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
    const std::vector<std::string>& Keywords() const { return keywords; }
    /// The bit of a declared keyword, or 0.
    std::uint32_t KeywordBit(std::string_view keyword) const;
    /// Whether every pass compiles and links (compiling now when needed). A failure is logged once as
    /// an error naming the file, and the shader then draws nothing.
    bool IsSupported();

    // Values every shader sees unless a material or block sets its own.
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalTexture(std::string_view name, Texture* value);
    static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
    static Color GetGlobalColor(std::string_view name);
    static float GetGlobalFloat(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static const PropertySheet& Globals();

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
    std::vector<std::unique_ptr<Program>> programs;
    bool failed = false;
};

/// Values for one draw that win over the material's (colours per object without a new material).
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value);
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, const Vector4& value);
    void SetTexture(std::string_view name, Texture* value);
    void SetMatrix(std::string_view name, const Matrix4x4& value);
    void SetColor(int id, const Color& value) { sheet.Set(id, value); }
    void SetFloat(int id, float value) { sheet.Set(id, value); }
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    void Clear() { sheet.Clear(); }
    bool isEmpty() const { return sheet.Empty(); }
    const PropertySheet& Sheet() const { return sheet; }

private:
    PropertySheet sheet;
};

class Material : public Object {
public:
    Material() = default;
    explicit Material(Shader* shader);
    /// A copy of another material: its shader, values, keywords and queue.
    explicit Material(const Material& source);

    Shader* shader() const { return shaderRef.Raw(); }
    void SetShader(Shader* shader);
    /// The material's own queue, or its shader's when none is set (-1).
    int renderQueue() const;
    void SetRenderQueue(int queue) { queueValue = queue; }

    void SetColor(std::string_view name, const Color& value);
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(std::string_view name, const Vector4& value);
    void SetTexture(std::string_view name, Texture* value);
    void SetMatrix(std::string_view name, const Matrix4x4& value);
    void SetTextureScale(std::string_view name, Vector2 scale);
    void SetTextureOffset(std::string_view name, Vector2 offset);
    void SetColor(int id, const Color& value) { sheet.Set(id, value); }
    void SetFloat(int id, float value) { sheet.Set(id, value); }

    /// A value set here, else the shader's default; zero values when neither has the property.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    Matrix4x4 GetMatrix(std::string_view name) const;
    Vector2 GetTextureScale(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;
    /// Whether the material's shader has the property.
    bool HasProperty(std::string_view name) const;

    // The common names.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* value) { SetTexture("_MainTex", value); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return enabledKeywords; }
    /// The enabled keywords that the shader declares, as its bits.
    std::uint32_t KeywordMask() const;

    void CopyPropertiesFromMaterial(const Material& other);
    const PropertySheet& Sheet() const { return sheet; }

    /// Reads a material file (JSON: "shader" by name or package path, "renderQueue", "keywords",
    /// "properties" by name: numbers, [r, g, b, a] or [x, y, z, w], or a texture's package path).
    /// Throws ShaderError naming `file`; shaders and textures come through RenderAssets.
    static Ref<Material> Parse(std::string_view text, std::string_view file);

private:
    const PropertyValue* Lookup(int id) const;
    TextureSlot* SlotFor(std::string_view name);
    Ref<Shader> shaderRef;
    PropertySheet sheet;
    std::vector<std::string> enabledKeywords;
    int queueValue = -1;
};

}  // namespace kiln

// KilnEngine.Material through the VM: properties by name or id, arrays through tables, matrices,
// tags, passes, keywords and blends, and the binding core's errors for bad calls.

#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/render/assets.h"
#include "kiln/render/graphics.h"
#include "kiln/render/shader.h"
#include "vm_fixture.h"

namespace {

// Gives each test a fresh shader and a material made from it, known to the scripts as shader and
// m. The rows of a test's table run in order on that one material, so a row may rely on what
// earlier rows stored; moving one can change the expected results.
class MaterialBindingTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        // The headless device needs no window and is opened before the shader is parsed and the
        // material made.
        kiln::Graphics::Open(kiln::DeviceMode::Headless, 16, 16);
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        // The tests read these declarations back: the defaults of _Cutoff and _Offset, the
        // RenderType tag, and the passes Base and Glow as indices 0 and 1. Changing them here
        // changes expected texts below.
        shader = kiln::Shader::Parse(R"(shader "Test/Material"
tag RenderType Opaque
keywords GLOW_ON
property _Color color 1 1 1 1
property _Cutoff float 0.5
property _Offset vector 1 2 3 4
property _MainTex texture white
pass Base
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
uniform vec4 _Color;
out vec4 color;
void main() { color = _Color; }
pass Glow
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 color;
void main() { color = vec4(1.0); }
)",
                                     "material.shader");
        Global("shader", shader.Raw());
        material = kiln::New<kiln::Material>(shader.Raw());
        Global("m", material.Raw());
        // These globals stay in the VM, so later chunks can use the short names.
        Run("M = KilnEngine.Material V4 = KilnEngine.Vector4 C = KilnEngine.Color "
            "id = KilnEngine.Shader.PropertyToID");
    }
    // The two references own the objects for the length of a test. Members are destroyed in
    // reverse order, so the material goes before its shader.
    kiln::Ref<kiln::Shader> shader;
    kiln::Ref<kiln::Material> material;
};

TEST_F(MaterialBindingTest, PropertiesAreReachedByNameOrById) {
    const struct {
        const char* chunk;
        // Floats print with a fraction and integers without one, so "7 7.0" also checks that
        // GetInt and GetFloat return different number kinds.
        const char* expected;
    } cases[] = {
        {"m:SetColor('_Color', C(1, 0, 0, 1)) return m:GetColor(id('_Color')).r, m.color.g", "1.0 0.0"},
        {"m:SetFloat(id('_Cutoff'), 0.25) return m:GetFloat('_Cutoff')", "0.25"},
        {"return m:GetFloat('_Nothing'), m:GetInt('_Cutoff')", "0.0 0"},
        {"m:SetInt('_Steps', 7) return m:GetInt(id('_Steps')), m:GetFloat('_Steps')", "7 7.0"},
        {"return m:GetVector('_Offset').w", "4.0"},
        {"m:SetVector(id('_Offset'), V4(5, 6, 7, 8)) return m:GetVector('_Offset').x", "5.0"},
        {"m:SetTextureOffset('_MainTex', KilnEngine.Vector2(0.5, 0)) return m.mainTextureOffset.x", "0.5"},
        {"m.mainTextureScale = KilnEngine.Vector2(2, 3) return m:GetTextureScale(id('_MainTex')).y", "3.0"},
        {"return m:GetTexture('_MainTex') == KilnEngine.Texture2D.whiteTexture, m.mainTexture ~= nil",
         "true true"},
        {"m:SetTexture('_MainTex', KilnEngine.Texture2D.blackTexture) "
         "return m.mainTexture == KilnEngine.Texture2D.blackTexture",
         "true"},
        {"return m:HasProperty('_Cutoff'), m:HasProperty(id('_Steps'))", "true false"},
        {"local t = KilnEngine.Matrix4x4.TRS(KilnEngine.Vector3(1, 2, 3), KilnEngine.Quaternion.identity, "
         "KilnEngine.Vector3.one) m:SetMatrix('_Move', t) local g = m:GetMatrix(id('_Move')) "
         "return g:get_Item(0, 3), g:get_Item(2, 3), m:GetMatrix('_None'):get_Item(1, 1)",
         "1.0 3.0 1.0"},
        {"return m.passCount, m.renderQueue, m.globalIlluminationFlags", "2 2000 4"},
        {"m.renderQueue = 3000 m.globalIlluminationFlags = "
         "KilnEngine.MaterialGlobalIlluminationFlags.BakedEmissive "
         "return m.renderQueue, m.globalIlluminationFlags",
         "3000 2"},
    };
    // _Steps shows that a value can be stored and read although the shader does not declare it,
    // while HasProperty answers only for declared ones. Unknown names read as 0, or, for a matrix,
    // with a 1 at (1, 1). GetInt drops the fraction, so a _Cutoff of 0.25 gives 0.
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(MaterialBindingTest, ArraysCrossAsTables) {
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"m:SetFloatArray('_W', {0.5, 1.5, 2.5}) local t = m:GetFloatArray(id('_W')) return #t, t[3]",
         "3 2.5"},
        {"m:SetFloatArray(id('_W'), {1, 2, 3, 4}, 2) return #m:GetFloatArray('_W')", "2"},
        {"local t = {9, 9, 9, 9, 9} local n = select('#', m:GetFloatArray('_W', t)) return n, #t, t[2]",
         "0 2 2.0"},
        {"m:SetVectorArray('_V', {V4(1, 2, 3, 4), V4(5, 6, 7, 8)}) return m:GetVectorArray('_V')[2].z",
         "7.0"},
        {"m:SetColorArray('_C', {C(1, 0, 0), C.green}) local t = m:GetColorArray('_C') return #t, t[2].g, "
         "t[1].a",
         "2 1.0 1.0"},
        {"m:SetMatrixArray('_M', {KilnEngine.Matrix4x4.identity, KilnEngine.Matrix4x4.zero}) "
         "local t = m:GetMatrixArray('_M') return #t, t[1]:get_Item(3, 3), t[2]:get_Item(3, 3)",
         "2 1.0 0.0"},
        {"return #m:GetVectorArray('_Nothing')", "0"},
    };
    // A count stores only the first entries, so {1, 2, 3, 4} with 2 keeps 1 and 2. The next row
    // reads them into a table of five nines: nothing is returned, and the entries past the second
    // are cleared, so its length falls to 2.
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    // The colours are read back as vectors: C(1, 0, 0) gets an alpha of 1 and is stored without
    // any colour conversion.
    EXPECT_EQ(material->GetVectorArray(kiln::ShaderProperty::ToID("_C"))[0], kiln::Vector4(1, 0, 0, 1));
}

TEST_F(MaterialBindingTest, TagsPassesKeywordsAndBlends) {
    // Empty texts leave only their separators in the results: the trailing space in "Opaque none "
    // and the double space in "Glow  1 -1" are a missing tag and a missing pass name.
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return m:GetTag('RenderType', false), m:GetTag('Queue', true, 'none'), m:GetTag('Queue', false)",
         "Opaque none "},
        {"m:SetOverrideTag('RenderType', 'Cutout') return m:GetTag('RenderType', false)", "Cutout"},
        {"return m:GetPassName(1), m:GetPassName(9), m:FindPass('GLOW'), m:FindPass('Outline')",
         "Glow  1 -1"},
        {"return m:SetPass(0), m:SetPass(2)", "true false"},
        {"m:SetShaderPassEnabled('Glow', false) return m:GetShaderPassEnabled('glow'), "
         "m:GetShaderPassEnabled('Base')",
         "false true"},
        {"m:EnableKeyword('GLOW_ON') return m:IsKeywordEnabled('GLOW_ON'), #m.shaderKeywords", "true 1"},
        {"m.shaderKeywords = {'A', 'B', 'A'} return table.concat(m.shaderKeywords, ','), "
         "m:IsKeywordEnabled('GLOW_ON')",
         "A,B false"},
        {"m:DisableKeyword('A') return table.concat(m.shaderKeywords, ',')", "B"},
        {"local a, b = M(shader), M(shader) a.color = C(1, 0, 0, 1) b.color = C(0, 0, 1, 1) "
         "b:SetFloat('_Cutoff', 1) "
         "m:Lerp(a, b, 0.5) return m.color.r, m.color.b, m:GetFloat('_Cutoff')",
         "0.5 0.5 0.75"},
        {"local copy = M(m) return copy ~= m, copy.color.r, copy:GetTag('RenderType', false), copy.shader == "
         "shader",
         "true 0.5 Cutout true"},
        {"local other = M(shader) other:CopyPropertiesFromMaterial(m) return other:GetFloat('_Cutoff'), "
         "other:GetTag('RenderType', false)",
         "0.75 Opaque"},
        {"return M(nil).shader, M(nil).passCount", "nil 0"},
    };
    // Assigning shaderKeywords replaces the whole set and drops duplicates, so GLOW_ON goes and A,
    // B, A becomes A, B. Lerp halfway between a _Cutoff of 0.5 and 1 gives 0.75, which later rows
    // reuse. Constructing from a material copies the override tag too, while
    // CopyPropertiesFromMaterial takes the values and leaves the tag Opaque.
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(MaterialBindingTest, BadCallsAreReportedAndReturnNothing) {
    const struct {
        // The chunk is pasted into an argument list, so it must be an expression; an assignment or
        // several statements would not compile.
        const char* chunk;
        // This is text that the log must contain. In "element 2 of the list at 3", elements count
        // from 1, and the list is argument 3 because self is the first.
        const char* logged;
    } cases[] = {
        {"m:GetFloat({})", "No matched override function to call"},
        {"m:GetFloat(123456)", "no shader property has the id 123456"},
        {"m:SetFloatArray('_W', 5)", "the values of an array are a list"},
        {"m:SetFloatArray('_W', {1, 2}, 3)", "a count of 3 for a list of 2"},
        {"m:SetVectorArray('_V', {V4(1, 2, 3, 4), 'x'})",
         "element 2 of the list at 3: Invalid vector4 argument"},
        {"m:SetMatrixArray('_M', {KilnEngine.Matrix4x4.identity, false})", "the matrix is none"},
        {"m:SetFloatArray('_W')", "No matched override function to call"},
        {"m:GetFloatArray('_W', {}, 1)", "No matched override function to call"},
        {"m:SetMatrix('_M', nil)", "the matrix is none"},
        {"m.GetFloat({}, '_Cutoff')", "expect self, but get null"},
        {"m.GetFloatArray({}, '_W')", "expect self, but get null"},
        {"M(KilnEngine.Texture2D.whiteTexture)",
         "a material is made from a shader or a material, not a Texture2D"},
        {"m:Lerp(nil, m, 0.5)", "a required Material is none"},
    };
    // A failed call neither raises an error in the script nor returns nil: the count of results
    // must be 0.
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return select('#', ") + c.chunk + ")"), "0") << c.chunk;
    // Several rows share a message, such as the three without a matching overload, so the log may
    // hold it more than once and the check asks for at least one.
    for (const auto& c : cases) EXPECT_GE(Logged(c.logged), 1) << c.chunk;
}

}  // namespace

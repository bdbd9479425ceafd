// Materials beyond single values: arrays that reach the shader's uniform arrays, passes by name and
// switched off, tags with overrides, a pass made current by hand, and blends of two materials.

#include <gtest/gtest.h>

#include "kiln/math/math.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Vector4;

/// A cube's shader: the header, then each pass's lines with the colour its fragment stage gives.
kiln::Ref<kiln::Shader> CubeShader(const std::string& header,
                                   std::initializer_list<std::pair<std::string, std::string>> passes) {
    // The header is pasted straight after the name line, so it must be empty or end with its own
    // newline, or the first pass line would run into it.
    std::string text = "shader \"Test/Material\"\n" + header;
    // Passes get their indices from their order in the list, starting at 0. A pass string may hold
    // several lines, as in "pass Glow\nblend One One\nzwrite off", which puts its render states
    // ahead of the vertex stage.
    for (const auto& [pass, colour] : passes)
        text +=
            pass +
            "\n#pragma vertex\n"
            "void main() { gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0); }\n"
            "#pragma fragment\nout vec4 color;\nvoid main() { color = " +
            colour + "; }\n";
    return kiln::Shader::Parse(text, "material.shader");
}

}  // namespace

TEST_F(RenderTest, ArraysReachTheShadersUniformArrays) {
    MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    kiln::Ref<kiln::Shader> shader = kiln::Shader::Parse(R"(shader "Test/Arrays"
pass
#pragma vertex
void main() { gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0); }
#pragma fragment
uniform float _Weights[4];
uniform vec4 _Tints[3];
uniform mat4 _Moves[2];
out vec4 color;
void main() { color = vec4(_Weights[2], _Tints[1].g, _Moves[1][3][0], 1.0); }
)",
                                                         "arrays.shader");
    // This is the material the cube's renderer draws with, so each change below shows in the next
    // DrawCameras.
    kiln::Material& material = *cube->sharedMaterial();
    material.SetShader(shader.Get());
    material.SetFloatArray(kiln::ShaderProperty::ToID("_Weights"), {0, 0, 0.75f, 0});
    material.SetColorArray(kiln::ShaderProperty::ToID("_Tints"),
                           {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 1, 1}});
    // GLSL indexes a matrix by column first, so _Moves[1][3][0] is the x translation of the second
    // matrix: 0.25, shown as blue.
    material.SetMatrixArray(kiln::ShaderProperty::ToID("_Moves"),
                            {kiln::Matrix4x4(1), kiln::math::TRS({0.25f, 0, 0}, {1, 0, 0, 0}, {1, 1, 1})});
    kiln::Graphics::DrawCameras();
    // Each channel comes from an element other than the first (0.75 from _Weights[2], 0.5 from
    // _Tints[1].g), so uploading just the start of an array would fail here.
    ExpectColor(Pixel(width / 2, height / 2), {0.75f, 0.5f, 0.25f});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Kept as given; colours come back as they went in, and an array set longer than the uniform is
    // cut to its length without harm.
    EXPECT_EQ(material.GetColorArray(kiln::ShaderProperty::ToID("_Tints"))[1], (Color{0, 0.5f, 0, 1}));
    // The uniform holds four floats and gets 64. Red falling from 0.75 to 0.25 shows that the new
    // values arrived.
    material.SetFloatArray(kiln::ShaderProperty::ToID("_Weights"), std::vector<float>(64, 0.25f));
    kiln::Graphics::DrawCameras();
    EXPECT_NEAR(Pixel(width / 2, height / 2).r, 0.25f, 0.02f);
    EXPECT_TRUE(material.GetVectorArray(kiln::ShaderProperty::ToID("_Nothing")).empty());
}

TEST_F(RenderTest, PassesByNameCanBeSwitchedOffAndMadeCurrent) {
    MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    // Glow is added onto Base by "blend One One": red plus green gives yellow when both passes are
    // drawn, and plain red when Glow is left out.
    kiln::Ref<kiln::Shader> shader = CubeShader(
        "tag RenderType Opaque\n", {{"pass Base", "vec4(1.0, 0.0, 0.0, 1.0)"},
                                    {"pass Glow\nblend One One\nzwrite off", "vec4(0.0, 1.0, 0.0, 1.0)"}});
    kiln::Material& material = *cube->sharedMaterial();
    material.SetShader(shader.Get());

    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 1, 0});
    // Pass names match whatever their case: the pass declared as Glow is switched off as GLOW,
    // read as glow and switched on again as Glow.
    material.SetShaderPassEnabled("GLOW", false);
    EXPECT_FALSE(material.GetShaderPassEnabled("glow"));
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
    material.SetShaderPassEnabled("Glow", true);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 1, 0});

    // With two passes the valid indices are 0 and 1. An unknown name gives -1, and an index out of
    // range gives an empty name or a false SetPass rather than an error.
    EXPECT_EQ(material.FindPass("glow"), 1);
    EXPECT_EQ(material.FindPass("Outline"), -1);
    EXPECT_EQ(material.GetPassName(0), "Base");
    EXPECT_EQ(material.GetPassName(2), "");
    EXPECT_TRUE(material.SetPass(1));
    EXPECT_FALSE(material.SetPass(2));
    EXPECT_FALSE(material.SetPass(-1));

    EXPECT_EQ(material.GetTag("RenderType", false), "Opaque");
    // The shader declares no Queue tag, so the given default comes back.
    EXPECT_EQ(material.GetTag("Queue", true, "Geometry"), "Geometry");
    material.SetOverrideTag("RenderType", "Transparent");
    EXPECT_EQ(material.GetTag("RenderType", false), "Transparent");
    // A copy keeps the override and the switches; an empty value drops the override.
    material.SetShaderPassEnabled("Glow", false);
    kiln::Material copy(material);
    EXPECT_EQ(copy.GetTag("RenderType", false), "Transparent");
    EXPECT_FALSE(copy.GetShaderPassEnabled("Glow"));
    // With the override gone, the shader's own value shows through again.
    material.SetOverrideTag("RenderType", "");
    EXPECT_EQ(material.GetTag("RenderType", false), "Opaque");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RenderTest, TheGlobalMaximumLevelOfDetailLeavesOutTheCostlierPasses) {
    MakeCamera({0, 0, 0, 1});
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    // Base states no level and is drawn under every limit tried here, even 0; Glow asks for 300.
    kiln::Ref<kiln::Shader> shader =
        CubeShader("", {{"pass Base", "vec4(1.0, 0.0, 0.0, 1.0)"},
                        {"pass Glow\nlod 300\nblend One One\nzwrite off", "vec4(0.0, 1.0, 0.0, 1.0)"}});
    kiln::Material& material = *cube->sharedMaterial();
    material.SetShader(shader.Get());
    EXPECT_EQ(kiln::Shader::globalMaximumLOD(), -1) << "no limit at first";

    // A pass is drawn while its level is not above the maximum: 300 still lets Glow through and
    // 299 drops it. A negative maximum means no limit, so -5 acts like -1.
    const struct {
        int maximum;
        kiln::Color centre;
    } cases[] = {{-1, {1, 1, 0}}, {300, {1, 1, 0}}, {299, {1, 0, 0}}, {0, {1, 0, 0}}, {-5, {1, 1, 0}}};
    for (const auto& c : cases) {
        kiln::Shader::SetGlobalMaximumLOD(c.maximum);
        kiln::Graphics::DrawCameras();
        ExpectColor(Pixel(width / 2, height / 2), c.centre);
    }
    // At 100 a camera would leave out Glow, whose level is 300, yet SetPass still accepts it.
    kiln::Shader::SetGlobalMaximumLOD(100);
    EXPECT_TRUE(material.SetPass(1)) << "a pass asked for by index is drawn whatever its level";

    // A level has to be a whole number, zero or more; negative, fractional, non-numeric and absent
    // values are refused while parsing.
    for (const char* bad : {"lod -1", "lod 2.5", "lod nan", "lod"}) {
        const std::string text = std::string("shader \"A\"\npass\n") + bad + "\n";
        EXPECT_THROW(kiln::Shader::Parse(text, "shaders/Lod.shader"), kiln::ShaderError) << bad;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RenderTest, ALerpBlendsColoursAndFloatsOfTwoMaterials) {
    // Nothing is drawn in this test. The shader is there for its property defaults, which a
    // material returns until a value is set on it.
    kiln::Ref<kiln::Shader> shader = kiln::Shader::Parse(R"(shader "Test/Lerp"
property _Color color 1 1 1 1
property _Cutoff float 0.5
property _Offset vector 1 2 3 4
pass
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 color;
void main() { color = vec4(1.0); }
)",
                                                         "lerp.shader");
    kiln::Material from(shader.Get()), to(shader.Get()), blend(shader.Get());
    from.SetColor({1, 0, 0, 1});
    to.SetColor({0, 0, 1, 0});
    to.SetFloat("_Cutoff", 1);  // from keeps the shader's 0.5
    to.SetVector("_Offset", {9, 9, 9, 9});
    // A quarter of the way from red to transparent blue: red 1 to 0 gives 0.75, blue 0 to 1 gives
    // 0.25, alpha 1 to 0 gives 0.75. The cutoff goes from 0.5 towards 1, giving 0.625.
    blend.Lerp(from, to, 0.25f);
    EXPECT_EQ(blend.color(), (Color{0.75f, 0, 0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(blend.GetFloat("_Cutoff"), 0.625f);
    // Blending would have made x 1 + 8 * 0.25 = 3.
    EXPECT_EQ(blend.GetVector("_Offset"), Vector4(1, 2, 3, 4)) << "vectors are not blended";
    // The fraction is clamped, so 7 counts as 1 and gives exactly the second material's colour.
    blend.Lerp(from, to, 7);
    EXPECT_EQ(blend.color(), (Color{0, 0, 1, 0}));
    // NaN counts as 0. The result is pure red although blend was blue before, as each call starts
    // from the two sources and not from the target's last state.
    blend.Lerp(from, to, NAN);
    EXPECT_EQ(blend.color(), (Color{1, 0, 0, 1}));
}

}  // namespace test

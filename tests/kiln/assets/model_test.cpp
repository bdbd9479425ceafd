// glTF models in bundles: meshes with their skins beside the file's clips, parts named from templates,
// hostile files refused with errors that name them, and a bundled model drawn.

#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "gltf_builder.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/skinned_mesh.h"

namespace {

using hbr::test::GltfBuilder;
using kiln::AssetBundle;
using kiln::Ref;

/// A quad of glTF space from (x0, y0) to (x1, y1) at z = 0, facing -z there (towards a viewer at -z).
std::vector<float> Quad(float x0, float y0, float x1, float y1) {
    // Corner order: 0 is (x0, y0), 1 is (x1, y0), 2 is (x1, y1) and 3 is (x0, y1). The index list
    // and the per-corner data in Hero count on it.
    return {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
}
/// Its two triangles, counter-clockwise seen from -z.
const std::vector<std::uint16_t> quadFacingBack = {0, 2, 1, 0, 3, 2};

/// "Body": two primitives, the first skinned over a skin of two joints, coloured and textured; an
/// unnamed mesh of one quad without normals; and a clip "Wave".
std::string Hero() {
    GltfBuilder gltf;
    const int corners = gltf.Positions(Quad(0, 0, 1, 1));
    // Four zero vectors. The attribute is present here, unlike in the unnamed mesh, whose normals
    // have to be made.
    const int normals = gltf.Accessor(std::vector<float>(12, 0), "VEC3", 3);
    // Corner 2 has v = 0.25, a value that shows whether v was turned over: it must come out as
    // 0.75.
    const int uv = gltf.Accessor(std::vector<float>{0, 0, 1, 0, 1, 0.25f, 0, 1}, "VEC2", 2);
    // Red, green, blue and white, one per corner. The last alpha is 51, which normalised is 51 /
    // 255 = 0.2.
    const int colours = gltf.Accessor(
        std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 51}, "VEC4",
        4, GltfBuilder::UnsignedByte, true);
    // Four joint numbers per corner. Corner 0 uses joints 0 and 1, the others only one joint with
    // weight.
    const int joints =
        gltf.Accessor(std::vector<std::uint8_t>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4,
                      GltfBuilder::UnsignedByte);
    // Deliberately not normalised: corner 0 has 2 and 2, which must become 0.5 and 0.5, and corner
    // 3 has 3, which must become 1.
    const int weights =
        gltf.Accessor(std::vector<float>{2, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}, "VEC4", 4);
    // Lies at x from 2 to 3, so its corners cannot be mistaken for those of the first quad once
    // both share a vertex list.
    const int second = gltf.Positions(Quad(2, 0, 3, 1));
    const int indices = gltf.Indices(quadFacingBack);
    // The second primitive leaves out TEXCOORD_0 and COLOR_0, so the loader has to fill those in
    // for its four vertices.
    gltf.Mesh("Body",
              {{{"attributes",
                 {{"POSITION", corners},
                  {"NORMAL", normals},
                  {"TEXCOORD_0", uv},
                  {"COLOR_0", colours},
                  {"JOINTS_0", joints},
                  {"WEIGHTS_0", weights}}},
                {"indices", indices}},
               {{"attributes",
                 {{"POSITION", second}, {"NORMAL", normals}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                {"indices", indices}}});
    gltf.Mesh("",
              {{{"attributes", {{"POSITION", gltf.Positions(Quad(-1, -1, 1, 1))}}}, {"indices", indices}}});
    // The second joint was bound one unit along x of glTF space: its inverse moves back.
    std::vector<float> inverse(32, 0);
    // Sets the diagonals of two 4x4 matrices: d * 5 gives 0, 5, 10 and 15, and the second matrix
    // starts at 16.
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d) inverse[static_cast<std::size_t>(m * 16 + d * 5)] = 1;
    // glTF stores matrices column by column, so elements 12 and 13 are the x and y of the
    // translation. The second matrix moves by (-1, 2, 0).
    inverse[16 + 12] = -1, inverse[16 + 13] = 2;
    // Joints are node numbers: 1 is "Hip" and 2 is "Leg" in the list below, so the order of the
    // nodes matters.
    gltf.json["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", gltf.Accessor(inverse, "MAT4", 16)}}};
    gltf.json["nodes"] = {{{"name", "Hero"}, {"mesh", 0}, {"skin", 0}},
                          {{"name", "Hip"}, {"children", {2}}},
                          {{"name", "Leg"}, {"translation", {1, 0, 0}}},
                          {{"name", "Crate"}, {"mesh", 1}}};
    const int times = gltf.Accessor(std::vector<float>{0, 1}, "SCALAR", 1);
    const int moves = gltf.Accessor(std::vector<float>{0, 0, 0, 2, 0, 0}, "VEC3", 3);
    nlohmann::json sampler = {{"input", times}, {"output", moves}};
    // The clip moves node 2, "Leg", from x = 0 to x = 2 over one second.
    nlohmann::json channel = {{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}};
    // The arrays are spelled out because braces around a single JSON value can be read as that
    // value and not as a list of one.
    gltf.json["animations"] = nlohmann::json::array({{{"name", "Wave"},
                                                      {"samplers", nlohmann::json::array({sampler})},
                                                      {"channels", nlohmann::json::array({channel})}}});
    return gltf.Glb();
}

class ModelTest : public test::AssetsTest {};

TEST_F(ModelTest, ABundledModelGivesItsMeshesAndSkinsBesideItsClips) {
    // The part after "#" picks one object out of the model file. "mesh1" stands for the unnamed
    // mesh, the second in the file, and "Nothing" matches no part on purpose.
    const std::string path =
        WriteBundle("hero.j", {{"assets/resources/models/hero.glb", Hero()},
                               {"assets/resources/models/hero.template", R"({ "name": "Hero", "components": [
                       { "type": "SkinnedMeshRenderer", "sharedMesh": { "asset": "resources/models/hero.glb#Body" } },
                       { "type": "MeshFilter", "mesh": { "asset": "resources/models/hero.glb#mesh1" } } ],
                     "children": [ { "name": "Lost", "components": [
                       { "type": "MeshFilter", "mesh": { "asset": "resources/models/hero.glb#Nothing" } } ] } ] })"}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);

    // The file's first clip is the asset; its meshes come with it, found by type.
    Ref<kiln::Object> asset = bundle->LoadAsset("assets/resources/models/hero.glb");
    ASSERT_TRUE(asset.As<kiln::AnimationClip>());
    EXPECT_EQ(asset->Name(), "Wave");
    // The same entry name with another type gives another object of the file, here its first mesh.
    Ref<kiln::Mesh> body = bundle->LoadAsset<kiln::Mesh>("assets/resources/models/hero.glb");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Name(), "Body");

    // Primitives are sub-meshes over one vertex list; space is mirrored along x and pictures are
    // addressed from the bottom.
    ASSERT_EQ(body->subMeshCount(), 2);
    // Four corners from each of the two primitives.
    EXPECT_EQ(body->vertexCount(), 8);
    // Corner 1 was (1, 0, 0) in the file. Vertex 5 is corner 1 of the second quad, so (3, 0, 0)
    // becomes (-3, 0, 0).
    EXPECT_EQ(body->vertices()[1], kiln::Vector3(-1, 0, 0));
    EXPECT_EQ(body->vertices()[5], kiln::Vector3(-3, 0, 0));
    // The file says 0, 2, 1. Mirroring one axis reverses the winding, so the order is turned to 0,
    // 1, 2 to keep the same side in front.
    EXPECT_EQ(body->GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 2, 3})) << "turned round, as mirrored";
    // The same file indices, moved up by the four vertices of the first primitive.
    EXPECT_EQ(body->GetTriangles(1), (std::vector<int>{4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(body->uv().size(), 8u) << "the second primitive's are filled in";
    // 1 - 0.25 = 0.75.
    EXPECT_EQ(body->uv()[2], kiln::Vector2(1, 0.75f));
    // The filled-in value is plain zero, without the turning over that v from the file goes
    // through.
    EXPECT_EQ(body->uv()[6], kiln::Vector2(0, 0));
    ASSERT_EQ(body->colors().size(), 8u);
    EXPECT_FLOAT_EQ(body->colors()[1].g, 1);
    EXPECT_FLOAT_EQ(body->colors()[3].a, 0.2f);
    EXPECT_FLOAT_EQ(body->colors()[7].r, 1) << "white where a primitive has no colours";

    // Weights sum to one; bind poses are the skin's inverse matrices, mirrored like the vertices.
    ASSERT_EQ(body->boneWeights().size(), 8u);
    // 2 / (2 + 2).
    EXPECT_FLOAT_EQ(body->boneWeights()[0].weight0, 0.5f);
    EXPECT_FLOAT_EQ(body->boneWeights()[0].weight1, 0.5f);
    EXPECT_EQ(body->boneWeights()[0].boneIndex1, 1);
    EXPECT_FLOAT_EQ(body->boneWeights()[3].weight0, 1);
    ASSERT_EQ(body->bindposes().size(), 2u);
    EXPECT_EQ(body->bindposes()[0], kiln::Matrix4x4(1));
    // Applying the matrix to the origin leaves only its translation: (-1, 2, 0) from the file,
    // with x mirrored.
    EXPECT_EQ(kiln::Vector3(body->bindposes()[1] * kiln::Vector4(0, 0, 0, 1)), kiln::Vector3(1, 2, 0));

    // A template names the parts by name; a part the file lacks leaves its reference empty.
    Ref<kiln::Sceno> hero = bundle->LoadAsset<kiln::Sceno>("assets/resources/models/hero.template");
    ASSERT_TRUE(hero);
    // The reference by part name gives the very object that the load by type returned.
    EXPECT_EQ(hero->GetComponent<kiln::SkinnedMeshRenderer>()->sharedMesh(), body.Raw());
    kiln::Mesh* crate = hero->GetComponent<kiln::MeshFilter>()->sharedMesh();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Name(), "mesh1");
    // The missing part does not stop the template from loading. The child and its component are
    // there, only the mesh is null.
    EXPECT_EQ(hero->transform().Find("Lost")->Owner()->GetComponent<kiln::MeshFilter>()->sharedMesh(),
              nullptr);
    // Without normals in the file, they are made from the triangles, facing the way the triangles do.
    ASSERT_EQ(crate->normals().size(), 4u);
    // Mirrored, corners 0, 1 and 2 are (1, -1), (-1, -1) and (-1, 1). The edges from corner 0 are
    // (-2, 0) and (-2, 2), their cross product has z = -4, and normalised that is -1.
    EXPECT_NEAR(crate->normals()[0].z, -1, 1e-5);

    // The parts go with their bundle.
    bundle->Unload(true);
    EXPECT_FALSE(body);
    // The lost part must not be logged as an error either.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ModelTest, AHostileModelIsAnErrorNamingItAndNothingElse) {
    const std::string glb = Hero();
    // Plain JSON text, not the binary form: 5000 nested arrays that a reader recursing without a
    // limit would follow all the way down.
    std::string deep =
        R"({"asset": {"version": "2.0"}, "extras": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Returns a copy with a 32-bit value written at the given offset, lowest byte first as GLB
    // requires: 0xFFFFFFF0 becomes F0 FF FF FF. The string is taken by value, so glb stays whole
    // for the next case.
    const auto word = [](std::string bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // In a GLB file the length of the first chunk, the JSON, stands at byte 12. Its two low bytes
    // are enough while the JSON of Hero stays under 65,536 bytes. The casts keep bytes above 127
    // from turning negative.
    const std::uint32_t jsonLength = static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13])
                                                                               << 8;
    // Each case pairs the damaged bytes with a piece of the expected message, so that a file
    // refused for a different reason fails the test. Offsets follow the GLB layout: total length
    // at 8, JSON length at 12, JSON text from 20, and the binary chunk's length right after that
    // text.
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"cut in half", glb.substr(0, glb.size() / 2), "states"},
        {"cut inside the header", glb.substr(0, 14), "cut short"},
        {"a JSON chunk longer than the file", word(glb, 12, 0xFFFFFFF0u), "JSON chunk"},
        {"a binary chunk longer than the file", word(glb, 20 + jsonLength, 0x7FFFFFFFu), "binary chunk"},
        {"a total length that lies", word(glb, 8, static_cast<std::uint32_t>(glb.size() + 8)), "states"},
        {"nesting without end", deep, "nests deeper"},
        {"an index past the accessors", R"({"asset": {"version": "2.0"}, "meshes": [{"primitives":
             [{"attributes": {"POSITION": 7}}]}]})",
         "accessor"},
    };
    for (const auto& c : cases) {
        // The position in the array gives each case a file of its own, bad0.j, bad1.j and so on.
        // The bundle around the model is valid, so only the load can fail.
        const std::string path = WriteBundle(std::string("bad") + std::to_string(&c - cases) + ".j",
                                             {{"assets/resources/models/bad.glb", c.bytes}});
        Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
        try {
            bundle->LoadAsset("assets/resources/models/bad.glb");
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const kiln::BundleError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("assets/resources/models/bad.glb"), std::string::npos)
                << c.what << ": " << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        }
        bundle->Unload(true);
    }

    // Every third byte of the file altered in turn: whatever it becomes, it loads or is an error.
    for (std::size_t at = 0; at < glb.size(); at += 3) {
        std::string flipped = glb;
        // The mask is not zero, so the byte is certain to change.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        const std::string one = WriteBundle("flipped.j", {{"assets/resources/models/bad.glb", flipped}});
        Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(one);
        try {
            bundle->LoadAsset("assets/resources/models/bad.glb");
        } catch (const kiln::BundleError& error) {
            EXPECT_NE(std::string(error.what()).find("bad.glb"), std::string::npos) << error.what();
        }
        // Needed on both outcomes: the next round writes and opens the same path, and opening a
        // path that is still loaded throws outside the try block.
        bundle->Unload(true);
    }
}

TEST_F(ModelTest, ABundledModelIsDrawnWithAMaterialForEachPrimitive) {
    // Two quads side by side, each facing a camera at -z: yellow by vertex colour on the left of the
    // screen (x mirrored), and green by its material on the right.
    GltfBuilder gltf;
    const int indices = gltf.Indices(quadFacingBack);
    // Sixteen bytes of 255: four white corners, at this moment the last thing in the binary data.
    const int yellow =
        gltf.Accessor(std::vector<std::uint8_t>(16, 255), "VEC4", 4, GltfBuilder::UnsignedByte, true);
    // Clears the third byte, blue, of each corner, at 2, 6, 10 and 14 within the last 16 bytes,
    // which makes white yellow. It has to come before the positions are added, or the end of the
    // data would be something else.
    for (int i : {0, 1, 2, 3}) gltf.bin[gltf.bin.size() - 16 + static_cast<std::size_t>(i) * 4 + 2] = 0;
    // The first quad lies at x from 0.2 to 1 and is mirrored to -1 to -0.2. The second has no
    // colours, counts as white and so shows the material's green unchanged.
    gltf.Mesh(
        "Panel",
        {{{"attributes", {{"POSITION", gltf.Positions(Quad(0.2f, -0.5f, 1, 0.5f))}, {"COLOR_0", yellow}}},
          {"indices", indices}},
         {{"attributes", {{"POSITION", gltf.Positions(Quad(-1, -0.5f, -0.2f, 0.5f))}}},
          {"indices", indices}}});
    // The materials are listed in the order of the primitives: white for the first, which leaves
    // its vertex colour as it is, and green for the second.
    const std::string path = WriteBundle(
        "panel.j", {{"assets/resources/models/panel.glb", gltf.Glb()},
                    {"assets/resources/mats/white.mat", R"({ "shader": "Kiln/Unlit" })"},
                    {"assets/resources/mats/green.mat",
                     R"({ "shader": "Kiln/Unlit", "properties": { "_Color": [0, 1, 0, 1] } })"},
                    {"assets/resources/models/panel.template", R"({ "name": "Panel", "components": [
             { "type": "MeshFilter", "mesh": { "asset": "resources/models/panel.glb#Panel" } },
             { "type": "MeshRenderer", "materials": [ { "asset": "resources/mats/white.mat" },
                                                      { "asset": "resources/mats/green.mat" } ] } ] })"}});
    kiln::Graphics::Open(kiln::DeviceMode::Headless, 64, 48);
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    auto load = bundle->LoadAssetAsync("assets/resources/models/panel.template");
    // Completes the load, with the model and materials the template refers to, without running
    // frames.
    kiln::AssetBundles::FinishAll();
    ASSERT_TRUE(load->asset()) << load->Error();
    // The template itself is inactive, so a copy is what gets drawn.
    kiln::Instantiate(*load->asset().As<kiln::Sceno>());

    auto* eye = new kiln::Sceno("Camera");
    eye->transform().SetPosition({0, 0, -5});
    auto* camera = eye->AddComponent<kiln::Camera>();
    camera->clearFlags = kiln::CameraClearFlags::SolidColor;
    // Blue, which neither quad shows, so an empty spot cannot pass for a drawn one.
    camera->backgroundColor = {0, 0, 1, 1};
    kiln::Graphics::DrawCameras();
    // Goes from a world position through the camera to the pixel, so the checks do not depend on
    // the 64 by 48 size.
    const auto pixel = [&](kiln::Vector3 at) {
        const kiln::Vector3 screen = camera->WorldToScreenPoint(at);
        return kiln::Graphics::ReadBack(nullptr)->GetPixel(static_cast<int>(screen.x),
                                                           static_cast<int>(screen.y));
    };
    // 0.02 allows about five steps of an 8-bit channel. Alpha is not compared.
    const auto expect = [](kiln::Color actual, kiln::Color expected, const char* where) {
        EXPECT_NEAR(actual.r, expected.r, 0.02f) << where;
        EXPECT_NEAR(actual.g, expected.g, 0.02f) << where;
        EXPECT_NEAR(actual.b, expected.b, 0.02f) << where;
    };
    // The middle of the mirrored first quad, as (-1 - 0.2) / 2 = -0.6. The second quad's middle is
    // at 0.6.
    expect(pixel({-0.6f, 0, 0}), {1, 1, 0, 1}, "the first primitive, left");
    expect(pixel({0.6f, 0, 0}), {0, 1, 0, 1}, "the second primitive, right");
    // Both quads end at y = 0.5, so 0.9 is above them and must show the background.
    expect(pixel({0, 0.9f, 0}), {0, 0, 1, 1}, "above them");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

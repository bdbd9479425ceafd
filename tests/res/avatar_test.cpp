// Avatar parts: swapping meshes and bones, checking parts, and text assets read as text.

#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/skinned_mesh.h"
#include "kiln/render/texture.h"
#include "res/lua_utils_avatar.h"
#include "res/objects/asset_checker.h"
#include "res/objects/asset_objects.h"
#include "res/res_mgr.h"
#include "res_fixture.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

// Adds to the resource fixture what the avatar tests share: named children for building a bone
// tree, and a shader whose texture slots a part's material can fill.
class Avatar : public ResTest {
protected:
    kiln::Sceno* Child(kiln::Sceno& parent, const std::string& name) {
        // The Ref is a temporary that ends with this statement while the raw pointer is used
        // afterwards, so the object's life must not hang on that Ref.
        auto* child = kiln::New<kiln::Sceno>(name).Raw();
        child->transform().SetParent(&parent.transform());
        return child;
    }
    /// A shader with the two texture properties that avatar materials use.
    kiln::Ref<kiln::Shader> TwoTextureShader() {
        return kiln::Shader::Parse(
            "shader \"Test/Avatar\"\nproperty _MainTex texture white\nproperty _BassRGB texture white\npass\n"
            "#pragma vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
            "#pragma fragment\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
            "avatar.shader");
    }
};

// The tree is Root > Hip > Hand, with a second Hand, an inactive Hidden and Body directly under
// Root. Depth first, the Hand below Hip comes first; level by level, the other one would. The
// duplicate name therefore tells both the search order and which match wins.
TEST_F(Avatar, APartTakesTheFirstTransformOfEachBoneNameAndARebindTakesTheLast) {
    auto* root = kiln::New<kiln::Sceno>("Root").Raw();
    kiln::Sceno* hip = Child(*root, "Hip");
    kiln::Sceno* firstHand = Child(*hip, "Hand");
    kiln::Sceno* lastHand = Child(*root, "Hand");
    Child(*root, "Hidden")->SetActive(false);
    auto* body = Child(*root, "Body")->AddComponent<kiln::SkinnedMeshRenderer>();
    kiln::Ref<kiln::Material> old = kiln::New<kiln::Material>();
    body->SetSharedMaterials({old});
    // Materials() gives the renderer its own copy of the shared material. The Ref is kept to see
    // that copy destroyed later while the shared original survives.
    kiln::Ref<kiln::Material> instance = body->Materials().front();

    kiln::Ref<res::AvatarRes> part = kiln::New<res::AvatarRes>();
    part->Bones = {"Hip", "Hand", "Hidden"};
    part->SkinnedMesh = kiln::Ref<kiln::Mesh>(&kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
    part->Mtl = kiln::New<kiln::Material>();
    part->Mtl2 = kiln::New<kiln::Material>();
    LuaUtils::ReplaceSkinnedMesh(*root, body->sceno(), *part);
    // A name that is not found keeps an empty slot, so the list stays as long as the part's and
    // the bones after a gap would not shift.
    ASSERT_EQ(body->bones().size(), 3u);
    EXPECT_EQ(body->bones()[0].Raw(), &hip->transform());
    EXPECT_EQ(body->bones()[1].Raw(), &firstHand->transform());
    EXPECT_FALSE(body->bones()[2]) << "inactive transforms are not searched";
    EXPECT_EQ(body->sharedMesh(), part->SkinnedMesh.Raw());
    EXPECT_EQ(body->sharedMaterials(), (std::vector<kiln::Ref<kiln::Material>>{part->Mtl, part->Mtl2}));
    // The copy's destruction is given a frame to take effect before the Ref is tested.
    Frames(1);
    EXPECT_FALSE(instance) << "the renderer's own copy is destroyed";
    EXPECT_TRUE(old);

    // The names are those of the renderer's first rebind, kept by its name.
    LuaUtils::ReplaceSkinRenderBone(root->transform(), *body);
    EXPECT_EQ(body->bones()[1].Raw(), &lastHand->transform());
    EXPECT_TRUE(body->updateWhenOffscreen);
    // The list is cut to one bone, yet the next rebind yields two: Hip and Hand come from the
    // remembered names, and the empty Hidden slot is not among them. The search also includes its
    // starting transform, which is how lastHand finds itself.
    body->SetBones({kiln::Ref<kiln::Transform>(&hip->transform())});
    LuaUtils::ReplaceSkinRenderBone(lastHand->transform(), *body);
    ASSERT_EQ(body->bones().size(), 2u);
    EXPECT_EQ(body->bones()[0].Raw(), &hip->transform()) << "no Hip below the hand";
    EXPECT_EQ(body->bones()[1].Raw(), &lastHand->transform());
}

// Each stage repairs one fault and expects the next message. The mesh is checked independently of
// the material, but a missing material hides the shader and texture checks, so an empty part gives
// two messages and not four.
TEST_F(Avatar, ThePartCheckNamesWhatIsMissingMeshFirst) {
    kiln::Ref<res::AvatarRes> part = kiln::New<res::AvatarRes>();
    std::vector<std::string> messages;
    EXPECT_FALSE(res::AssetChecker::CheckAvatorRes(*part, "body", messages));
    EXPECT_EQ(messages, (std::vector<std::string>{"body 丢失SkinnedMesh", "body 丢失材质"}));

    part->SkinnedMesh = kiln::Ref<kiln::Mesh>(&kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
    part->Mtl = kiln::New<kiln::Material>();
    // Cleared before each check so that the comparison sees the messages of that check alone.
    messages.clear();
    EXPECT_FALSE(res::AssetChecker::CheckAvatorRes(*part, "body", messages));
    EXPECT_EQ(messages, std::vector<std::string>{"body 丢失shader"});

    part->Mtl->SetShader(TwoTextureShader().Raw());
    messages.clear();
    EXPECT_FALSE(res::AssetChecker::CheckAvatorRes(*part, "body", messages));
    EXPECT_EQ(messages, std::vector<std::string>{"body 丢失贴图"});
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(2, 2);
    // One texture is enough: _MainTex stays unset and the part passes. The white defaults in the
    // shader do not count, or the check before this would have passed too.
    part->Mtl->SetTexture("_BassRGB", texture.Raw());
    messages.clear();
    EXPECT_TRUE(res::AssetChecker::CheckAvatorRes(*part, "body", messages));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Avatar, CheckingTheKnownPartsLoadsThemAndReportsOtherKinds) {
    Put("resources/avatar/body.asset", R"({ "type": "AvatarRes", "name": "body", "Bones": ["Hip"] })");
    Put("resources/avatar/pack.asset", R"({ "type": "TexPackProxy", "name": "pack" })");
    ResMgr::Init();
    const std::vector<std::string> keys{"Avatar/Body", "avatar/pack", "avatar/none"};
    // Keys are reported in lower case whatever the caller wrote. The body has neither mesh nor
    // material and gives two lines, the pack one for its kind, and avatar/none, which has no file,
    // adds nothing.
    EXPECT_EQ(ResMgr::CheckAvatorInfo(keys),
              (std::vector<std::string>{"avatar/body 丢失SkinnedMesh", "avatar/body 丢失材质",
                                        "avatar/pack is not AvatarInfo"}));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("avatar/body"));
}

TEST_F(Avatar, ATextAssetReadsAsTextAndAMissingOneIsAnError) {
    Put("resources/cfg/items.json", R"({"sword": 3})");
    ResMgr::Init();
    // The key leaves out the .json extension. The asset is loaded before it is read; cfg/none has
    // no file at all, and its read must throw rather than pass for an empty text.
    ResMgr::LoadSync("cfg/items");
    EXPECT_EQ(LuaUtils::ReadJsonFile("cfg/items"), R"({"sword": 3})");
    EXPECT_THROW(LuaUtils::ReadJsonFile("cfg/none"), std::runtime_error);
}

}  // namespace
}  // namespace hbr::test

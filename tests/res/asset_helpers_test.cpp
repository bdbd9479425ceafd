// The small helpers of the resource subsystem: the preloaded shaders, the folder paths and the native
// file library's bridge.

#include <filesystem>
#include <fstream>

#include "kiln/android/java_bridge.h"
#include "kiln/io/paths.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "native/android_utils/android_utils.h"
#include "res/helpers/android_file_util.h"
#include "res/helpers/res_utils.h"
#include "res/shader_mgr.h"
#include "res_fixture.h"

namespace hbr::test {
namespace {

namespace ShaderMgr = res::ShaderMgr;
namespace ResUtils = res::ResUtils;
namespace AndroidFileUtil = res::AndroidFileUtil;

/// A shader file that names itself `name`.
std::string ShaderFile(const std::string& name) {
    // The raw string starts with the quote that closes the name, then a line break, so
    // "JW/Role/Role_Cover" gives a first line of shader "JW/Role/Role_Cover" with pass on the
    // next.
    return "shader \"" + name + R"("
pass
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";
}

TEST_F(ResTest, ThePreloadedShadersAreFoundByTheirOwnNameInAnyCase) {
    // The two files lie under differently cased folders, and their declared names differ from
    // their paths, so a lookup by path could not pass for one by declared name.
    Put("resources/Start/PreloadShader/Role_Cover.shader", ShaderFile("JW/Role/Role_Cover"));
    Put("resources/start/preloadshader/role_outline_me.shader", ShaderFile("JW/Role/Role_Outline_me"));
    ShaderMgr::Init();
    EXPECT_EQ(ShaderMgr::Shaders().size(), 2u) << "the four missing paths are skipped";
    // The key differs in case from the declared name in both directions, while name() still
    // returns the spelling in the file.
    kiln::Shader* cover = ShaderMgr::Find("jw/role/ROLE_COVER");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->name(), "JW/Role/Role_Cover");
    EXPECT_NE(ShaderMgr::Find("JW/Role/Role_Outline_me"), nullptr);
    // Role_Outline is only a prefix of the loaded Role_Outline_me, so this fails if names are ever
    // matched by their beginning.
    EXPECT_EQ(ShaderMgr::Find("JW/Role/Role_Outline"), nullptr);
}

TEST_F(ResTest, PathsJoinTheAppsFoldersWithOneSeparator) {
    TempFolder data;
    kiln::io::SetDataFolder(data.Path());
    const std::string persistent = kiln::io::PersistentDataPath();
    // Packaged assets are entries inside an archive: the part before "!" is the archive's path,
    // the part after it the folder within.
    const std::string streaming = "jar:file://" + kiln::io::DataPath() + "!/assets";
    EXPECT_EQ(ResUtils::StreamingAssetPath(), streaming);
    EXPECT_EQ(ResUtils::GetGoodPathForWrite("patches"), persistent + "/patches");
    // With a leading slash here and none in the call above, both results must hold exactly one
    // separator.
    EXPECT_EQ(ResUtils::GetPersistentDataPath("/voice"), persistent + "/voice");
    EXPECT_EQ(ResUtils::GetStreamingAssetPath("bundles/font.j"), streaming + "/bundles/font.j");
    EXPECT_EQ(ResUtils::GetStreamingAssetPath4WWW("res_cfg.json"), streaming + "/res_cfg.json");
    // Backslashes become forward slashes, since entry names inside the archive use only those.
    EXPECT_EQ(ResUtils::getAndroidFilePathInAssets("bundles\\ui\\main.j"), streaming + "/bundles/ui/main.j");

    auto* object = new kiln::Sceno("Holder");
    auto* added = ResUtils::GetOrAddComponent<kiln::Camera>(*object);
    EXPECT_EQ(ResUtils::GetOrAddComponent<kiln::Camera>(*object), added);
    EXPECT_EQ(object->GetComponents<kiln::Camera>().size(), 1u);
}

TEST_F(ResTest, TheFileLibraryIsReadiedThroughTheActivitysAssetManagerAndItsHandlesAreClosed) {
    EXPECT_FALSE(AndroidFileUtil::Init()) << "no activity";
    // The activity stands for the phone's: it hands out its asset manager.
    auto assets = std::make_shared<kiln::android::JavaMethodTable>("android.content.res.AssetManager");
    auto activity = std::make_shared<kiln::android::JavaMethodTable>("activity");
    // The closure holds its own shared pointer to the asset manager, which therefore lives as long
    // as this method does.
    activity->Method(
        "getAssets",
        [assets](std::vector<kiln::android::JavaValue>&) -> kiln::android::JavaValue { return assets; });
    kiln::android::JavaBridge::SetCurrentActivity(activity);
    ASSERT_TRUE(AndroidFileUtil::Init());

    // 3 << 20 is 3,145,728 bytes, an exact multiple of 1 MiB, so there is no short last piece.
    Put("bundles/ui.j", std::string(3 << 20, 'x'));
    TempFolder out;
    const std::string copy = (out / "ui.j").string();
    const auto source = AndroidFileUtil::OpenFile("bundles/ui.j", AndroidFileUtil::FileOpMode::Read);
    const auto target = AndroidFileUtil::OpenFile(copy, AndroidFileUtil::FileOpMode::Write);
    EXPECT_NE(source.file, 0);
    EXPECT_EQ(AndroidFileUtil::OpenedFiles().size(), 2u);
    AndroidFileUtil::BeginCopy();
    // Counts only the calls that return true, so n pieces give n - 1.
    int steps = 0;
    while (AndroidFileUtil::CopyFileOneStep(source, target)) ++steps;
    AndroidFileUtil::EndCopy();
    EXPECT_EQ(steps, 2) << "three pieces of 1 MiB; the call that copies the last one reports none left";
    AndroidFileUtil::CloseFile(target);
    EXPECT_EQ(std::filesystem::file_size(copy), 3u << 20);

    // The source was not closed above, so two handles are open when Destroy runs, and it has to
    // close both.
    AndroidFileUtil::OpenFile("bundles/ui.j", AndroidFileUtil::FileOpMode::RandomRead);
    AndroidFileUtil::Destroy();
    EXPECT_TRUE(AndroidFileUtil::OpenedFiles().empty());
    // The native library's own count is checked as well, because an emptied list alone would not
    // prove that the handles were closed.
    EXPECT_EQ(android_utils::open_handle_count(), 0);
    // The current activity is shared by the whole process, so it is reset for the tests that
    // follow.
    kiln::android::JavaBridge::SetCurrentActivity(nullptr);
}

}  // namespace
}  // namespace hbr::test

// A game packed from a content folder, whose scripts show atlas sprites and downloaded pictures and play
// music through the stage manager, as a player runs it.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../kiln/audio/audio_fixture.h"
#include "../support/loopback_server.h"
#include "bindings/engine/registrations.h"
#include "bindings/res/registrations.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "res/register_types.h"
#include "script_host_fixture.h"
#include "services/manifest/bundle_manifest.h"
#include "tools/pack/packer.h"

namespace hbr::test {
namespace {

// Encodes a picture of one colour. The texture serves only as a canvas: it is destroyed as soon as
// the bytes are out, so a call leaves no live texture behind.
std::string Png(int width, int height, kiln::Color color) {
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, color);
    std::string png = picture->EncodeToPNG();
    kiln::DestroyImmediate(picture);
    return png;
}

// Joins a packed content folder with scripts from the developer folder. The bundles, sprites and
// sound come from the package that PackAndInstall builds, while the packed lua/main.lua only
// returns 1: the scripts that run are those handed to DeveloperScripts, which also switches packed
// scripts off.
class PackedGame : public ScriptHost {
protected:
    void SetUp() override {
        // SDL picks its sound driver from this variable. With a name no driver has, opening a
        // device fails on every machine alike, so the test doesn't depend on sound hardware. It is
        // set before the base SetUp so that it holds from the start.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        ScriptHost::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        kiln::RegisterAudioTypes();
        kiln::RegisterAssetTypes();
        RegisterResTypes();
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        // Web requests move on inside the frame, in its Requests step, so a download needs frames
        // to run as well as time to pass.
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        ScriptServerSettings& scripts = ScriptServerSettings::Get();
        // Appended, since the base SetUp has just filled this list with the engine objects and
        // LuaSvr, which the scripts need too. The base assigns the whole list, so this must come
        // after it.
        scripts.registrations.manually.push_back(&bindings::Lua_SpriteAtlasProxy::reg);
        scripts.registrations.kiln = {&bindings::BindKiln, &bindings::Lua_hbr_res_ResMgr::reg,
                                      &bindings::Lua_hbr_ui_SpriteAtlas::reg,
                                      &bindings::Lua_hbr_ui_ImageLoader2::reg};
        // The picture is 3 by 5, unlike the 2 by 2 atlas page, so its height alone tells which of
        // the two an image shows.
        server.Routes().Get("/photo.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Png(3, 5, {0, 0, 1, 1}), "image/png");
        });
        server.Start();
    }
    void TearDown() override {
        ScriptHost::TearDown();
        // The variable belongs to the whole process, so later tests would inherit it if it stayed
        // set.
        unsetenv("SDL_AUDIODRIVER");
    }

    // The path is relative to the content folder, and missing parent folders are made. The stream
    // is a temporary that closes at the end of its statement, so the file is complete when the
    // packer reads it.
    void Write(const std::string& path, const std::string& bytes) {
        const auto file = content.Path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    /// Packs the content folder into the app package and starts from it as the boot leaves things.
    void PackAndInstall() {
        // The tree entry maps "game" to the root, so the other paths are written without that
        // folder: game/resources/sound/theme.wav counts as resources/sound/theme.wav and goes into
        // sound.j.
        Write("pack.json", R"({
            "tree": [ { "from": "game", "to": "" } ],
            "package": [ "settings.json", "scenes/" ],
            "bundles": [ { "name": "shader.j", "assets": [ "rawdata/shaders/" ] },
                         { "name": "font.j", "assets": [ "resources/guidesc/font/" ] },
                         { "name": "icons.j", "assets": [ "resources/texturepack/" ] },
                         { "name": "sound.j", "assets": [ "resources/sound/" ] } ],
            "scripts": { "folder": "lua", "version": 1 } })");
        Write("game/settings.json", R"({ "platform": "pc", "appVersion": "1.0.0" })");
        Write("game/scenes/GameOver.scene", R"({ "objects": [] })");
        Write("game/lua/main.lua", "return 1");
        Write("game/resources/guidesc/font/readme.txt", "the common font's bundle");
        Write("game/resources/texturepack/icons/icons_page.png", Png(2, 2, {1, 0, 0, 1}));
        // The sprite "red" covers the whole 2 by 2 page, which is where the size (2, 2) expected
        // of the icon comes from.
        Write("game/resources/texturepack/icons/icons.asset",
              R"({ "type": "SpriteAtlasProxy", "name": "icons",
            "tex": { "asset": "resources/texturepack/icons/icons_page.png" },
            "sprs": [ { "type": "Sprite", "name": "red", "rect": [0, 0, 2, 2], "pivot": [1, 1],
                        "texture": { "asset": "resources/texturepack/icons/icons_page.png" } } ] })");
        Write("game/resources/sound/theme.wav", ::test::SteadyWav(22050, 22050, 8192));
        pack::PackOptions options;
        options.content = content.Path();
        options.compressionLevel = 3;
        // The shader comes from the real content directory, not from the temporary one, and is
        // placed under rawdata/shaders/, the folder that shader.j collects.
        options.extra = {{"rawdata/shaders/Unlit.shader",
                          std::filesystem::path(HBR_CONTENT_DIR) / "shaders/Unlit.shader"}};
        pack::WriteFolder(pack::BuildPackage(options), package.Path(), "assets");
        kiln::io::SetPackage(package.Path());
        kiln::io::SetDataFolder(data.Path());
        // The boot copies the shader bundle into the patches folder and reads the bundle manifest.
        std::filesystem::create_directories(data / "patches");
        std::filesystem::copy_file(package / "assets/bundles/shader.j", data / "patches/shader.j");
        HbrGlobal::State().bundleCfg =
            std::make_shared<SerBundles>(SerBundles::Load(package / "assets/res_cfg.json"));
        // A scene is found by name alone: "GameOver" becomes "scenes/GameOver.scene", which
        // pack.json lists under "package" and not in a bundle.
        kiln::Scenes::SetReader([](std::string_view name) {
            return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
        });
    }

    TempFolder content, package, data;
    LoopbackServer server;
};

TEST_F(PackedGame, ScriptsShowAnAtlasSpriteAndADownloadedPictureAndPlayMusic) {
    PackAndInstall();
    auto* icon = (new kiln::Sceno("Icon", true))->AddComponent<kiln::ui::Image>();
    auto* photo = (new kiln::Sceno("Photo", true))->AddComponent<kiln::ui::Image>();
    auto* speaker = (new kiln::Sceno("Speaker"))->AddComponent<kiln::AudioSource>();
    // The text is cut in two to insert the server's address, known only once SetUp has started it.
    // The notify function copies the route into the tag of Photo when code 106 reports success,
    // which lets the test see from outside that the scripts were told.
    DeveloperScripts({{"main.lua", R"(
local Find = KilnEngine.Sceno.Find
function hbr_lua_init()
    hbr.ui.SpriteAtlas.ChangeSprite(Find('Icon'), 'icons', 'red', 'bag')
    hbr.ui.ImageLoader2.SetAsyncImage(Find('Photo'):GetComponent('Image'), ')" +
                                       server.Url("/photo.png") + R"(', 'bag')
    local music = Find('Speaker'):GetComponent('AudioSource')
    music.loop = true
    music:Play('sound/theme', 0)
end
function hbr_lua_update() end
function hbr_lua_late_update() end
function hbr_lua_notify(code, route, url, ok) if code == 106 and ok then Find('Photo').tag = route end end
function hbr_lua_on_error() end
function hbr_lua_on_hostside_error() end
)"}});
    // Comes after the three objects and the scripts, because hbr_lua_init looks the objects up by
    // name.
    Stage();
    const auto shown = [&] { return icon->sprite() && photo->sprite() && speaker->isPlaying(); };
    // The picture comes from the loopback server's thread: real time passes between the frames.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shown() && std::chrono::steady_clock::now() < limit) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // LogText closes the log, but the message is built only when the assertion fails and the test
    // ends.
    ASSERT_TRUE(shown()) << LogText();
    EXPECT_EQ(icon->sprite()->texture()->width(), 2);
    EXPECT_EQ(icon->rectTransform().sizeDelta(), kiln::Vector2(2, 2));
    EXPECT_EQ(photo->sprite()->texture()->height(), 5);
    EXPECT_TRUE(photo->sceno().CompareTag("DownloadImage")) << "the scripts were told";
    EXPECT_EQ(speaker->clip()->Name(), "theme");
}

}  // namespace
}  // namespace hbr::test

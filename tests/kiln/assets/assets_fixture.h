/*
 * Prepares the engine for asset tests and turns maps of entry names and contents into bundle
 * files. The helpers chain: Png makes content, BundleBytes packs a map of entries, Write puts
 * bytes on disk and returns the path, and WriteBundle joins the last two. Error and exception
 * messages logged during a test gather in errors, which a test can check at its end. A derived
 * fixture with its own SetUp has to call this one first.
 */
#pragma once
// The engine's asset kinds registered, a package folder with the built-in shaders, and bundles written
// with the real writer into a temporary folder.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "kiln/anim/animation.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "temp_folder.h"

namespace test {

using hbr::test::TempFolder;
using Entries = std::map<std::string, std::string>;

class AssetsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterAudioTypes();
        kiln::RegisterAssetTypes();
        // Makes package/assets too, which the copy below relies on: copying a folder creates the
        // target folder but not its missing parents.
        std::filesystem::create_directories(folder / "package/assets/resources");
        // Without the recursive option, only files lying directly in the shaders folder are
        // copied.
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "package/assets/shaders");
        kiln::io::SetPackage(folder / "package");
        logKey =
            kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
                // Other kinds of message are ignored, so a warning does not fail a test that
                // expects errors to be empty. The view is copied into a string because it need not
                // outlive the call.
                if (type == kiln::LogType::Error || type == kiln::LogType::Exception)
                    errors.emplace_back(message);
            });
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture, so it has to go before the fixture does.
        // Messages logged by the base teardown are no longer collected.
        kiln::debug::Unsubscribe(logKey);
        CoreTest::TearDown();
    }

    /// The bytes of a bundle of these entries.
    static std::string BundleBytes(const Entries& entries) {
        kiln::BundleWriter writer(3);
        // The map hands its entries over sorted by name.
        for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
        return writer.Finish();
    }
    /// Writes a file and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder / name;
        // A name may contain folders, as in "package/assets/bundles/b.j".
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes exact on each platform. The temporary stream closes at the
        // end of the statement, so the file is complete before its path is returned, and an older
        // file of that name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string WriteBundle(const std::string& name, const Entries& entries) {
        return Write(name, BundleBytes(entries));
    }

    /// A small PNG of one colour.
    static std::string Png(int width, int height, kiln::Color32 colour) {
        kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(width, height);
        std::vector<kiln::Color32> pixels(static_cast<std::size_t>(width * height), colour);
        texture->SetPixels32(pixels);
        std::string png = texture->EncodeToPNG();
        // Destroyed at once, so that the helper leaves no texture behind in tests that count live
        // objects.
        kiln::DestroyImmediate(texture);
        return png;
    }

    TempFolder folder;
    std::vector<std::string> errors;

private:
    int logKey = 0;
};

}  // namespace test

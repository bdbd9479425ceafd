#pragma once
// The game's road for resource tests: a bundle manifest in HbrGlobal, real bundle files in the package's
// bundles folder, the common bundles, and a data folder of the test's own.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/core/scene.h"
#include "res/loaders/bundle_loader.h"
#include "res/res_mgr.h"
#include "res_fixture.h"
#include "services/global/hbr_global.h"

namespace hbr::test {

namespace ResMgr = res::ResMgr;
using Entries = std::map<std::string, std::string>;

/// A template entry of one object of that name.
inline std::pair<std::string, std::string> Template(const std::string& key, const std::string& name) {
    return {"assets/resources/" + key + ".template", R"({ "name": ")" + name + R"(" })"};
}

class Bundles : public ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        kiln::io::SetDataFolder(data.Path());
        HbrGlobal::State().bundleCfg = manifest;
        kiln::Scenes::SetReader([](std::string_view name) -> std::optional<std::string> {
            if (auto text = kiln::AssetBundles::ReadScene(name)) return text;
            return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
        });
        Put("scenes/GameOver.scene", R"({ "objects": [] })");
        // The common bundles: an empty shader bundle in the patches folder and the font bundle.
        std::filesystem::create_directories(data / "patches");
        std::ofstream(data / "patches/shader.j", std::ios::binary) << kiln::BundleWriter().Finish();
        PutBundle("font.j", {});
    }

    /// Writes a bundle into the package's bundles folder and lists it in the manifest; its index.
    int PutBundle(const std::string& name, const Entries& entries, std::vector<std::int32_t> depends = {}) {
        kiln::BundleWriter writer(1);
        for (const auto& [entry, bytes] : entries) writer.Add(entry, bytes);
        Put("bundles/" + name, writer.Finish());
        SerNode node;
        node.name = name;
        node.idx = static_cast<std::int32_t>(manifest->nodes.size());
        node.depends = std::move(depends);
        manifest->nodes.push_back(node);
        return node.idx;
    }
    /// Lists an asset of a bundle in the manifest.
    void List(const std::string& key, int bundle, const std::string& ext = ".template") {
        SerResInfo info;
        info.path = key;
        info.bundle = bundle;
        info.ext = ext;
        manifest->infos.push_back(info);
    }
    /// A bundle "<scene>.j" holding the scene, of one object of that name, listed under the scene's key.
    void PutScene(const std::string& scene, const std::string& object) {
        const int bundle = PutBundle(
            scene + ".j",
            {{"assets/scenes/" + scene + ".scene", R"({ "objects": [ { "name": ")" + object + R"(" } ] })"}});
        List(scene, bundle, ".scene");
    }
    static std::size_t ScenesLoaded() { return EventCenter::State().sceneLoadedEvents.size(); }
    /// Loads a level through ResMgr; whether its event came.
    bool LoadLevel(std::int32_t id, const std::string& scene, bool additive) {
        const std::size_t before = ScenesLoaded();
        ResMgr::LoadLevelAsync(id, scene, additive);
        return FramesUntil([&] { return ScenesLoaded() > before; });
    }
    res::BundleLoader& Loader() { return dynamic_cast<res::BundleLoader&>(*ResMgr::GetLoader()); }
    void Start() {
        ResMgr::Init();
        ASSERT_TRUE(FramesUntil([&] { return Loader().LoadedBundles().size() == 2; }))
            << "the common bundles";
    }
    bool Loaded(const std::string& bundle) {
        const auto found = Loader().LoadedBundles().find(BundlePath(bundle));
        return found != Loader().LoadedBundles().end() && found->second.bundle;
    }
    /// The name under which the loader tracks a bundle of the package.
    static std::string BundlePath(const std::string& name) { return name; }
    bool WaitForEvents(std::size_t count) {
        return FramesUntil([&] { return EventCenter::State().LABEvents.size() >= count; });
    }
    static int Opened() { return static_cast<int>(kiln::AssetBundle::GetAllLoadedAssetBundles().size()); }

    std::shared_ptr<SerBundles> manifest = std::make_shared<SerBundles>();
    TempFolder data;
};

}  // namespace hbr::test

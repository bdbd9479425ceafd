// Completing a batch through the bundle loader: from the request to its event, with the bundle opened
// and every asset loaded. The queue is walked from the first job not yet started, so ten times the keys
// must cost about ten times as much, not a hundred.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "kiln/anim/animation.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/manifest/bundle_manifest.h"

namespace hbr::bench {
namespace {

/// A package whose bundle "batch.j" holds `count` small text assets, listed in a manifest.
struct BatchPackage {
    explicit BatchPackage(int count) {
        const std::filesystem::path root(folder.Path());
        std::filesystem::create_directories(root / "package/assets/bundles");
        std::filesystem::create_directories(root / "data/patches");
        kiln::BundleWriter bundle(1);
        manifest = std::make_shared<SerBundles>();
        manifest->nodes.push_back({{"batch.j"}});
        for (int i = 0; i < count; ++i) {
            keys.push_back("cfg/table" + std::to_string(i));
            bundle.Add("assets/resources/" + keys.back() + ".txt", "row " + std::to_string(i));
            SerResInfo info;
            info.path = keys.back();
            info.ext = ".txt";
            manifest->infos.push_back(info);
        }
        std::ofstream(root / "package/assets/bundles/batch.j", std::ios::binary) << bundle.Finish();
        const std::string empty = kiln::BundleWriter().Finish();
        std::ofstream(root / "package/assets/bundles/font.j", std::ios::binary) << empty;
        std::ofstream(root / "data/patches/shader.j", std::ios::binary) << empty;
    }
    TemporaryFolder folder;
    std::shared_ptr<SerBundles> manifest;
    std::vector<std::string> keys;
};

/// Made on first use, kept until the program ends.
const BatchPackage& Package(int count) {
    static std::map<int, std::unique_ptr<BatchPackage>> made;
    std::unique_ptr<BatchPackage>& package = made[count];
    if (!package) package = std::make_unique<BatchPackage>(count);
    return *package;
}

void CompleteBatch(Stopwatch& watch, int count) {
    const BatchPackage& package = Package(count);
    kiln::RegisterCoreTypes();
    kiln::RegisterRenderTypes();
    kiln::RegisterTextTypes();
    kiln::RegisterAnimationTypes();
    kiln::RegisterAudioTypes();
    kiln::RegisterAssetTypes();
    RegisterResTypes();
    kiln::io::SetPackage(std::filesystem::path(package.folder.Path()) / "package");
    kiln::io::SetDataFolder(std::filesystem::path(package.folder.Path()) / "data");
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    // Each index takes the manifest as it finds it, so every round gets a copy.
    HbrGlobal::State().bundleCfg = std::make_shared<SerBundles>(*package.manifest);
    res::ResMgr::Init();
    for (int frame = 0; frame < 3; ++frame) kiln::Engine::RunFrame();  // The common bundles.

    const std::vector<EventCenter::ResEvent>& events = EventCenter::State().LABEvents;
    watch.Start();
    res::ResMgr::PreloadAssetsAsync(1, package.keys, false);
    while (events.empty()) kiln::Engine::RunFrame();
    watch.Stop();
    if (!res::ResMgr::IsAssetLoaded(package.keys.back())) throw std::runtime_error("the batch lost an asset");
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

}  // namespace

void AddResBenchmarks(Harness& harness) {
    harness.Add({"res: completing a batch of 10,000 keys against one of 1,000", 15,
                 [](Stopwatch& watch) { CompleteBatch(watch, 1'000); },
                 [](Stopwatch& watch) { CompleteBatch(watch, 10'000); }});
}

}  // namespace hbr::bench

#pragma once
// A process image as the app has it when it starts its boot: the engine and every process-wide state
// dropped, the types of the floors that the boot stands on registered again, and the network hooked
// into the frames as the player hooks it. Only what lies on disk remains.

#include <filesystem>

#include "boot/register_types.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "platform/register_types.h"
#include "services/global/hbr_global.h"

namespace hbr::test {

/// Starts a new process image over the app package in `package` and the data folder `data`.
inline void NewBootProcess(const std::filesystem::path& package, const std::filesystem::path& data) {
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
    kiln::RegisterCoreTypes();
    kiln::RegisterAssetTypes();
    kiln::RegisterRenderTypes();
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterPlatformTypes();
    RegisterBootTypes();
    kiln::io::SetPackage(package);
    kiln::io::SetDataFolder(data);
    HbrGlobal::State().Vendor = "inhouse";
    kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
}

}  // namespace hbr::test

#pragma once
// CheckRes: the local start. No version check and no download: it reads the packaged channel
// configuration, copies the packaged protocol files into the persistent data folder where they are
// missing, and loads the game scene, whose scripts then come from the developer folder.

#include <array>
#include <string_view>

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "services/scene/singleton_component.h"

namespace hbr {

class CheckRes final : public SingletonComponent<CheckRes> {
public:
    static void Describe(kiln::TypeBuilder<CheckRes>& type);

    /// Folders made under the persistent data folder.
    static constexpr std::array<std::string_view, 1> persistentDir = {"spb"};
    /// Packaged files copied to the same relative path under the persistent data folder.
    static constexpr std::array<std::string_view, 3> persistentData = {"spb/s2c.spb", "spb/c2s.spb",
                                                                       "spb/udp.spb"};

private:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    kiln::Routine StartLocal();
};

/// Makes the event system of the start scenes from the template "Start/EventSystem": kept across scene
/// loads and named "EventSystem". None when the template is missing.
kiln::Sceno* MakeEventSystem();

/// The packaged channel configuration's text, read into HbrGlobal's channel map: one JSON object whose
/// members are texts. Throws std::runtime_error for any other document; the map is then unchanged.
void SetChannelCfg(std::string_view text);

}  // namespace hbr

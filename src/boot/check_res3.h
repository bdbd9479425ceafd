#pragma once
// CheckRes3: the developer start. The last debug login server that the player preferences keep picks a
// developer server; the start fetches that server's launch configuration, brings the script packages
// and protocol files up to date from it, and loads the game scene with the downloaded scripts. Without
// a known server, or when the configuration cannot be had, it starts locally.
//
// Every file it keeps has the md5 that the configuration publishes; one that does not is not written,
// and the start stops where it is, as it does for a failed download.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "services/scene/singleton_component.h"

namespace kiln::net {
class WebRequest;
}

namespace hbr {

class CheckRes3 final : public SingletonComponent<CheckRes3> {
public:
    static void Describe(kiln::TypeBuilder<CheckRes3>& type);

    /// The player preference that names the last debug login server.
    static constexpr std::string_view LatestLoginServerKey = "r5_debug_latest_login_server";
    /// Debug server id → the developer server's path segment.
    static const std::map<std::int32_t, std::string>& serverIDMap();
    static constexpr std::string_view spbDir = "spb";
    /// Relative to the patches folder and to the packaged files.
    static constexpr std::array<std::string_view, 3> spbData = {"spb/s2c.spb", "spb/c2s.spb", "spb/udp.spb"};

    /// False for a finished request without error; otherwise logs the error and answers true.
    static bool CheckHttpError(const kiln::net::WebRequest& request, std::string_view msg);
    /// True when the file is missing or its md5 differs from `hash`.
    static bool NeedToDownload(const std::string& path, const std::string& hash);
    /// A box from "Start/MsgBox" with `msg` and one button that calls `onClicked`; `btnText` labels it
    /// when not empty. The next scene load removes it.
    void ShowMsg(std::string_view msg, std::function<void()> onClicked, std::string_view btnText);

    std::string targetServer;  ///< Empty when none is chosen.

private:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    kiln::Routine StartDeveloper();
    /// Fetches `url` and checks the body against `hash`; answers the body, or none after logging.
    kiln::Routine Fetch(std::string url, std::string hash, std::string msg, std::string& body, bool& fetched);
};

}  // namespace hbr

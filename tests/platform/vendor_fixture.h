#pragma once
// A game scene host that records what the vendor delivers, and a fixture over the real desktop SDK
// library, with its analytics file in a folder of the test's own.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core_fixture.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "platform/game_stat.h"
#include "platform/mvsdk_call.h"
#include "platform/mvsdk_callback.h"
#include "services/global/hbr_global.h"
#include "services/register_types.h"
#include "temp_folder.h"

namespace hbr::test {

class ListeningHost : public NotifyHost {
public:
    void Notify(const ScriptArgs& args) override {
        heard.push_back(args);
        if (onNotify) onNotify(args);
    }
    std::vector<ScriptArgs> heard;
    std::function<void(const ScriptArgs&)> onNotify;
};

class VendorTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        kiln::Types::Register<ListeningHost, NotifyHost>();
        setenv("MVSDK_EVENT_FILE", (events / "events.txt").c_str(), 1);
        mvsdk::SetLibraryPath(HBR_TEST_MVSDK);
        host = (new kiln::Sceno("StageMgr"))->AddComponent<ListeningHost>();
        HbrGlobal::State().stageMgr = host;
    }

    /// Runs vendor updates until `count` lists have arrived, or about five seconds have passed.
    void DeliverUntil(std::size_t count) {
        for (int i = 0; i < 500 && host->heard.size() < count; ++i) {
            HbrGlobal::GetVendor().update();
            if (host->heard.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string EventFile() const {
        std::ifstream in(events / "events.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string TextAt(const ScriptArgs& args, std::size_t i) {
        const auto* text = args.at(i).Get<std::string>();
        return text ? *text : "<not a text>";
    }

    TempFolder events;
    ListeningHost* host = nullptr;
};

}  // namespace hbr::test

#pragma once
// The platform's scene components over the desktop's Android-side classes: a data folder and a
// permission configuration of the test's own, web requests pumped, a stage manager, frames of 0.1 s.
// For the voice, SDL's disk driver is microphone and speaker: the microphone reads microphone.raw
// (8000 Hz, 16-bit mono) and the speaker writes speaker.raw (the mix, stereo floats).

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "disk_audio.h"
#include "kiln/audio/audio.h"
#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "platform/grant.h"
#include "platform/register_types.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/register_types.h"
#include "temp_folder.h"

namespace hbr::test {

class VoiceStage : public NotifyHost {
public:
    void Notify(const ScriptArgs&) override {}
};

class PlatformTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        RegisterPlatformTypes();
        kiln::RegisterAudioTypes();
        kiln::Types::Register<VoiceStage, NotifyHost>();
        kiln::io::SetDataFolder(data.Path());
        kiln::Application::SetStreamingAssetsPath("file://" + assets.Path().string());
        std::ofstream(assets / PlatformUtil::Grant::CONFIG_FILE)
            << R"({"permissionJsonFileEntries":[{"name":"record_audio"},{"name":"camera"}]})";
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        kiln::Engine::AddWaiter(
            [](float seconds) { return kiln::net::WaitForActivity(static_cast<int>(seconds * 1000)); });
        kiln::Time::SetFixedFrameTime(0.1f);
        HbrGlobal::State().stageMgr = (new kiln::Sceno("StageMgr"))->AddComponent<VoiceStage>();
        logKey =
            kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
                log.emplace_back(message);
                if (type == kiln::LogType::Error || type == kiln::LogType::Exception)
                    errors.emplace_back(message);
            });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(logKey);
        CoreTest::TearDown();
    }

    /// Lines of the engine's log that contain `text`.
    int Logged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : log) count += line.find(text) != std::string::npos;
        return count;
    }

    /// Wakes the permission helper and waits until it has read its configuration.
    PlatformUtil::Grant* WakeGrant() {
        auto* grant = (new kiln::Sceno("PermissionHelper"))->AddComponent<PlatformUtil::Grant>();
        for (int i = 0; i < 200 && !grant->inited; ++i) Frames();
        return grant;
    }

    TempFolder folder, data, assets;
    std::vector<std::string> log, errors;
    int logKey = 0;
};

class VoiceTest : public PlatformTest {
protected:
    void Microphone(const std::vector<std::int16_t>& samples) { disk.Microphone(samples); }
    static std::vector<std::int16_t> Tone(std::size_t samples, double level = 12000, double hz = 440) {
        std::vector<std::int16_t> tone(samples);
        for (std::size_t i = 0; i < samples; ++i)
            tone[i] =
                static_cast<std::int16_t>(level * std::sin(static_cast<double>(i) * 2 * M_PI * hz / 8000));
        return tone;
    }

    /// The voice records queued for the scripts, as (type, text).
    static std::vector<std::pair<int, std::string>> VoiceRecords() {
        std::vector<std::pair<int, std::string>> records;
        for (const auto& event : EventCenter::State().voiceEvents)
            records.emplace_back(static_cast<int>(event.type), event.param);
        return records;
    }

    /// Runs frames, letting the disk driver's thread work between them, until `done` or ten seconds.
    template <class Done>
    static bool FramesUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static std::string Contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    DiskAudio disk;  ///< Made with the fixture, before SDL's sound starts.
};

}  // namespace hbr::test

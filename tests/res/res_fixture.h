#pragma once
// A clean engine with the asset kinds and the resource types registered, an app package of the test's
// own files, and the engine's messages kept for checks.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/core_fixture.h"
#include "../support/temp_folder.h"
#include "kiln/anim/animation.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "res/register_types.h"
#include "services/events/event_center.h"
#include "services/register_types.h"

namespace hbr::test {

class ResTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterAudioTypes();
        kiln::RegisterAssetTypes();
        RegisterServicesTypes();
        RegisterResTypes();
        // Each frame then waits for the loads started before it: a load takes one frame.
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        std::filesystem::create_directories(folder / "assets/resources");
        kiln::io::SetPackage(folder.Path());
        listener = kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType) {
            messages.emplace_back(message);
        });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(listener);
        CoreTest::TearDown();
    }

    /// Writes a file into the package, below assets/.
    void Put(const std::string& path, const std::string& bytes) {
        const auto file = folder.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    /// A template of the resources folder: one object of that name.
    void PutTemplate(const std::string& key, const std::string& name) {
        Put("resources/" + key + ".template", R"({ "name": ")" + name + R"(" })");
    }

    /// How many engine messages contain `text`.
    int Logged(const std::string& text) const {
        int count = 0;
        for (const std::string& message : messages) count += message.find(text) != std::string::npos;
        return count;
    }
    /// The ids of the ABLoaded events queued so far, taken from the queue.
    static std::vector<std::int32_t> TakeAssetEvents() {
        std::vector<std::int32_t> ids;
        for (const EventCenter::ResEvent& event : EventCenter::State().LABEvents) ids.push_back(event.param);
        EventCenter::State().LABEvents.clear();
        return ids;
    }
    /// Runs frames until `done` holds, for at most five seconds (scene files are read on a thread of
    /// their own); whether it held.
    template <class Done>
    bool FramesUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    TempFolder folder;
    std::vector<std::string> messages;
    int listener = 0;
};

}  // namespace hbr::test

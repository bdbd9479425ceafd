// The sample game as the player runs it, but in this process and without drawing: packed from the
// content folder, its server tree served on loopback, the boot's update on a fresh data folder, then
// the game scene with its scripts at a fixed step while the hero walks the four ways and casts. Two
// measurements stand on it: a frame of the game scene, host and scripts together, held to a fixed
// budget; and the memory of a long play with restarts of the game scene, held to its level after the
// first restart.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>
#include <malloc.h>

#include "app/player.h"
#include "harness.h"
#include "host/lua_state.h"
#include "host/stage_mgr.h"
#include "kiln/core/engine.h"
#include "kiln/core/object.h"
#include "kiln/core/time.h"
#include "kiln/input/replay.h"
#include "kiln/io/file_writer.h"
#include "kiln/net/web_request.h"
#include "memory.h"
#include "services/log.h"
#include "tools/pack/packer.h"

namespace hbr::bench {
namespace {

constexpr float frameLength = 1.0f / 30.0f;
/// Frames the game scene runs after it has come up before anything is measured: its loads, its login
/// and its first allocations of every kind are behind it by then.
constexpr int settleFrames = 300;
/// Frames the boot and a restart may take before the play is given up.
constexpr int frameLimit = 3000;

/// The sample packed as the build packs it, for a server of this process that serves its tree.
struct Sample {
    TemporaryFolder folder;
    pack::FileSet tree;
    httplib::Server server;
    std::thread thread;

    Sample() {
        server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = tree.find(request.path.substr(1));
            if (found == tree.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        pack::PackOptions earlier{
            .content = HBR_CONTENT_DIR,
            .extra = {{"fonts/wqy-microhei.ttc", HBR_SAMPLE_FONT},
                      {"resources/guidesc/font/droidsansfallback.ttf", HBR_SAMPLE_FONT}},
            .server = Url(port)};
        pack::PackOptions later = earlier;
        later.plan = "pack-update.json";
        pack::WriteFolder(pack::BuildPackage(earlier), Package(), "assets");
        tree = pack::BuildServerTree(later, earlier);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serverUrl = Url(port);
    }
    ~Sample() {
        server.stop();
        thread.join();
    }
    static std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Package() const { return folder.Path() + "/package"; }

    std::string serverUrl;
};

Sample& TheSample() {
    static Sample sample;
    return sample;
}

/// The hero's walk from `frame` on: a square by the keys, each side a second, and a bolt at its end.
std::string Walk(long long frame) {
    std::string lines;
    for (long long at = frame; at < frame + 40'000; at += 130) {
        const char* sides[] = {"D", "W", "A", "S"};
        for (int side = 0; side < 4; ++side) {
            const long long down = at + side * 30;
            lines += std::to_string(down) + " key down " + sides[side] + "\n";
            lines += std::to_string(down + 29) + " key up " + sides[side] + "\n";
        }
        lines += std::to_string(at + 121) + " key down J\n" + std::to_string(at + 125) + " key up J\n";
    }
    return lines;
}

/// One play of the sample on a fresh data folder: the player set up in this process without a graphics
/// context, at a fixed step, from the boot's update to the game scene.
class Play {
public:
    Play()
        : player(app::Options{.package = TheSample().Package(),
                              .data = data.Path(),
                              .scene = "CheckRes",
                              .fixedStep = true,
                              // The boot's developer server is this one too, so nothing leaves loopback.
                              .settings = {{"developerServer", TheSample().serverUrl}},
                              .noDraw = true}) {
        // The SDK's stand-in notes what the game asks of it in this play's folder.
        setenv("MVSDK_EVENT_FILE", (data.Path() + "/mvsdk_events.txt").c_str(), 1);
        player.Start();
        kiln::Time::SetFixedFrameTime(frameLength);
        WaitForTheGameScene("the boot");
        kiln::InputReplay::Parse(Walk(kiln::Time::frameCount() + 1), "the hero's walk");
    }
    ~Play() {
        if (!ended) player.Finish();
    }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;

    /// One frame, then up to a frame's wait for a request in flight, as the player's fixed step runs;
    /// only the frame is timed.
    void Frame(Stopwatch* watch = nullptr) {
        if (watch) watch->Start();
        kiln::Engine::RunFrame();
        if (watch) watch->Stop();
        kiln::net::WaitForActivity(static_cast<int>(frameLength * 1000));
        if (kiln::Engine::QuitRequested()) throw std::runtime_error("the sample quit");
    }

    /// A restart of the game scene as the game's scripts ask for it: the restart flag set, the preloaded
    /// and long-lived objects cleared, and the host's restart (everything loaded is cleared, the restart
    /// scene comes and the game scene is loaded again, its scripts started afresh). Returns the frames it
    /// took.
    int Restart() {
        framesWaited = 0;
        const long long from = kiln::Time::frameCount();
        LuaState* vm = LuaState::main();
        if (!vm || !vm->doString("hbr.GameStat.RestartFlag = true hbr.res.ResMgr.ClearAll() "
                                 "hbr.res.ResMgr.RestartGame(false)"))
            throw std::runtime_error("the scripts could not ask for a restart");
        while (StageMgr::Inst()) Step("the restart");
        WaitForTheGameScene("the restart");
        return static_cast<int>(kiln::Time::frameCount() - from);
    }

    /// Ends the play; a play whose log holds an error or an exception measured a broken game, and throws.
    void End() {
        ended = true;
        player.Finish();
        const std::string log = kiln::io::ReadFile(data.Path() + "/log.txt");
        for (const char* fault : {"\tError\t", "\tException\t"})
            if (const std::size_t at = log.find(fault); at != std::string::npos)
                throw std::runtime_error("the sample logged: " +
                                         log.substr(at + 1, log.find('\n', at) - at - 1));
    }

private:
    void Step(const char* what) {
        if (++framesWaited > frameLimit)
            throw std::runtime_error(std::string(what) + " did not reach the game scene");
        Frame();
    }
    void WaitForTheGameScene(const char* what) {
        while (!StageMgr::Inst()) Step(what);
        for (int frame = 0; frame < settleFrames; ++frame) Frame();
    }

    TemporaryFolder data;
    app::Player player;
    int framesWaited = 0;
    bool ended = false;
};

constexpr int measuredFrames = 3000;

void GameSceneFrames(Stopwatch& watch) {
    Play play;
    for (int frame = 0; frame < measuredFrames; ++frame) play.Frame(&watch);
    play.End();
}

/// What the memory readings compare, read at the same point of a restart's round.
struct Level {
    double resident = 0;  ///< MB
    double peak = 0;      ///< MB, since the play began
    double heap = 0;      ///< MB
    double objects = 0;
    double script = 0;  ///< kB the script VM holds after a full collection
};

Level ReadLevel() {
    // The log's writer wakes twice a second, and this play runs many frames in that time: the records
    // waiting for it are written first, so that the level does not depend on when it last woke.
    Log::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Level level;
    LuaState* vm = LuaState::main();
    if (!vm) throw std::runtime_error("the game scene has no script VM");
    level.script = static_cast<double>(vm->CollectAll()) / 1024;
    malloc_trim(0);
    level.resident = static_cast<double>(ResidentBytes()) / (1 << 20);
    level.peak = static_cast<double>(PeakResidentBytes()) / (1 << 20);
    level.heap = static_cast<double>(HeapBytes()) / (1 << 20);
    level.objects = static_cast<double>(kiln::ObjectStore::Count());
    return level;
}

constexpr int restarts = 20;
constexpr int playedFrames = 10'000;

std::vector<Reading> MemoryOverRestarts() {
    Play play;
    PeakMeter fromHere;  // the process's high-water mark now counts from the play's start
    Level first, last;
    int frames = 0;
    for (int restart = 1; restart <= restarts; ++restart) {
        frames += play.Restart();
        // The rounds share the frames out evenly; each ends where its level is read.
        for (const int end = playedFrames * restart / restarts; frames < end; ++frames) play.Frame();
        (restart == 1 ? first : last) = ReadLevel();
    }
    play.End();
    const std::string after = "after " + std::to_string(restarts) + " restarts and " +
                              std::to_string(frames) + " frames against after the first restart";
    return {{"memory: resident set " + after, first.resident, last.resident, "MB", 1.05},
            {"memory: peak resident set " + after, first.peak, last.peak, "MB", 1.05},
            {"memory: heap in use " + after, first.heap, last.heap, "MB", 1.05},
            {"memory: live objects " + after, first.objects, last.objects, "objects", 1.01, 0},
            {"memory: script VM after a full collection " + after, first.script, last.script, "kB", 1.05}};
}

}  // namespace

void AddGameBenchmarks(Harness& harness) {
    harness.Add(
        {.name = "game scene: a frame of the sample, host and scripts without drawing against a budget of "
                 "1 ms a frame",
         .limit = 1,
         .subject = GameSceneFrames,
         .rounds = 2,
         .operations = measuredFrames,
         .operation = "a frame",
         .budget = 1e-3});
    harness.Add({.name = "memory: the sample over restarts", .readings = MemoryOverRestarts});
}

}  // namespace hbr::bench

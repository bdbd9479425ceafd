// The running app, its screen, the device, game time and the player preferences: static classes, whose
// members are static properties and functions.

#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/application.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "services/global/hbr_global.h"

namespace hbr::bindings {
namespace {

using kiln::Application;
using kiln::PlayerPrefs;
using kiln::Screen;
using kiln::SystemInfo;
using kiln::Time;

// An omitted code becomes 0, the usual status for success.
void Quit(std::optional<int> exitCode) {
    Application::Quit(exitCode.value_or(0));
}

// Wraps the constant in a getter, the form in which the static properties here are registered. No
// setter goes with it.
int NeverSleep() {
    return Screen::NeverSleep;
}

// The default is filled in before the call, so PlayerPrefs receives one each time: GetInt("level")
// becomes GetInt("level", 0).
int GetInt(std::string_view key, std::optional<int> defaultValue) {
    return PlayerPrefs::GetInt(key, defaultValue.value_or(0));
}
float GetFloat(std::string_view key, std::optional<float> defaultValue) {
    return PlayerPrefs::GetFloat(key, defaultValue.value_or(0));
}
// The result is a string object, so a script gets an empty string rather than nil when neither a
// stored value nor a default exists.
std::string GetString(std::string_view key, std::optional<std::string> defaultValue) {
    return PlayerPrefs::GetString(key, defaultValue.value_or(std::string()));
}

/// The device's own screen size, as it was before the game changed the resolution.
std::tuple<int, int> GetDefaultResolution() {
    // Taken from HbrGlobal and not from Screen, so the pair, width first, can differ from
    // Screen.width and Screen.height.
    return {HbrGlobal::DeviceScreenWidth(), HbrGlobal::DeviceScreenHeight()};
}

/// The wall-clock origin of the eighth time figure: when the time binding was first used.
struct TimeOrigin {
    // The initialiser runs when the object is constructed, so the origin is the moment
    // ProcessState first builds it.
    std::chrono::system_clock::time_point startDate = std::chrono::system_clock::now();
};

/// `GetTimeInfo(t)`: the eight time figures into t[1] to t[8] (see the registration).
int GetTimeInfo(lua_State* L) {
    // The work sits in a lambda so that a BindingError is thrown under Guarded and not straight
    // out of a function that Lua called.
    return Guarded(L, [&] {
        // Checked before any write, because lua_rawseti needs a real table at the index.
        if (lua_type(L, 1) != LUA_TTABLE) throw BindingError("the time figures go into a table at 1");
        // The conversion to a double count of seconds keeps fractions, so 1500 ms gives 1.5. This
        // is the system clock, so a change of the device's time moves the figure, forwards or
        // back.
        const std::chrono::duration<double> sinceStart =
            std::chrono::system_clock::now() - kiln::ProcessState<TimeOrigin>::Get().startDate;
        // The order is the contract with the script: entry i goes to t[i + 1], so time lands in
        // t[1] and the time scale in t[5]. A new entry in between would shift the rest.
        const lua_Number figures[] = {Time::time(), Time::deltaTime(), Time::fixedTime(),
                                      Time::fixedDeltaTime(), Time::timeScale()};
        // The bound has to match the number of entries in figures. Each lua_rawseti pops the value
        // just pushed, so the stack stays level.
        for (int i = 0; i < 5; ++i) {
            lua_pushnumber(L, figures[i]);
            lua_rawseti(L, 1, i + 1);
        }
        // Kept out of the array, which would turn it into a lua_Number: pushed as an integer,
        // frame 120 stays 120 where Lua tells integers from floats, and does not become 120.0.
        lua_pushinteger(L, static_cast<lua_Integer>(Time::frameCount()));
        lua_rawseti(L, 1, 6);
        lua_pushnumber(L, Time::realtimeSinceStartup());
        lua_rawseti(L, 1, 7);
        lua_pushnumber(L, sinceStart.count());
        lua_rawseti(L, 1, 8);
        // Nothing is returned, as the caller reads its own table. A script can pass the same table
        // every frame; the eight slots are overwritten and no new table is made.
        return 0;
    });
}

}  // namespace

// The properties are given getters only, so Quit is the one member here that acts on the app.
void Lua_KilnEngine_Application::reg(lua_State* L) {
    Type<Application>(L, "KilnEngine.Application")
        .Static<&Quit>("Quit")
        .StaticProperty<&Application::persistentDataPath>("persistentDataPath")
        .StaticProperty<&Application::temporaryCachePath>("temporaryCachePath")
        .StaticProperty<&Application::streamingAssetsPath>("streamingAssetsPath")
        .StaticProperty<&Application::platform>("platform")
        .StaticProperty<&Application::isMobilePlatform>("isMobilePlatform")
        .StaticProperty<&Application::isEditor>("isEditor")
        .StaticProperty<&Application::version>("version")
        .StaticProperty<&Application::identifier>("identifier")
        .StaticProperty<&Application::isFocused>("isFocused")
        .StaticProperty<&Application::isPaused>("isPaused")
        .StaticProperty<&Application::internetReachability>("internetReachability")
        .Finish();
}

// Among these properties only sleepTimeout has a setter.
void Lua_KilnEngine_Screen::reg(lua_State* L) {
    Type<Screen>(L, "KilnEngine.Screen")
        .StaticProperty<&Screen::width>("width")
        .StaticProperty<&Screen::height>("height")
        .StaticProperty<&Screen::dpi>("dpi")
        .StaticProperty<&Screen::sleepTimeout, &Screen::SetSleepTimeout>("sleepTimeout")
        .StaticProperty<&NeverSleep>("NeverSleep")
        .Static<&GetDefaultResolution>("GetDefaultResolution")
        .Finish();
}

// The last two getters belong to kiln::Input; a static property can be backed by another class's
// function, and scripts still find them under SystemInfo.
void Lua_KilnEngine_SystemInfo::reg(lua_State* L) {
    Type<SystemInfo>(L, "KilnEngine.SystemInfo")
        .StaticProperty<&SystemInfo::deviceUniqueIdentifier>("deviceUniqueIdentifier")
        .StaticProperty<&SystemInfo::deviceModel>("deviceModel")
        .StaticProperty<&SystemInfo::deviceName>("deviceName")
        .StaticProperty<&SystemInfo::operatingSystem>("operatingSystem")
        .StaticProperty<&SystemInfo::processorCount>("processorCount")
        .StaticProperty<&SystemInfo::systemMemorySize>("systemMemorySize")
        .StaticProperty<&SystemInfo::graphicsDeviceName>("graphicsDeviceName")
        .StaticProperty<&kiln::Input::supportsGyroscope>("supportsGyroscope")
        .StaticProperty<&kiln::Input::supportsAccelerometer>("supportsAccelerometer")
        .Finish();
}

/// GetTimeInfo's figures, in seconds: game time, the last frame's duration, the fixed-step time, the
/// fixed step, the time scale, the frame count (an integer), real time since start-up, and wall-clock
/// time since the time binding was registered (a double, fractions kept).
void Lua_KilnEngine_Time::reg(lua_State* L) {
    // Called for its side effect, the result being dropped: it fixes the origin now. Without it
    // the first GetTimeInfo would create the origin and its eighth figure would start near 0; with
    // it, a first call five seconds after registration gives about 5.
    kiln::ProcessState<TimeOrigin>::Get();
    // GetTimeInfo reads its table at position 1, so scripts call it with a dot, as in
    // Time.GetTimeInfo(t); a colon would put the type table there instead. The time scale can be
    // set by function or by property, and both end in Time::SetTimeScale.
    Type<Time>(L, "KilnEngine.Time")
        .Raw("GetTimeInfo", &GetTimeInfo, false)
        .Static<&Time::SetTimeScale>("SetTimeScale")
        .StaticProperty<&Time::time>("time")
        .StaticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup")
        .StaticProperty<&Time::deltaTime>("deltaTime")
        .StaticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
        .StaticProperty<&Time::smoothDeltaTime>("smoothDeltaTime")
        .StaticProperty<&Time::fixedDeltaTime, &Time::SetFixedDeltaTime>("fixedDeltaTime")
        .StaticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale")
        .StaticProperty<&Time::maximumDeltaTime, &Time::SetMaximumDeltaTime>("maximumDeltaTime")
        .StaticProperty<&Time::frameCount>("frameCount")
        .StaticProperty<&Time::targetFrameRate, &Time::SetTargetFrameRate>("targetFrameRate")
        .StaticProperty<&Time::fixedTime>("fixedTime")
        .StaticProperty<&Time::inFixedTimeStep>("inFixedTimeStep")
        .Finish();
}

// The three typed getters use the wrappers above so that the default may be left out; the setters
// and the rest are bound directly.
void Lua_KilnEngine_PlayerPrefs::reg(lua_State* L) {
    Type<PlayerPrefs>(L, "KilnEngine.PlayerPrefs")
        .Static<&PlayerPrefs::HasKey>("HasKey")
        .Static<&PlayerPrefs::DeleteKey>("DeleteKey")
        .Static<&PlayerPrefs::DeleteAll>("DeleteAll")
        .Static<&GetInt>("GetInt")
        .Static<&GetFloat>("GetFloat")
        .Static<&GetString>("GetString")
        .Static<&PlayerPrefs::SetInt>("SetInt")
        .Static<&PlayerPrefs::SetFloat>("SetFloat")
        .Static<&PlayerPrefs::SetString>("SetString")
        .Static<&PlayerPrefs::Save>("Save")
        .Finish();
}

}  // namespace hbr::bindings

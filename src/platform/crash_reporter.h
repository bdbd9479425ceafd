#pragma once
// Crash reporting. CrashReporter starts the crash-report agent once, with the application id of the
// distribution channel, and turns on the agent's exception capture. MVCrashlytics listens to the
// engine's log stream and records every logged exception, with its parsed stack trace, through the
// Android-side crash bridge "Firebase". Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/log_stream.h"
#include "services/regex.h"

namespace hbr::PlatformUtil {

class CrashReporter {
public:
    /// The application ids, from the build's settings: `AppId_hk` for the channel "hk", `AppId_tw` for
    /// every other.
    static void SetAppIds(std::string AppId_hk, std::string AppId_tw);
    /// Starts the agent; a second call does nothing.
    static void Init();
    static bool Inited();
};

class MVCrashlytics final : public kiln::ScriptComponent {
public:
    using Frame = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view kitName = "Kiln-Crashlytics";
    static constexpr std::string_view StringDelimiters[] = {"\n"};
    static constexpr std::string_view FrameArgsRegex = R"(\s?\(.*\))";
    static constexpr std::string_view FrameRegexWithoutFileInfo =
        R"((?<class>[^\s]+)\.(?<method>[^\s\.]+)\s?\(.*\))";
    static constexpr std::string_view FrameRegexWithFileInfo =
        R"((?<class>[^\s]+)\.(?<method>[^\s\.]+)\s?\(.*\) .*[/|\\](?<file>.+):(?<line>\d+))";
    static constexpr std::string_view FilenameUnknownString = "<filename unknown>";

    ~MVCrashlytics() override;
    void Awake() override;
    void Start() override;

    /// One debug line to the Android system log.
    static void Log(std::string_view tag, std::string_view message);
    /// The log-stream handler: records messages of the type Exception.
    void HandleLog(std::string_view message, std::string_view stackTrace, kiln::LogType type);
    /// (name, reason): the message split at its first ":", or ("Exception", message).
    static std::pair<std::string, std::string> getMessageParts(std::string_view message);
    static std::vector<Frame> ParseStackTraceString(std::string_view stackTrace);
    static std::optional<Frame> ParseFrameString(const Regex& regex, std::string_view line);
    void RecordCustomException(const std::string& name, const std::string& reason,
                               std::string_view stackTrace);

private:
    /// The local references made while building one report, released at its end.
    std::vector<std::shared_ptr<kiln::android::JavaObject>> references;
    int logKey = -1;
};

}  // namespace hbr::PlatformUtil

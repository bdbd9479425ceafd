#include "platform/crash_reporter.h"

#include <nlohmann/json.hpp>

#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "platform/android_classes.h"
#include "services/global/hbr_global.h"
#include "services/log.h"

namespace hbr::PlatformUtil {
namespace {

using kiln::android::AndroidJavaClass;
using kiln::android::JavaObject;

/// The crash-report agent as the desktop has it: its start, its lines and the exceptions it captures
/// go to CrashReportFile("agent.jsonl").
struct CrashAgent {
    std::string appId;
    int logKey = -1;
    ~CrashAgent() {
        if (logKey >= 0) kiln::debug::Unsubscribe(logKey);
    }
    void Write(nlohmann::ordered_json line) {
        line["appId"] = appId;
        Android::AppendCrashReport("agent.jsonl", line.dump());
    }
    void Start(std::string id) {
        appId = std::move(id);
        Write({{"event", "start"}});
    }
    void PrintInfo(std::string_view text) { Write({{"event", "info"}, {"message", text}}); }
    void EnableExceptionHandler() {
        if (logKey >= 0) return;
        logKey = kiln::debug::Subscribe(
            [this](std::string_view message, std::string_view stack, kiln::LogType type) {
                if (type == kiln::LogType::Exception)
                    Write({{"event", "exception"}, {"message", message}, {"stackTrace", stack}});
            });
    }
};

struct CrashState {
    bool inited = false;
    /// The application ids of the channel "hk" and of every other channel, from the build's settings.
    std::string AppId_hk;
    std::string AppId_tw;
    std::optional<CrashAgent> agent;
    MVCrashlytics* instance = nullptr;
};

CrashState& State() {
    return kiln::ProcessState<CrashState>::Get();
}

}  // namespace

void CrashReporter::SetAppIds(std::string AppId_hk, std::string AppId_tw) {
    State().AppId_hk = std::move(AppId_hk);
    State().AppId_tw = std::move(AppId_tw);
}

bool CrashReporter::Inited() {
    return State().inited;
}

void CrashReporter::Init() {
    CrashState& state = State();
    if (state.inited) return;
    state.inited = true;
    const std::string& appId = HbrGlobal::GetChannelType() == "hk" ? state.AppId_hk : state.AppId_tw;
    if (appId.empty()) {
        // A build without an id for its channel sends no crash reports.
        Log::LineError("CrashReporter: no application id for the channel " + HbrGlobal::GetChannelType() +
                       "; crash reports are off");
        return;
    }
    state.agent.emplace().Start(appId);
    state.agent->PrintInfo("CrashReporter init done");
    state.agent->EnableExceptionHandler();
}

MVCrashlytics::~MVCrashlytics() {
    if (logKey >= 0) kiln::debug::Unsubscribe(logKey);
    if (State().instance == this) State().instance = nullptr;
}

void MVCrashlytics::Awake() {
    CrashState& state = State();
    if (state.instance && state.instance != this) {
        kiln::Destroy(&sceno());
        return;
    }
    Log(kitName, "Registering exception handlers");
    logKey = kiln::debug::Subscribe([this](std::string_view message, std::string_view stack,
                                           kiln::LogType type) { HandleLog(message, stack, type); });
    state.instance = this;
    kiln::Scenes::DontDestroyOnLoad(sceno());
}

void MVCrashlytics::Start() {
    Log(kitName, "Initialize Firebase");
}

void MVCrashlytics::Log(std::string_view tag, std::string_view message) {
    AndroidJavaClass("android.util.Log").CallStatic<std::int32_t>("d", tag, message);
}

void MVCrashlytics::HandleLog(std::string_view message, std::string_view stackTrace, kiln::LogType type) {
    if (type != kiln::LogType::Exception) return;
    Log(kitName, "Recording exception: " + std::string(message));
    Log(kitName, "Exception stack trace: " + std::string(stackTrace));
    auto [name, reason] = getMessageParts(message);
    try {
        RecordCustomException(name, reason, stackTrace);
    } catch (const kiln::android::JavaException& error) {
        // Not rethrown into the log stream, which would report it again.
        references.clear();
        Log(kitName, error.what());
    }
}

namespace {
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}
}  // namespace

std::pair<std::string, std::string> MVCrashlytics::getMessageParts(std::string_view message) {
    const auto colon = message.find(':');
    if (colon == std::string_view::npos) return {"Exception", std::string(message)};
    return {std::string(Trim(message.substr(0, colon))), std::string(Trim(message.substr(colon + 1)))};
}

std::vector<MVCrashlytics::Frame> MVCrashlytics::ParseStackTraceString(std::string_view stackTrace) {
    std::vector<std::string_view> lines;
    for (std::size_t from = 0;;) {
        const auto end = stackTrace.find(StringDelimiters[0], from);
        lines.push_back(stackTrace.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos) break;
        from = end + StringDelimiters[0].size();
    }
    const Regex withFile(FrameRegexWithFileInfo);
    const Regex withoutFile(FrameRegexWithoutFileInfo);
    const Regex* chosen = nullptr;
    if (withFile.Count(lines[0], 2) == 1)
        chosen = &withFile;
    else if (withoutFile.Count(lines[0], 2) == 1)
        chosen = &withoutFile;
    std::vector<Frame> frames;
    if (!chosen) return frames;
    for (std::string_view line : lines)
        if (auto frame = ParseFrameString(*chosen, line)) frames.push_back(std::move(*frame));
    return frames;
}

std::optional<MVCrashlytics::Frame> MVCrashlytics::ParseFrameString(const Regex& regex,
                                                                    std::string_view line) {
    if (!regex.Find(line, 0)) return std::nullopt;
    std::optional<std::string> className = regex.Group(line, "class");
    std::optional<std::string> method = regex.Group(line, "method");
    if (!className || !method) return std::nullopt;
    std::string file = regex.Group(line, "file").value_or(*className);
    std::string number = regex.Group(line, "line").value_or("0");
    if (file == FilenameUnknownString) {
        file = *className;
        number = "0";
    }
    return Frame{{"class", *className}, {"method", *method}, {"file", file}, {"line", number}};
}

void MVCrashlytics::RecordCustomException(const std::string& name, const std::string& reason,
                                          std::string_view stackTrace) {
    references.clear();
    auto made = [this](std::shared_ptr<JavaObject> object) {
        if (!object) throw kiln::android::JavaException("java.lang.NullPointerException");
        references.push_back(object);
        return object;
    };
    auto exception = made(AndroidJavaClass("java.lang.Exception")
                              .CallStatic<std::shared_ptr<JavaObject>>("<init>", name + " : " + reason));
    const std::vector<Frame> frames = ParseStackTraceString(stackTrace);
    auto trace =
        made(AndroidJavaClass("java.lang.reflect.Array")
                 .CallStatic<std::shared_ptr<JavaObject>>("newInstance", "java.lang.StackTraceElement",
                                                          static_cast<std::int32_t>(frames.size())));
    const AndroidJavaClass elementClass("java.lang.StackTraceElement");
    for (std::size_t at = 0; at < frames.size(); ++at) {
        const Frame& frame = frames[at];
        std::int32_t line = 0;
        try {
            line = std::stoi(frame.at("line"));
        } catch (const std::exception&) {
            line = 0;  // A line number past the int range.
        }
        auto element = made(elementClass.CallStatic<std::shared_ptr<JavaObject>>(
            "<init>", frame.at("class"), frame.at("method"), frame.at("file"), line));
        kiln::android::AndroidJavaObject(trace).Call("set", static_cast<std::int32_t>(at),
                                                     kiln::android::JavaValue(element));
    }
    kiln::android::AndroidJavaObject(exception).Call("setStackTrace", kiln::android::JavaValue(trace));
    AndroidJavaClass("Firebase").CallStatic("recordException", kiln::android::JavaValue(exception));
    references.clear();
}

}  // namespace hbr::PlatformUtil

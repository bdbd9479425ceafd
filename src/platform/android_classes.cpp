/*
 * Builds desktop objects that answer the Java classes the app calls through the Java bridge. Each
 * register function fills method tables with lambdas and hands them to the bridge under a class
 * name, or as the current activity; RegisterDesktopClasses runs them all. What must outlive a
 * single call sits in shared pointers that the lambdas capture. Wrong arguments are reported as a
 * JavaException with a Java exception's name, while permission and gallery results are posted as
 * messages to an object named earlier through Initialize. Crash reports and saved pictures go to
 * folders under the persistent data path.
 */
#include "platform/android_classes.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "platform/system_browser.h"
#include "platform/voice/desktop_voice.h"
#include "services/log.h"

namespace hbr::Android {
namespace {

using kiln::android::JavaException;
using kiln::android::JavaObject;
using kiln::android::JavaValue;

// RegisterDesktopActivity publishes these two values as class fields and its service compares
// requests with the same constants, so both sides must keep using them.
constexpr const char* kBatteryService = "batterymanager";
constexpr std::int32_t kBatteryCapacity = 4;

// The answer refers into the argument vector, so it is valid only while that vector stays
// unchanged. A missing argument and one of another type throw the same exception.
const std::string& TextArgument(const std::vector<JavaValue>& arguments, std::size_t at, const char* method) {
    if (at < arguments.size())
        if (const auto* text = std::get_if<std::string>(&arguments[at])) return *text;
    throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method + " takes a text");
}

/// `file`'s name in `folder`, with " (n)" before the extension when the name is taken.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::filesystem::path& file) {
    // When "a.png" is taken, "a (1).png" is tried, then "a (2).png", until a name is free.
    std::filesystem::path target = folder / file.filename();
    for (int n = 1; std::filesystem::exists(target); ++n)
        target = folder / (file.stem().string() + " (" + std::to_string(n) + ")" + file.extension().string());
    return target;
}

// Answers false for an empty path, a source that is not a regular file, a folder that cannot be
// made or a copy that fails. The target name comes from FreeName, so saving the same picture twice
// keeps both copies.
bool CopyIntoGallery(const std::string& path) {
    std::error_code error;
    const std::filesystem::path source(path);
    if (path.empty() || !std::filesystem::is_regular_file(source, error)) return false;
    const std::filesystem::path folder = GalleryFolder();
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    return std::filesystem::copy_file(source, FreeName(folder, source), error) && !error;
}

// The argument must hold exactly the type T: the variant is not converted, so a number stored as
// another type throws as a missing one does.
template <class T>
const T& Argument(const std::vector<JavaValue>& arguments, std::size_t at, const char* method) {
    if (at < arguments.size())
        if (const auto* value = std::get_if<T>(&arguments[at])) return *value;
    throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method +
                        " takes another argument");
}

std::shared_ptr<JavaObject> ObjectArgument(const std::vector<JavaValue>& arguments, std::size_t at,
                                           const char* method) {
    auto object = Argument<std::shared_ptr<JavaObject>>(arguments, at, method);
    // An empty object pointer still has the right type and passes Argument, so it needs its own
    // test before a caller uses it.
    if (!object) throw JavaException("java.lang.NullPointerException");
    return object;
}

/// An object array: its element type and slots.
std::shared_ptr<JavaObject> MakeArray(std::int32_t length) {
    // This has to come before the cast to an unsigned size, which would turn -1 into a huge
    // length.
    if (length < 0) throw JavaException("java.lang.NegativeArraySizeException");
    // The slots sit behind a shared pointer because the lambdas for length, get and set each hold
    // their own copy of it and must see the same array.
    auto slots = std::make_shared<std::vector<JavaValue>>(static_cast<std::size_t>(length));
    auto array = std::make_shared<kiln::android::JavaMethodTable>("java.lang.Object[]");
    // Both get and set pass through this check: with length 3, indexes 0 to 2 are taken and -1 or
    // 3 throws. It answers a reference so that set can assign in place.
    auto slot = [slots](const std::vector<JavaValue>& arguments, const char* method) -> JavaValue& {
        const std::int32_t at = Argument<std::int32_t>(arguments, 0, method);
        if (at < 0 || static_cast<std::size_t>(at) >= slots->size())
            throw JavaException("java.lang.ArrayIndexOutOfBoundsException: " + std::to_string(at));
        return (*slots)[static_cast<std::size_t>(at)];
    };
    array->Method("length", [slots](std::vector<JavaValue>&) -> JavaValue {
        return static_cast<std::int32_t>(slots->size());
    });
    array->Method("get",
                  [slot](std::vector<JavaValue>& arguments) -> JavaValue { return slot(arguments, "get"); });
    array->Method("set", [slot](std::vector<JavaValue>& arguments) -> JavaValue {
        // The slot check looks at argument 0 only, so the presence of the value is tested here
        // before it is read.
        if (arguments.size() < 2)
            throw JavaException("java.lang.IllegalArgumentException: set takes a value");
        slot(arguments, "set") = arguments[1];
        return {};
    });
    return array;
}

// Both trace methods share one cell, so what setStackTrace stores is what getStackTrace answers
// next. The cell starts with an empty array rather than a null, which lets ExceptionReport walk it
// even when no trace was set.
std::shared_ptr<JavaObject> MakeException(std::string message) {
    auto trace = std::make_shared<JavaValue>(MakeArray(0));
    auto exception = std::make_shared<kiln::android::JavaMethodTable>("java.lang.Exception");
    exception->Method("getMessage", [message](std::vector<JavaValue>&) -> JavaValue { return message; });
    exception->Method("getStackTrace", [trace](std::vector<JavaValue>&) -> JavaValue { return *trace; });
    exception->Method("setStackTrace", [trace](std::vector<JavaValue>& arguments) -> JavaValue {
        *trace = ObjectArgument(arguments, 0, "setStackTrace");
        return {};
    });
    return exception;
}

// The four values are copied into the lambdas and no method changes them, so an element stays as
// it was made.
std::shared_ptr<JavaObject> MakeStackTraceElement(std::string className, std::string method, std::string file,
                                                  std::int32_t line) {
    auto element = std::make_shared<kiln::android::JavaMethodTable>("java.lang.StackTraceElement");
    element->Method("getClassName", [className](std::vector<JavaValue>&) -> JavaValue { return className; });
    element->Method("getMethodName", [method](std::vector<JavaValue>&) -> JavaValue { return method; });
    element->Method("getFileName", [file](std::vector<JavaValue>&) -> JavaValue { return file; });
    element->Method("getLineNumber", [line](std::vector<JavaValue>&) -> JavaValue { return line; });
    return element;
}

// Reads the exception through bridge calls by method name, so the object need not come from
// MakeException as long as it answers the same methods. The ordered JSON type keeps the keys in
// the order they are set here.
nlohmann::ordered_json ExceptionReport(const std::shared_ptr<JavaObject>& exception) {
    const kiln::android::AndroidJavaObject thrown(exception);
    nlohmann::ordered_json report;
    report["exception"] = thrown.Call<std::string>("getMessage");
    report["stackTrace"] = nlohmann::ordered_json::array();
    const kiln::android::AndroidJavaObject trace(thrown.Call<std::shared_ptr<JavaObject>>("getStackTrace"));
    const std::int32_t length = trace.Call<std::int32_t>("length");
    for (std::int32_t at = 0; at < length; ++at) {
        const kiln::android::AndroidJavaObject element(trace.Call<std::shared_ptr<JavaObject>>("get", at));
        // Null slots are left out of the report: an array of three with one null gives two frames.
        if (element.IsNull()) continue;
        nlohmann::ordered_json frame;
        frame["class"] = element.Call<std::string>("getClassName");
        frame["method"] = element.Call<std::string>("getMethodName");
        frame["file"] = element.Call<std::string>("getFileName");
        frame["line"] = element.Call<std::int32_t>("getLineNumber");
        report["stackTrace"].push_back(std::move(frame));
    }
    return report;
}

}  // namespace

// Only builds the path; AppendCrashReport makes the folder before it writes.
std::filesystem::path CrashReportFile(std::string_view name) {
    return std::filesystem::path(kiln::Application::persistentDataPath()) / "CrashReports" / name;
}

bool AppendCrashReport(std::string_view name, std::string_view line) {
    const std::filesystem::path file = CrashReportFile(name);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
    // Appending keeps the earlier reports, and binary mode keeps the line end a single byte on
    // platforms that would translate it.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << '\n';
    // The flush must come before the stream's state is read: a write error that showed only when
    // the stream is destroyed would be lost. A file that did not open also ends as false here.
    out.flush();
    return static_cast<bool>(out);
}

void RegisterRuntimeClasses() {
    auto exception = std::make_shared<kiln::android::JavaMethodTable>("java.lang.Exception");
    // The registered table plays the part of the class: its constructor answers a fresh object,
    // and the instance methods live on that object, not on this table.
    exception->Method("<init>", [](std::vector<JavaValue>& arguments) -> JavaValue {
        return MakeException(TextArgument(arguments, 0, "Exception"));
    });
    kiln::android::JavaBridge::RegisterClass("java.lang.Exception", std::move(exception));

    auto element = std::make_shared<kiln::android::JavaMethodTable>("java.lang.StackTraceElement");
    element->Method("<init>", [](std::vector<JavaValue>& arguments) -> JavaValue {
        return MakeStackTraceElement(TextArgument(arguments, 0, "StackTraceElement"),
                                     TextArgument(arguments, 1, "StackTraceElement"),
                                     TextArgument(arguments, 2, "StackTraceElement"),
                                     Argument<std::int32_t>(arguments, 3, "StackTraceElement"));
    });
    kiln::android::JavaBridge::RegisterClass("java.lang.StackTraceElement", std::move(element));

    auto array = std::make_shared<kiln::android::JavaMethodTable>("java.lang.reflect.Array");
    array->Method("newInstance", [](std::vector<JavaValue>& arguments) -> JavaValue {
        // The element type must be a text but is not used further, so the array takes values of
        // any type.
        TextArgument(arguments, 0, "newInstance");
        return MakeArray(Argument<std::int32_t>(arguments, 1, "newInstance"));
    });
    kiln::android::JavaBridge::RegisterClass("java.lang.reflect.Array", std::move(array));

    auto log = std::make_shared<kiln::android::JavaMethodTable>("android.util.Log");
    log->Method("d", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string line = TextArgument(arguments, 0, "d") + ": " + TextArgument(arguments, 1, "d");
        Log::Line(line);
        // The count covers tag, separator and message: "ab" and "cde" are logged as "ab: cde" and
        // answer 7.
        return std::int32_t(static_cast<std::int32_t>(line.size()));
    });
    kiln::android::JavaBridge::RegisterClass("android.util.Log", std::move(log));
}

void RegisterCrashBridge() {
    auto firebase = std::make_shared<kiln::android::JavaMethodTable>("Firebase");
    firebase->Method("recordException", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const nlohmann::ordered_json report =
            ExceptionReport(ObjectArgument(arguments, 0, "recordException"));
        // Without an indent, dump writes no line breaks and escapes those inside texts, so each
        // report takes exactly one line of the file.
        if (!AppendCrashReport("crashlytics.jsonl", report.dump()))
            throw JavaException("java.io.IOException: the crash report cannot be written");
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("Firebase", std::move(firebase));
}

// GetPermissionState and CheckPermission must agree on the key, so both build it here; "CAMERA"
// gives "GrantPlugin.CAMERA".
std::string PermissionKey(std::string_view permissionId) {
    return "GrantPlugin." + std::string(permissionId);
}

// The permission states live in the player preferences, so they are shared with anything else that
// reads those keys. Initialize has to come before CheckPermission, which posts its answer to the
// object named there.
void RegisterGrantPlugin() {
    // The object that receives the answers; the bridge keeps the class, and the class keeps this.
    auto target = std::make_shared<std::string>();
    auto plugin = std::make_shared<kiln::android::JavaMethodTable>("GrantPlugin");
    plugin->Method("Initialize", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        *target = TextArgument(arguments, 0, "Initialize");
        return {};
    });
    plugin->Method("GetPermissionState", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string& id = TextArgument(arguments, 0, "GetPermissionState");
        // An id with nothing stored answers -1, the same as a stored -1. Asking does not write
        // anything, unlike CheckPermission.
        return std::int32_t(kiln::PlayerPrefs::GetInt(PermissionKey(id), -1));
    });
    plugin->Method("CheckPermission", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string& json = TextArgument(arguments, 0, "CheckPermission");
        std::int32_t id = 0;
        std::string permission;
        // Broken JSON, a missing key and a value of the wrong type all become one JSONException.
        // Only the first permission of the list is used, and an empty list fails at that access.
        try {
            const nlohmann::json request = nlohmann::json::parse(json);
            id = request.at("callbackid").get<std::int32_t>();
            permission = request.at("permissions").at(0).get<std::string>();
        } catch (const std::exception& error) {
            throw JavaException(std::string("org.json.JSONException: ") + error.what());
        }
        const std::string key = PermissionKey(permission);
        std::int32_t state = kiln::PlayerPrefs::GetInt(key, 0);
        // Only a stored -1 or -2 survives. A missing key or another number becomes 0 and is
        // written back, so the first check of a new permission stores 0 and answers "0", and
        // GetPermissionState then answers 0 too.
        if (!kiln::PlayerPrefs::HasKey(key) || (state != -1 && state != -2)) {
            state = 0;
            kiln::PlayerPrefs::SetInt(key, state);
        }
        // After the step above only three states are left: 0 gives "0", -2 gives "2" and -1 gives
        // "1". The result travels as text, while the callback id stays a number.
        const char* ret = state == 0 ? "0" : state == -2 ? "2" : "1";
        nlohmann::ordered_json answer;
        answer["callbackid"] = id;
        answer["ret"] = ret;
        // The result goes out as a message instead of a return value; the id from the request is
        // sent along so that the receiver can match the two.
        kiln::Sceno::PostMessage(*target, "onCheckPermissionResult", answer.dump());
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("GrantPlugin", std::move(plugin));
}

std::filesystem::path GalleryFolder() {
    return std::filesystem::path(kiln::Application::persistentDataPath()) / "Gallery";
}

// The activity class has no Initialize of its own, so Save2GalleryUtil must be initialised before
// either class posts its answer.
void RegisterGalleryClasses() {
    // Both classes answer the gallery component, whose name the gallery class is given.
    auto target = std::make_shared<std::string>();
    auto gallery = std::make_shared<kiln::android::JavaMethodTable>("Save2GalleryUtil");
    gallery->Method("Initialize", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        *target = TextArgument(arguments, 0, "Initialize");
        return {};
    });
    gallery->Method("doSaveImage2Gallery", [target](std::vector<JavaValue>& arguments) -> JavaValue {
        // A copy that answers false is told to the target as "false"; only a missing or non-text
        // path throws to the caller.
        const bool saved = CopyIntoGallery(TextArgument(arguments, 0, "doSaveImage2Gallery"));
        kiln::Sceno::PostMessage(*target, "onSaveResult", saved ? "true" : "false");
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("Save2GalleryUtil", std::move(gallery));

    auto activity = std::make_shared<kiln::android::JavaMethodTable>("saveActivity");
    activity->Method("getImagePath", [target](std::vector<JavaValue>&) -> JavaValue {
        kiln::Sceno::PostMessage(*target, "onGetImagePath", std::string());
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("saveActivity", std::move(activity));
}

// Answers a percentage from 0 to 100, or -1 when SDL cannot start, the state is unknown, there is
// no battery or the charge cannot be told.
std::int32_t DesktopBatteryLevel() {
    // The power information needs no SDL subsystem, only SDL itself.
    if (SDL_InitSubSystem(0) != 0) return -1;
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY) return -1;
    // SDL can report a battery without knowing its charge and then gives -1, so the number is
    // checked even after the state has passed.
    return percent >= 0 && percent <= 100 ? percent : -1;
}

void RegisterBatteryUtil() {
    auto battery = std::make_shared<kiln::android::JavaMethodTable>("getBatteryUtil");
    battery->Method("Initialize", [](std::vector<JavaValue>&) -> JavaValue { return {}; });
    // An unknown level reaches the caller as -1 here, whereas the battery service of the activity
    // answers the smallest int.
    battery->Method("getBattery", [](std::vector<JavaValue>&) -> JavaValue { return DesktopBatteryLevel(); });
    kiln::android::JavaBridge::RegisterClass("getBatteryUtil", std::move(battery));
}

void RegisterWebViewMgr() {
    auto webView = std::make_shared<kiln::android::JavaMethodTable>("HbrWebViewMgr");
    webView->Method("Initialize", [](std::vector<JavaValue>& arguments) -> JavaValue {
        // The call only checks that a text was given. Nothing is posted back by this class, so the
        // name is not kept.
        TextArgument(arguments, 0, "Initialize");
        return {};
    });
    webView->Method("openWebView", [](std::vector<JavaValue>& arguments) -> JavaValue {
        OpenInSystemBrowser(TextArgument(arguments, 0, "openWebView"));
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("HbrWebViewMgr", std::move(webView));
}

void RegisterDesktopActivity() {
    // The runtime's constants that the battery service is asked by. The desktop's service stands for
    // the one that API level 21 brought.
    auto version = std::make_shared<kiln::android::JavaMethodTable>("android.os.Build$VERSION");
    version->Field("SDK_INT", [] { return JavaValue(std::int32_t(21)); });
    kiln::android::JavaBridge::RegisterClass("android.os.Build$VERSION", std::move(version));
    auto context = std::make_shared<kiln::android::JavaMethodTable>("android.content.Context");
    context->Field("BATTERY_SERVICE", [] { return JavaValue(std::string(kBatteryService)); });
    kiln::android::JavaBridge::RegisterClass("android.content.Context", std::move(context));
    auto manager = std::make_shared<kiln::android::JavaMethodTable>("android.os.BatteryManager");
    manager->Field("BATTERY_PROPERTY_CAPACITY", [] { return JavaValue(kBatteryCapacity); });
    kiln::android::JavaBridge::RegisterClass("android.os.BatteryManager", std::move(manager));

    // This second table of the same name is the service object: the registered one carries the
    // constant, while this one is never registered and is reached only through getSystemService.
    auto battery = std::make_shared<kiln::android::JavaMethodTable>("android.os.BatteryManager");
    battery->Method("getIntProperty", [](std::vector<JavaValue>& arguments) -> JavaValue {
        // As the system's service does, a property it cannot tell is the smallest int.
        if (Argument<std::int32_t>(arguments, 0, "getIntProperty") != kBatteryCapacity)
            return std::numeric_limits<std::int32_t>::min();
        const std::int32_t level = DesktopBatteryLevel();
        // A level of 0 is a real reading and passes; only the -1 of DesktopBatteryLevel is
        // replaced.
        return level >= 0 ? level : std::numeric_limits<std::int32_t>::min();
    });
    auto activity = std::make_shared<kiln::android::JavaMethodTable>("activity");
    activity->Method("getSystemService", [battery](std::vector<JavaValue>& arguments) -> JavaValue {
        if (TextArgument(arguments, 0, "getSystemService") == kBatteryService) return battery;
        // A service other than the battery's gives an empty value rather than an exception.
        return {};
    });
    // The native file library and the boot read the app package through the asset manager, whose streams
    // hand out a packaged file whole.
    auto assets = std::make_shared<kiln::android::JavaMethodTable>("android.content.res.AssetManager");
    assets->Method("open", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string& name = TextArgument(arguments, 0, "open");
        std::optional<std::string> bytes = kiln::io::CurrentPackage().Read(name);
        if (!bytes) throw JavaException("java.io.FileNotFoundException: " + name);
        // The stream's methods share this text, so the bytes live as long as the stream and each
        // open has its own.
        auto content = std::make_shared<std::string>(std::move(*bytes));
        auto stream = std::make_shared<kiln::android::JavaMethodTable>("java.io.InputStream");
        stream->Method("available", [content](std::vector<JavaValue>&) -> JavaValue {
            return static_cast<std::int32_t>(content->size());
        });
        stream->Method("readNBytes", [content](std::vector<JavaValue>& arguments) -> JavaValue {
            // A negative count becomes 0 before the cast to an unsigned size. No position is kept,
            // so each call starts at the first byte: of 10 bytes, a count of 4 gives the first 4,
            // 25 gives all 10 and -1 gives none.
            const auto count =
                static_cast<std::size_t>(std::max(Argument<std::int32_t>(arguments, 0, "readNBytes"), 0));
            return std::vector<std::uint8_t>(content->begin(),
                                             content->begin() + std::min(count, content->size()));
        });
        stream->Method("close", [](std::vector<JavaValue>&) -> JavaValue { return {}; });
        return stream;
    });
    activity->Method("getAssets", [assets](std::vector<JavaValue>&) -> JavaValue { return assets; });
    // The voice methods must be added before the next line moves the table to the bridge, which
    // leaves this pointer empty.
    AddActivityVoiceMethods(*activity);
    kiln::android::JavaBridge::SetCurrentActivity(std::move(activity));
}

void RegisterDesktopClasses() {
    RegisterDesktopActivity();
    RegisterVoiceClass();
    RegisterGrantPlugin();
    RegisterGalleryClasses();
    RegisterBatteryUtil();
    RegisterWebViewMgr();
    RegisterRuntimeClasses();
    RegisterCrashBridge();
}

}  // namespace hbr::Android

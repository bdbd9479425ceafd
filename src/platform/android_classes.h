#pragma once
// The maker's Android-side helper classes as the desktop build has them, registered into the engine's
// bridge under their class names. They keep the calls and answers of the real classes; what Android
// would ask the user or the system, the desktop takes from its own sources.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hbr::Android {

/// "GrantPlugin": runtime permissions. The answer to a permission is kept in the preferences under
/// PermissionKey(id) as the permission state (0 granted, -1 denied, -2 denied for good); a permission
/// with no answer kept reads as denied, and a request for it is granted (a desktop process needs no
/// runtime permission) and kept. A kept refusal is answered again without asking.
void RegisterGrantPlugin();
/// The preference that keeps the answer for an Android permission id.
std::string PermissionKey(std::string_view permissionId);

/// "Save2GalleryUtil" and "saveActivity": the gallery is the folder GalleryFolder(). A saved picture
/// is copied there under its own file name (a number added when that name is taken) and answered with
/// onSaveResult "true", or "false" when it could not be copied. The desktop has no image picker: an
/// image pick is answered with an empty path, as when the player picks nothing.
void RegisterGalleryClasses();
/// The gallery folder: "Gallery" in the persistent data folder.
std::filesystem::path GalleryFolder();

/// "getBatteryUtil": the battery's charge in percent, or -1 when there is no battery or it is not known.
void RegisterBatteryUtil();
/// The battery's charge in percent from the system's power information, or -1 when it is not known.
std::int32_t DesktopBatteryLevel();

/// "HbrWebViewMgr": opens the address in the system's browser (OpenInSystemBrowser). The browser
/// reports no questionnaire back.
void RegisterWebViewMgr();

/// The Android runtime's classes that a crash report is built of: "java.lang.Exception" and
/// "java.lang.StackTraceElement" (static "<init>" makes one, as their constructors do) and
/// "java.lang.reflect.Array" (newInstance, set, get, length), and the system log "android.util.Log"
/// (d writes the tagged line to the log file).
void RegisterRuntimeClasses();
/// "Firebase": recordException appends the exception, its message and stack trace as one JSON line
/// to CrashReportFile("crashlytics.jsonl").
void RegisterCrashBridge();
/// A crash report file: in "CrashReports" in the persistent data folder.
std::filesystem::path CrashReportFile(std::string_view name);
/// Appends one line to a crash report file; false when it cannot be written.
bool AppendCrashReport(std::string_view name, std::string_view line);

/// The app's current activity, with the voice methods of AddActivityVoiceMethods and the battery
/// service ("batterymanager": getIntProperty of the capacity gives DesktopBatteryLevel, or the smallest
/// int when it is not known), and the runtime's constants that it is asked by.
void RegisterDesktopActivity();

/// Registers every class above, QNVoice (RegisterVoiceClass) and the activity.
void RegisterDesktopClasses();

}  // namespace hbr::Android

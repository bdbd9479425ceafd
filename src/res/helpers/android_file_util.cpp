/*
 * Opens, copies and closes files through the native library, recording each opened handle in a
 * process-wide set. OpenFile adds to that set, CloseFile removes from it, and Destroy closes
 * whatever is left.
 */
#include "res/helpers/android_file_util.h"

#include "kiln/android/java_bridge.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"

namespace hbr::res::AndroidFileUtil {
namespace {

struct State {
    std::set<FileHandle> opened;
};

std::set<FileHandle>& Opened() {
    return kiln::ProcessState<State>::Get().opened;
}

}  // namespace

const std::set<FileHandle>& OpenedFiles() {
    return Opened();
}

bool Init() {
    std::shared_ptr<kiln::android::JavaObject> activity = kiln::android::JavaBridge::CurrentActivity();
    if (!activity) return false;
    std::shared_ptr<kiln::android::JavaObject> assets;
    try {
        assets = kiln::android::AndroidJavaObject(activity).Call<std::shared_ptr<kiln::android::JavaObject>>(
            "getAssets");
    } catch (const kiln::android::JavaException& error) {
        kiln::debug::Error(std::string("AndroidFileUtil.Init: ") + error.what());
        return false;
    }
    return android_utils::init_file_utils(assets);
}

FileHandle OpenFile(std::string_view path, FileOpMode md) {
    FileHandle handle{std::string(path), 0, md};
    handle.file = md == FileOpMode::Write ? android_utils::open_write_file(path)
                                          : android_utils::open_file(path, md == FileOpMode::RandomRead);
    // A handle whose file is 0 is recorded too, and stays in the set until CloseFile gets it.
    Opened().insert(handle);
    return handle;
}

// The mode picks the matching close function, and the erase compares path, file and mode, so pass
// the handle just as OpenFile returned it.
void CloseFile(const FileHandle& f) {
    if (f.mode == FileOpMode::Write)
        android_utils::close_write_file(f.file);
    else
        android_utils::close_file(f.file);
    Opened().erase(f);
}

bool CopyFileOneStep(const FileHandle& src, const FileHandle& tar) {
    return android_utils::copy_file_one_step(src.file, tar.file);
}

void BeginCopy() {
    android_utils::begin_copy_file();
}

void EndCopy() {
    android_utils::end_copy_file();
}

void Destroy() {
    // CloseFile erases from the live set, which would invalidate the loop's iterator, so the loop
    // walks a copy.
    const std::set<FileHandle> open = Opened();
    for (const FileHandle& handle : open) CloseFile(handle);
}

}  // namespace hbr::res::AndroidFileUtil

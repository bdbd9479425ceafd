#pragma once
// AndroidFileUtil: the bridge to the native library "android_utils" for files inside the app package.
// Init readies the library over the running activity's asset manager (the boot calls it); the other
// operations read, write and copy files step by step and keep the handles they open until closed.
// Main thread.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "native/android_utils/android_utils.h"

namespace hbr::res::AndroidFileUtil {

enum class FileOpMode : std::int32_t { Read = 0, RandomRead = 1, Write = 2 };

/// An open file: its path, the library's handle (0 when it could not be opened) and its mode.
struct FileHandle {
    std::string fileName;
    android_utils::FileHandle file = 0;
    FileOpMode mode = FileOpMode::Read;

    friend auto operator<=>(const FileHandle&, const FileHandle&) = default;  // NOLINT(modernize-use-nullptr)
};

/// The handles opened and not yet closed.
const std::set<FileHandle>& OpenedFiles();

/// Hands the current activity's asset manager to the library; whether the library is ready. False when
/// there is no activity or it gives no asset manager.
bool Init();
/// Write opens a file of the disk for writing; the other modes a file of the package for reading.
FileHandle OpenFile(std::string_view path, FileOpMode md);
void CloseFile(const FileHandle& f);
/// Copies the next piece of src to tar; true while more remains.
bool CopyFileOneStep(const FileHandle& src, const FileHandle& tar);
void BeginCopy();
void EndCopy();
/// Closes every open handle.
void Destroy();

}  // namespace hbr::res::AndroidFileUtil

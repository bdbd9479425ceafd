#pragma once
// The desktop stand-in for the native library "android_utils": files inside the app package, read and
// copied out step by step. On a phone the library reads through the activity's asset manager; here the
// manager stands for the app package that kiln::io serves, so any manager object will do once a
// package is set.
//
// Handles are small positive numbers, 0 for none. Paths inside the package are relative to its assets/
// folder ("bundles/font.j"); paths written to are files of the disk. Safe from one thread at a time.

#include <cstdint>
#include <memory>
#include <string_view>

namespace kiln::android {
class JavaObject;
}

namespace android_utils {

using FileHandle = std::int64_t;

/// Readies the library over the activity's asset manager; whether it is ready (false without a
/// manager or without an app package).
bool init_file_utils(const std::shared_ptr<kiln::android::JavaObject>& assetManager);

/// Opens a file of the package for reading: whole at once, or with `randomAccess`, read where asked.
/// 0 when the library is not ready or there is no such file.
FileHandle open_file(std::string_view path, bool randomAccess);
void close_file(FileHandle file);

/// Opens a file of the disk for writing; it appears under its name, whole, when it is closed. 0 when it
/// cannot be made.
FileHandle open_write_file(std::string_view path);
void close_write_file(FileHandle file);

/// A copy session: one buffer shared by the steps between these two calls.
void begin_copy_file();
void end_copy_file();
/// Copies the next piece (at most 1 MiB) of `input` to `output`; true while more remains to copy,
/// false once the input is exhausted or either handle is unusable.
bool copy_file_one_step(FileHandle input, FileHandle output);

/// Handles open now, for leak checks.
int open_handle_count();

}  // namespace android_utils

#pragma once
// A disk that fails once: runs code in a child process whose main thread sees its Nth file operation
// below a folder fail with EIO, as a full or dying disk would fail it. The child is traced by this
// process (Linux on x86-64), which makes the failing call return the error without running it.
//
// A file operation is a call that changes what lies below the folder: creating or truncating open,
// write, truncate, sync, rename, unlink, mkdir and rmdir. Only the child's main thread is traced; the
// threads it starts run untraced.

#include <functional>
#include <string>

namespace hbr::test {

struct FailingDiskRun {
    int exitCode = -1;    ///< What `after` returned; 128 + the signal for a child that died of one.
    int operations = 0;   ///< The file operations that `traced` made, up to and with the failed one.
    bool failed = false;  ///< Whether operation `n` came and was failed.
};

/// Forks; the child runs `before`, then `traced` with its `n`th file operation below `root` failing (none
/// when `n` is 0), then `after`, whose result is its exit status. Only the child writes; the caller's
/// process image stays as it was.
FailingDiskRun RunOnFailingDisk(const std::string& root, int n, const std::function<void()>& before,
                                const std::function<void()>& traced, const std::function<int()>& after);

/// Whether this machine lets a process trace its children.
bool FailingDiskAvailable();

}  // namespace hbr::test

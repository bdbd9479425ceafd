/*
 * Forks a child and steps it with ptrace from one system call to the next, so that a chosen file
 * operation can be made to fail. At each call's entry the registers tell whether it changes
 * something below the root; the nth such call is replaced by an invalid one, and at its exit the
 * result becomes EIO. SIGSTOP marks the start of the traced stretch and SIGUSR1 its end, after
 * which the child runs on untraced and its exit status is collected. Other platforms get stubs
 * that report the feature as unavailable.
 */
#include "failing_disk.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__linux__) && defined(__x86_64__)
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#define HBR_FAILING_DISK 1
#endif

namespace hbr::test {

#ifdef HBR_FAILING_DISK
namespace {

/// A text of the child's memory, up to its terminating zero.
std::string ReadText(pid_t child, unsigned long long address) {
    std::string text;
    char chunk[256];
    // Reads at most 16 pieces of 256 bytes, 4096 in all. A path of 300 characters takes two: the
    // first has no zero, the second starts at address + 256 and ends at its index 44.
    for (int pieces = 0; pieces < 16; ++pieces) {
        iovec local{chunk, sizeof chunk};
        iovec remote{reinterpret_cast<void*>(address + text.size()), sizeof chunk};
        const ssize_t got = process_vm_readv(child, &local, 1, &remote, 1, 0);
        if (got <= 0) break;
        const std::string_view piece(chunk, static_cast<std::size_t>(got));
        const std::size_t end = piece.find('\0');
        // Without a zero, end is npos and substr takes the whole piece.
        text.append(piece.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    return text;
}

/// The path an open descriptor of the child names.
std::string DescriptorPath(pid_t child, unsigned long long descriptor) {
    const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(descriptor);
    char path[4096];
    const ssize_t length = readlink(link.c_str(), path, sizeof path);
    // readlink writes no terminating zero, so the length bounds the text. A failure gives an empty
    // path, which never counts as below the root.
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

/// Whether the call that the child is entering changes something below `root`.
bool ChangesBelow(pid_t child, const user_regs_struct& regs, const std::string& root) {
    // Compares text only, so the root must be spelled as the child spells its paths, without a
    // trailing slash. For root "/tmp/a", "/tmp/a/x" matches, while "/tmp/ab" and "/tmp/a" itself
    // do not.
    const auto below = [&root](const std::string& path) {
        return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
               path[root.size()] == '/';
    };
    const auto text = [child](unsigned long long address) { return ReadText(child, address); };
    // At entry the call number is in orig_rax, as rax already holds a provisional result.
    // Arguments follow in rdi, rsi, rdx and r10, so the *at forms have their path one register
    // later, after the directory descriptor.
    switch (regs.orig_rax) {
        // An open counts only if it may write, create or truncate; a plain read passes uncounted.
        case SYS_open: return (regs.rsi & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) && below(text(regs.rdi));
        case SYS_openat: return (regs.rdx & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) && below(text(regs.rsi));
        case SYS_creat:
        case SYS_mkdir:
        case SYS_rmdir:
        case SYS_unlink:
        case SYS_truncate: return below(text(regs.rdi));
        case SYS_mkdirat:
        case SYS_unlinkat: return below(text(regs.rsi));
        case SYS_rename: return below(text(regs.rdi)) || below(text(regs.rsi));
        case SYS_renameat:
        case SYS_renameat2: return below(text(regs.rsi)) || below(text(regs.r10));
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_ftruncate:
        case SYS_fsync:
        case SYS_fdatasync: return below(DescriptorPath(child, regs.rdi));
        case SYS_syncfs: {
            const std::string folder = DescriptorPath(child, regs.rdi);
            // Here the root itself counts too, since a sync through the folder's own descriptor
            // covers what lies below it.
            return folder == root || below(folder);
        }
        default: return false;
    }
}

}  // namespace

// Tries a trace on a throwaway child. Without WUNTRACED, waitpid reports a stop only for a traced
// child, so a stopped status proves that tracing took hold; the detach then drops the SIGSTOP and
// the child must exit with 0.
bool FailingDiskAvailable() {
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    if (child < 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    const bool traced = WIFSTOPPED(status);
    if (traced) ptrace(PTRACE_DETACH, child, nullptr, nullptr);
    waitpid(child, &status, 0);
    return traced && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FailingDiskRun RunOnFailingDisk(const std::string& root, int n, const std::function<void()>& before,
                                const std::function<void()>& traced, const std::function<int()>& after) {
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and its own flush would print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Runs before tracing begins, so its file operations are neither counted nor failed.
        before();
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        traced();
        // Tells the tracer that the traced part is over.
        raise(SIGUSR1);
        const int code = after();
        std::fflush(nullptr);
        // Skips the exit handlers and static destructors inherited from the parent, which is why
        // the flush above is explicit.
        _exit(code);
    }

    FailingDiskRun run;
    int status = 0;
    waitpid(child, &status, 0);
    // The child ended inside before and never reached its stop. Death by signal 11, for example,
    // gives 128 + 11 = 139.
    if (!WIFSTOPPED(status)) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }
    // TRACESYSGOOD sets bit 0x80 in the signal of system call stops, which tells them from a real
    // SIGTRAP; EXITKILL ends the child if this process dies.
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;  ///< Syscall stops alternate: entry, then exit.
    bool failing = false;  ///< The call now stopped at is the one that fails.
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        signal = 0;
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        const int stop = WSTOPSIG(status);
        if (stop == SIGUSR1) {
            // The traced part is over: the rest runs at full speed.
            ptrace(PTRACE_DETACH, child, nullptr, 0);
            break;
        }
        // An ordinary signal is passed on with the next resume and leaves entering alone, since it
        // is not half of a call's entry and exit pair.
        if (stop != (SIGTRAP | 0x80)) {
            signal = stop;
            continue;
        }
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, child, nullptr, &regs);
        if (entering) {
            // The order of the tests matters: operations grows only for a matching call and stops
            // growing once one has failed. With n = 3, two matching calls pass and the third
            // fails; with n = 0 the count never equals n, so all are counted and none fails.
            if (!run.failed && ChangesBelow(child, regs, root) && ++run.operations == n) {
                // Skipped: the kernel runs no call of this number.
                regs.orig_rax = static_cast<unsigned long long>(-1);
                ptrace(PTRACE_SETREGS, child, nullptr, &regs);
                failing = true;
            }
        } else if (failing) {
            // The kernel returns errors as negative numbers in rax; the C library turns this into
            // -1 with errno set to EIO.
            regs.rax = static_cast<unsigned long long>(-EIO);
            ptrace(PTRACE_SETREGS, child, nullptr, &regs);
            failing = false;
            run.failed = true;
        }
        entering = !entering;
    }
    // After the detach, status still describes the SIGUSR1 stop, so the child's end is awaited
    // here; a child that ended in the loop has already been reaped.
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

#else

bool FailingDiskAvailable() {
    return false;
}

FailingDiskRun RunOnFailingDisk(const std::string&, int, const std::function<void()>&,
                                const std::function<void()>&, const std::function<int()>&) {
    // Runs none of the callbacks; the default result has exitCode -1 and no operations.
    return {};
}

#endif

}  // namespace hbr::test

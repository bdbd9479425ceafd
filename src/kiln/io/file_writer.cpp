/*
 * Writes files so that a reader sees either the old content or the complete new content, and reads
 * whole files back. Bytes go to a temporary file beside the target, are synced, and take the
 * target's name by a rename at commit. The descriptor doubles as the state: it is set while
 * writing is allowed and -1 once a commit has begun to close it.
 */
#include "kiln/io/file_writer.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiln::io {

FileWriter::FileWriter(std::filesystem::path target) : target(std::move(target)) {
    std::string name = this->target.string() + ".XXXXXX";
    // mkstemp replaces the six X's in place, so `name` holds the real path afterwards.
    descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        temporary.clear();
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a file beside " + this->target.string());
    }
    temporary = name;
    // mkstemp makes the file private to its owner; game files are ordinary ones.
    fchmod(descriptor, 0644);
}

// A commit that failed leaves `committed` false, so the temporary file is removed here in that
// case too.
FileWriter::~FileWriter() {
    if (descriptor >= 0) close(descriptor);
    if (!committed && !temporary.empty()) unlink(temporary.c_str());
}

void FileWriter::Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + target.string());
}

void FileWriter::Write(std::string_view bytes) {
    if (descriptor < 0) throw std::logic_error("write after commit: " + target.string());
    while (!bytes.empty()) {
        ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write");
        }
        // write may take fewer bytes than it was given; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void FileWriter::Commit() {
    if (descriptor < 0) throw std::logic_error("commit twice: " + target.string());
    if (fsync(descriptor) != 0) Fail("cannot sync");
    int closing = descriptor;
    // Cleared before close, so that a failing close is not followed by a second one in the
    // destructor.
    descriptor = -1;
    if (close(closing) != 0) Fail("cannot close");
    if (rename(temporary.c_str(), target.c_str()) != 0) Fail("cannot rename into");
    committed = true;
    // The rename itself is on disk only once the folder is.
    std::filesystem::path folder = target.parent_path();
    // A bare file name has an empty parent path, which open would not accept.
    if (folder.empty()) folder = ".";
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    FileWriter writer(target);
    writer.Write(bytes);
    writer.Commit();
}

std::string ReadFile(const std::filesystem::path& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    std::string bytes;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            int error = errno;
            close(descriptor);
            throw std::system_error(error, std::generic_category(), "cannot read " + path.string());
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(descriptor);
    return bytes;
}

}  // namespace kiln::io

#pragma once
// Files that outlive the run are written under a temporary name in the target's folder, synced and
// then renamed over the target, so a crash or a full disk leaves either the old file or the new one.

#include <filesystem>
#include <string>
#include <string_view>

namespace kiln::io {

class FileWriter {
public:
    /// Creates a temporary file beside `target` (whose folder must exist). Throws std::system_error
    /// naming the file.
    explicit FileWriter(std::filesystem::path target);
    /// Removes the temporary file unless Commit has succeeded.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    /// Appends bytes. Throws std::system_error naming the file.
    void Write(std::string_view bytes);
    /// Syncs the data, renames it over the target and syncs the folder. Throws std::system_error; after
    /// a failure the target is unchanged.
    void Commit();

    const std::filesystem::path& Target() const { return target; }

private:
    [[noreturn]] void Fail(const char* what);

    std::filesystem::path target;
    std::filesystem::path temporary;
    int descriptor = -1;
    bool committed = false;
};

/// Writes `bytes` to `target` through a FileWriter.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

/// The whole file at `path`; throws std::system_error naming the file when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace kiln::io

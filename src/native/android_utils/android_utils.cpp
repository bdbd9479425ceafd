#include "native/android_utils/android_utils.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kiln/core/process_state.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"

namespace android_utils {
namespace {

constexpr std::size_t kStep = 1 << 20;

/// A file of the package being read: streamed from a folder package, held whole from a zip (whose
/// entries are inflated in one go).
struct ReadFile {
    std::ifstream stream;
    std::string bytes;
    std::size_t position = 0;
    bool whole = false;

    /// Up to `size` bytes into `into`; how many were read.
    std::size_t Read(char* into, std::size_t size) {
        if (whole) {
            const std::size_t piece = std::min(size, bytes.size() - position);
            std::copy_n(bytes.data() + position, piece, into);
            position += piece;
            return piece;
        }
        stream.read(into, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(stream.gcount());
    }
    bool AtEnd() {
        return whole ? position >= bytes.size() : stream.peek() == std::ifstream::traits_type::eof();
    }
};

struct State {
    bool ready = false;
    FileHandle next = 1;
    std::map<FileHandle, ReadFile> reading;
    std::map<FileHandle, std::unique_ptr<kiln::io::FileWriter>> writing;
    std::vector<char> copyBuffer;  ///< Kept between begin_copy_file and end_copy_file.
};

State& Get() {
    return kiln::ProcessState<State>::Get();
}

}  // namespace

bool init_file_utils(const std::shared_ptr<kiln::android::JavaObject>& assetManager) {
    State& state = Get();
    state.ready = false;
    if (!assetManager) return false;
    try {
        kiln::io::CurrentPackage();
    } catch (const std::logic_error&) {
        return false;
    }
    state.ready = true;
    return true;
}

FileHandle open_file(std::string_view path, bool) {
    // Both modes read where asked; random access needs nothing more of a stream.
    State& state = Get();
    if (!state.ready) return 0;
    ReadFile file;
    try {
        const kiln::io::Package& package = kiln::io::CurrentPackage();
        const std::string inside = kiln::io::NormalPackagePath(path);
        if (!package.Exists(inside)) return 0;
        if (package.IsZip()) {
            std::optional<std::string> bytes = package.Read(inside);
            if (!bytes) return 0;
            file.bytes = std::move(*bytes);
            file.whole = true;
        } else {
            file.stream.open(package.Path() / "assets" / inside, std::ios::binary);
            if (!file.stream) return 0;
        }
    } catch (const std::exception&) {
        return 0;  // A climbing path or a damaged package: no file.
    }
    const FileHandle handle = state.next++;
    state.reading.emplace(handle, std::move(file));
    return handle;
}

void close_file(FileHandle file) {
    Get().reading.erase(file);
}

FileHandle open_write_file(std::string_view path) {
    State& state = Get();
    try {
        auto writer = std::make_unique<kiln::io::FileWriter>(std::filesystem::path(std::string(path)));
        const FileHandle handle = state.next++;
        state.writing[handle] = std::move(writer);
        return handle;
    } catch (const std::exception&) {
        return 0;
    }
}

void close_write_file(FileHandle file) {
    State& state = Get();
    auto found = state.writing.find(file);
    if (found == state.writing.end()) return;
    try {
        found->second->Commit();
    } catch (const std::exception&) {
        // The target stays as it was; the temporary file goes with the writer.
    }
    state.writing.erase(found);
}

void begin_copy_file() {
    Get().copyBuffer.resize(kStep);
}

void end_copy_file() {
    std::vector<char>().swap(Get().copyBuffer);
}

bool copy_file_one_step(FileHandle input, FileHandle output) {
    State& state = Get();
    auto source = state.reading.find(input);
    auto target = state.writing.find(output);
    if (source == state.reading.end() || target == state.writing.end()) return false;
    // Outside a session each step brings its own buffer.
    std::vector<char> own;
    std::vector<char>& buffer = state.copyBuffer.empty() ? own : state.copyBuffer;
    if (buffer.empty()) buffer.resize(kStep);
    ReadFile& file = source->second;
    const std::size_t piece = file.Read(buffer.data(), buffer.size());
    try {
        target->second->Write(std::string_view(buffer.data(), piece));
    } catch (const std::exception&) {
        return false;
    }
    return !file.AtEnd();
}

int open_handle_count() {
    const State& state = Get();
    return static_cast<int>(state.reading.size() + state.writing.size());
}

}  // namespace android_utils

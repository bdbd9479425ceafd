/*
 * Wraps file access, colour unpacking, MD5 and the Android battery level in free functions that
 * keep no state between calls. The functions that take a string name resolve it through
 * Persistent, while those that take a path use it as given. ReadFile and ReadFile2 test for a
 * regular file first and then share ReadWhole, so a missing file gives an empty optional and a
 * failed read throws.
 */
#include "services/lua_utils.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <source_location>
#include <stdexcept>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/io/file_writer.h"
#include "services/log.h"
#include "services/md5_digest.h"

namespace hbr::LuaUtils {
namespace {

std::ifstream OpenForReading(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    return in;
}

// `file` has to be relative: the path operator lets an absolute right-hand side replace the
// folder.
std::filesystem::path Persistent(std::string_view file) {
    return std::filesystem::path(kiln::Application::persistentDataPath()) / file;
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in = OpenForReading(file);
    // The size is taken before reading, so a file that shrinks in between gives a short count and
    // throws, while bytes added in between are left out. An empty file passes with 0 of 0 bytes
    // and gives an empty vector, which callers can tell from a missing file.
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(file));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

}  // namespace

bool IsFileExist(std::string_view file) {
    try {
        // A folder of that name answers false, since the test is for a regular file.
        return std::filesystem::is_regular_file(Persistent(file));
    } catch (const std::exception& error) {
        Log::Line(std::string(error.what()) + "\t" + kiln::StackText(std::source_location::current()));
        return false;
    }
}

std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view file) {
    const std::filesystem::path path = Persistent(file);
    if (!std::filesystem::is_regular_file(path)) return std::nullopt;
    return ReadWhole(path);
}

void WriteFile(std::string_view file, std::span<const std::uint8_t> bytes) {
    kiln::io::WriteFileAtomically(Persistent(file),
                                  {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void AppendFile(std::string_view file, std::string_view text) {
    // Appended in place: the statistics log grows a line at a time, and rewriting it whole each time
    // would cost its length per line.
    const std::filesystem::path path = Persistent(file);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) throw std::runtime_error("cannot open " + path.string() + " to append");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Pushes the buffered bytes out now, so that a full disk shows in the stream state tested
    // next; a failure while the destructor closes the file would go unnoticed.
    out.flush();
    if (!out) throw std::runtime_error("cannot append to " + path.string());
}

const std::string& GetStreamingAssetsPath() {
    return kiln::Application::streamingAssetsPath();
}

// Where the CPU description cannot be opened the loop is skipped and the read goes on as usual.
std::optional<std::vector<std::uint8_t>> ReadFile2(const std::filesystem::path& file) {
    // Tells which device a report of a failed read came from.
    if (std::ifstream cpu("/proc/cpuinfo"); cpu)
        for (std::string line; std::getline(cpu, line);) kiln::debug::Log("[cpuinfo] " + line);
    if (!std::filesystem::is_regular_file(file)) {
        kiln::debug::Log("UN EXIT FILE->" + file.string());
        return std::nullopt;
    }
    return ReadWhole(file);
}

void CopyFile(const std::filesystem::path& src, const std::filesystem::path& tar, bool overwrite) {
    // A missing source is not an error: the call returns and leaves `tar` as it was.
    if (!std::filesystem::exists(src)) return;
    std::filesystem::copy_file(
        src, tar,
        overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none);
}

void DeleteFile(const std::filesystem::path& fileName) {
    // is_regular_file follows links, so the second test is needed for a link whose target is a
    // folder or is gone. remove deletes the link itself, not its target. A real folder matches
    // neither test and stays.
    if (std::filesystem::is_regular_file(fileName) || std::filesystem::is_symlink(fileName))
        std::filesystem::remove(fileName);
}

void DeleteDirectory(const std::filesystem::path& path, bool recursive) {
    if (!std::filesystem::is_directory(path)) return;
    if (recursive)
        std::filesystem::remove_all(path);
    else
        std::filesystem::remove(path);
}

bool PointInBounds(const kiln::Bounds& bounds, float x, float y, float z) {
    // Points on the edge count as inside, and the sign of an extent does not matter. With extents
    // (1, 2, 3) the point (-1, 2, 0) is inside and (1.5, 0, 0) is not.
    return std::abs(x) <= std::abs(bounds.extents.x) && std::abs(y) <= std::abs(bounds.extents.y) &&
           std::abs(z) <= std::abs(bounds.extents.z);
}

kiln::Color UintToColor(std::uint32_t v) {
    // Shifts the wanted byte down, masks it and scales it to 0..1. For 0xFF8000FF, shift 16 gives
    // 0x80, so green is 128 / 255, about 0.502, while red and alpha are 1 and blue is 0.
    const auto channel = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.0f; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

std::string GetFileMD5(const std::filesystem::path& filePath) {
    std::ifstream in = OpenForReading(filePath);
    Md5Digest digest;
    char block[64 * 1024];
    // The last read usually fails for want of a full block yet still delivers bytes, so gcount is
    // tested too. A file of 100000 bytes gives one block of 65536 and one of 34464, and the break
    // follows. At exactly 65536 bytes the second read delivers nothing and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        digest.Update({block, static_cast<std::size_t>(in.gcount())});
        if (!in) break;
    }
    // Reaching the end also sets the fail state, so bad() is what tells a real read error from a
    // normal end.
    if (in.bad()) throw std::runtime_error("cannot read " + filePath.string());
    return digest.HexDigest();
}

std::string GetMD5(std::string_view bytes) {
    Md5Digest digest;
    digest.Update(bytes);
    return digest.HexDigest();
}

// Tries the kernel's file first and asks Java when that file is missing, does not parse or holds a
// value outside 0 to 100.
std::int32_t GetBatteryLevel() {
    constexpr std::int32_t unknown = 100;
    const auto known = [](std::int64_t level) { return level >= 0 && level <= 100; };
    if (std::ifstream capacity("/sys/class/power_supply/battery/capacity"); capacity) {
        std::int64_t level = -1;
        if (capacity >> level && known(level)) return static_cast<std::int32_t>(level);
    }
    try {
        namespace android = kiln::android;
        // The capacity property read below came with API level 21, so older systems get the
        // fallback without trying.
        if (android::AndroidJavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT") <= 20)
            return unknown;
        const android::AndroidJavaObject activity(android::JavaBridge::CurrentActivity());
        const auto service = activity.Call<std::shared_ptr<android::JavaObject>>(
            "getSystemService",
            android::AndroidJavaClass("android.content.Context").GetStatic<std::string>("BATTERY_SERVICE"));
        const auto level = android::AndroidJavaObject(service).Call<std::int32_t>(
            "getIntProperty", android::AndroidJavaClass("android.os.BatteryManager")
                                  .GetStatic<std::int32_t>("BATTERY_PROPERTY_CAPACITY"));
        // A service that cannot tell answers a value outside the range.
        return known(level) ? level : unknown;
    } catch (const std::exception&) {
        // A Java failure at one of the steps above, such as a missing service, ends here as the
        // fallback value.
        return unknown;
    }
}

}  // namespace hbr::LuaUtils

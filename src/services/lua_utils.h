#pragma once
// File, colour and digest helpers offered to the scripts and to the boot and download code. The first
// group works below the persistent data folder ("persistent" below: that folder joined with the given
// relative path); the others take paths as they are given. Failures other than a missing file (no
// permission, a missing folder) are thrown to the caller.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/math/math.h"

namespace hbr::LuaUtils {

/// Whether the persistent file exists. A failure of the test is logged (its text, a tab and the stack)
/// and answers false.
bool IsFileExist(std::string_view file);
/// The bytes of the persistent file, or none when it does not exist.
std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view file);
/// Writes the whole persistent file, created or replaced; its folder must exist. The file is written
/// under a temporary name and renamed, so a failed write leaves the old one.
void WriteFile(std::string_view file, std::span<const std::uint8_t> bytes);
/// Appends `text` to the persistent file, which is created with `text` when it does not exist.
void AppendFile(std::string_view file, std::string_view text);
/// The address of the files packaged with the app.
const std::string& GetStreamingAssetsPath();

/// The bytes of the file, or none (after the engine log line "UN EXIT FILE->" and the path) when it
/// does not exist. First writes each line of the system's CPU description to the engine log.
std::optional<std::vector<std::uint8_t>> ReadFile2(const std::filesystem::path& file);

/// Copies `src` to `tar` when `src` exists; without `overwrite` an existing `tar` is an error.
void CopyFile(const std::filesystem::path& src, const std::filesystem::path& tar, bool overwrite);
/// Delete what exists; nothing otherwise. Deleting a folder that is not empty needs `recursive`.
void DeleteFile(const std::filesystem::path& fileName);
void DeleteDirectory(const std::filesystem::path& path, bool recursive);

/// Whether the point lies within the extents of `bounds` measured from the origin (the centre of
/// `bounds` is not used).
bool PointInBounds(const kiln::Bounds& bounds, float x, float y, float z);

/// Red from bits 24-31, green 16-23, blue 8-15, alpha 0-7 (0xFF8000FF is opaque orange).
kiln::Color UintToColor(std::uint32_t v);

/// The MD5 of the file's bytes as 32 lower-case hex digits; throws when it cannot be read.
std::string GetFileMD5(const std::filesystem::path& filePath);
/// The MD5 of `bytes` as 32 lower-case hex digits.
std::string GetMD5(std::string_view bytes);

/// The battery's charge, 0 to 100: the kernel's capacity file, else the battery service of the current
/// activity (API level 21 and up). Never fails: 100 also stands for a level that is not known.
std::int32_t GetBatteryLevel();

}  // namespace hbr::LuaUtils

/*
 * Builds a package in memory from one or two sets of scripts. WritePackage brings the sets to
 * their stored paths, walks them side by side and lets Written collect index entries and data for
 * what differs. It then puts the index together, adds its CRC, seals it and joins header, index
 * and data. That order matters: the CRC is taken over the plain index, as the reader unseals
 * before it checks.
 */
#include "native/gnback/package_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "native/gnback/delta.h"

namespace vq::gnb {
namespace {

constexpr std::size_t largestField = std::numeric_limits<std::uint32_t>::max();

/// The files under their stored paths; two that collide there cannot both be packed.
ScriptFiles Normalised(const ScriptFiles& files) {
    // A map again, so the files are sorted anew by stored path: "B.lua" comes before "a.lua", but
    // "b.lua" after it.
    ScriptFiles normalised;
    for (const auto& [path, text] : files) {
        std::string stored = PackagePath(path);
        if (stored.empty() || stored.size() > std::numeric_limits<std::uint16_t>::max())
            throw std::invalid_argument("script path '" + path + "' cannot be packed");
        if (text.size() > largestField) throw std::invalid_argument("script '" + path + "' is too large");
        if (!normalised.emplace(std::move(stored), text).second)
            throw std::invalid_argument("two scripts are packed as '" + PackagePath(path) + "'");
    }
    return normalised;
}

struct Written {
    std::string index;
    std::string data;
    std::uint32_t count = 0;

    void Add(const std::string& path, EntryKind kind, std::string_view stored, std::string_view text) {
        PutU16(index, static_cast<std::uint16_t>(path.size()));
        index += path;
        index.push_back(static_cast<char>(kind));
        // The offset is the data size before these bytes are appended: after a first entry of 5
        // bytes the second gets offset 5.
        PutU32(index, static_cast<std::uint32_t>(data.size()));
        PutU32(index, static_cast<std::uint32_t>(stored.size()));
        PutU32(index, Crc32(stored));
        PutU32(index, static_cast<std::uint32_t>(text.size()));
        PutU32(index, Crc32(text));
        data += stored;
        if (data.size() > largestField)
            throw std::invalid_argument("the scripts are too large for one package");
        ++count;
    }
};

}  // namespace

std::string PackagePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    // Just the ASCII letters change, whatever the locale; the other bytes of a UTF-8 path stay as
    // they are.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return path;
}

std::vector<std::uint8_t> WritePackage(const PackageSource& source) {
    if (source.toVersion <= source.fromVersion)
        throw std::invalid_argument("a package must rise from one version to a later one");
    if ((source.fromVersion == 0) != (source.older == nullptr))
        throw std::invalid_argument("a base package starts at version 0 and a patch names its older files");
    const ScriptFiles files = Normalised(source.files);
    const ScriptFiles older = source.older ? Normalised(*source.older) : ScriptFiles{};

    Written written;
    auto next = files.begin();
    auto previous = older.begin();
    // One walk over both sorted lists keeps the index sorted.
    while (next != files.end() || previous != older.end()) {
        // With older files a and b and new files b and c, a is written as removed, b is compared
        // and c is written whole.
        if (previous == older.end() || (next != files.end() && next->first < previous->first)) {
            written.Add(next->first, EntryKind::Whole, next->second, next->second);
            ++next;
        } else if (next == files.end() || previous->first < next->first) {
            written.Add(previous->first, EntryKind::Removed, {}, {});
            ++previous;
        } else {
            if (next->second != previous->second) {
                const std::string delta = MakeDelta(previous->second, next->second);
                // On a tie the whole text wins, since it needs no older package to read.
                if (delta.size() < next->second.size())
                    written.Add(next->first, EntryKind::Change, delta, next->second);
                else
                    written.Add(next->first, EntryKind::Whole, next->second, next->second);
            }
            ++next;
            ++previous;
        }
    }

    std::string index(indexMagic);
    PutU32(index, written.count);
    index += written.index;
    PutU32(index, Crc32(index));
    // Sealing keeps the length and covers the CRC too. The versions go unsealed into the file
    // header below, where the reader gets them for the same key stream.
    ApplyKeyStream(index, source.key, source.fromVersion, source.toVersion);

    std::string file(fileMagic);
    PutU32(file, source.fromVersion);
    PutU32(file, source.toVersion);
    PutU32(file, static_cast<std::uint32_t>(index.size()));
    file += index;
    file += written.data;
    return {file.begin(), file.end()};
}

}  // namespace vq::gnb

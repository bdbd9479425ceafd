#pragma once
// Reading one script package: its header when opened, its index once the key has unsealed it, and its
// entries on demand. Every length, offset and count is checked against the file; a bad package throws
// PackageError naming it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native/gnback/format.h"

namespace vq::gnb {

/// The header of a package: versions and its index, sealed or (after Unseal) in the clear.
struct PackageHeader {
    std::string package;  ///< The file's path, for messages.
    std::uint32_t fromVersion = 0;
    std::uint32_t toVersion = 0;
    std::string index;
    bool sealed = true;
};

/// The plain index of a sealed header; a wrong key or a damaged index throws.
PackageHeader Unseal(const PackageHeader& header, const Key& key);

struct Entry {
    EntryKind kind;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t storedCrc;
    std::uint32_t textLength;
    std::uint32_t textCrc;
};

/// What a package says of a path: its text, that it is removed or absent, or a change to the text in
/// the older packages.
struct Lookup {
    enum Outcome { Absent, Removed, Text, Change } outcome = Absent;
    std::string_view bytes;  ///< The text or the delta; valid while the package lives.
    const Entry* entry = nullptr;
};

class Package {
public:
    /// Reads the whole file and checks its header.
    static Package Open(const std::filesystem::path& file);
    /// Over bytes already in memory; `name` stands for the file in messages.
    static Package FromBytes(std::string bytes, std::string name);

    const PackageHeader& Header() const { return header; }
    const std::string& Name() const { return header.package; }
    bool IsBase() const { return header.fromVersion == 0; }

    /// Takes the plain index (from Unseal of this package's header) and checks every entry.
    void Init(const PackageHeader& plain);
    bool Initialised() const { return initialised; }

    Lookup Find(std::string_view path) const;

private:
    Package() = default;

    PackageHeader header;
    std::string bytes;
    std::size_t dataStart = 0;
    std::unordered_map<std::string, Entry> entries;
    bool initialised = false;
};

}  // namespace vq::gnb

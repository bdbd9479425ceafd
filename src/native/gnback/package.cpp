/*
 * Turns a package file into look-ups by path, in a fixed order of steps. Open reads the bytes and
 * FromBytes splits off the header with its index still sealed; Unseal returns an unsealed copy of
 * that header; Init parses the copy into the entry map; Find then answers from the map. Find
 * throws until an Init has succeeded. Entry offsets count from `dataStart`, and results view the
 * package's own bytes.
 */
#include "native/gnback/package.h"

#include <fstream>

namespace vq::gnb {
namespace {

constexpr std::uintmax_t largestPackage = std::uintmax_t{1} << 31;

PackageError Bad(const std::string& package, const std::string& what) {
    return PackageError("script package '" + package + "' " + what);
}

}  // namespace

PackageHeader Unseal(const PackageHeader& header, const Key& key) {
    // Sealing is an XOR, so a second pass with the same key over a plain index would seal it
    // again.
    if (!header.sealed) throw Bad(header.package, "header is not sealed");
    PackageHeader plain = header;
    ApplyKeyStream(plain.index, key, header.fromVersion, header.toVersion);
    plain.sealed = false;
    const std::string_view index = plain.index;
    // The size is tested first so that the subtractions of 4 cannot wrap; 12 bytes hold the mark,
    // the count and the CRC.
    if (index.size() < indexMagic.size() + 8 || index.substr(0, indexMagic.size()) != indexMagic ||
        ByteReader(index.substr(index.size() - 4), plain.package).U32() !=
            Crc32(index.substr(0, index.size() - 4)))
        throw Bad(header.package, "does not open with this key, or its index is damaged");
    return plain;
}

Package Package::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw Bad(name, "cannot be read: " + error.message());
    if (size > largestPackage) throw Bad(name, "is too large");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) throw Bad(name, "cannot be read");
    return FromBytes(std::move(bytes), name);
}

Package Package::FromBytes(std::string bytes, std::string name) {
    Package package;
    package.header.package = std::move(name);
    // The reader views `bytes`, so the index is copied and the position taken before the bytes
    // move. An index of 100 bytes gives a `dataStart` of 116.
    ByteReader reader(bytes, package.header.package);
    if (reader.Bytes(fileMagic.size()) != fileMagic)
        throw Bad(package.header.package, "is not a script package");
    package.header.fromVersion = reader.U32();
    package.header.toVersion = reader.U32();
    const std::uint32_t indexLength = reader.U32();
    package.header.index = std::string(reader.Bytes(indexLength));
    package.dataStart = reader.Position();
    package.bytes = std::move(bytes);
    return package;
}

void Package::Init(const PackageHeader& plain) {
    if (plain.sealed) throw Bad(header.package, "index must be unsealed before use");
    if (plain.index.size() < indexMagic.size() + 8) throw Bad(header.package, "index is truncated");
    if (plain.fromVersion != header.fromVersion || plain.toVersion != header.toVersion)
        throw Bad(header.package, "was given the index of another package");
    ByteReader reader(std::string_view(plain.index).substr(0, plain.index.size() - 4), header.package);
    reader.Bytes(indexMagic.size());
    const std::uint32_t count = reader.U32();
    const std::size_t dataLength = bytes.size() - dataStart;
    // Each entry takes at least its fixed part, so the count cannot ask for more than the index holds.
    if (count > plain.index.size() / entryFixedLength) throw Bad(header.package, "index is truncated");
    std::unordered_map<std::string, Entry> read;
    read.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string path(reader.Bytes(reader.U16()));
        const auto kind = static_cast<EntryKind>(reader.U8());
        // The braces matter: they evaluate the reads from left to right, in file order, which
        // parentheses would not promise.
        Entry entry{kind, reader.U32(), reader.U32(), reader.U32(), reader.U32(), reader.U32()};
        if (kind != EntryKind::Whole && kind != EntryKind::Removed && kind != EntryKind::Change)
            throw Bad(header.package, "lists '" + path + "' with an unknown kind");
        // Written as a subtraction because offset plus length can wrap in 32 bits. With 100 bytes
        // of data and an offset of 90, a length of 10 passes and 11 does not.
        if (entry.offset > dataLength || entry.length > dataLength - entry.offset)
            throw Bad(header.package, "lists '" + path + "' outside its data");
        if (kind == EntryKind::Whole && entry.textLength != entry.length)
            throw Bad(header.package, "lists '" + path + "' with two lengths");
        if (kind == EntryKind::Change && IsBase())
            throw Bad(header.package, "is a base package but lists '" + path + "' as a change");
        if (!read.emplace(std::move(path), entry).second) throw Bad(header.package, "lists a path twice");
    }
    if (!reader.AtEnd()) throw Bad(header.package, "index has bytes after its entries");
    // Replaced after the last check, so an index that fails one leaves the earlier entries in
    // place.
    entries = std::move(read);
    initialised = true;
}

Lookup Package::Find(std::string_view path) const {
    if (!initialised) throw Bad(header.package, "is read before its init");
    // The match is exact: the caller must pass the stored form of the path.
    const auto found = entries.find(std::string(path));
    if (found == entries.end()) return {};
    const Entry& entry = found->second;
    if (entry.kind == EntryKind::Removed) return {.outcome = Lookup::Removed, .entry = &entry};
    const std::string_view stored = std::string_view(bytes).substr(dataStart + entry.offset, entry.length);
    // Checked at each look-up rather than in Init, so one damaged script does not stop the others
    // from loading.
    if (Crc32(stored) != entry.storedCrc)
        throw Bad(header.package, "holds a damaged '" + std::string(path) + "'");
    return {.outcome = entry.kind == EntryKind::Whole ? Lookup::Text : Lookup::Change,
            .bytes = stored,
            .entry = &entry};
}

}  // namespace vq::gnb

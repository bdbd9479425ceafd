#pragma once
// The asset bundle file (".j"), below the objects: writing one, and reading its table and entries.
//
// A bundle is a header that states its total length, a table of entry names, and the entries, each
// compressed with zstd and guarded by a checksum. It may start at any byte offset of a file: a combined
// bundle file is several bundles back to back. Opening reads the header and the table; reading an entry
// reads that entry's bytes and nothing else. docs/asset-bundles.md describes the bytes.
//
// Entry names are lower-case paths with "/" between folders, as the packer writes them
// ("assets/resources/ui/main.template"); look-ups lower-case the name they are given.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kiln {

/// A bundle that cannot be used: missing, truncated, altered, or asked for an entry it lacks. The text
/// names the file (and the offset when it is not 0).
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Builds a bundle in memory. The same entries give the same bytes, whatever the order of adding.
class BundleWriter {
public:
    /// zstd's level, 1 to 19.
    explicit BundleWriter(int compressionLevel = 9);

    /// Adds an entry; `name` is stored in lower case. Throws std::invalid_argument for an empty name, a
    /// name with "\" or a ".." segment, a name longer than 65535 bytes, or a name added twice.
    void Add(std::string_view name, std::string_view bytes);
    std::size_t Count() const { return entries.size(); }

    /// The whole bundle.
    std::string Finish() const;

private:
    struct Entry {
        std::string name;
        std::string bytes;
    };
    int level;
    std::vector<Entry> entries;
};

/// One entry of an open bundle's table.
struct BundleEntry {
    std::string name;
    std::uint64_t offset = 0;      ///< From the bundle's first byte.
    std::uint32_t storedSize = 0;  ///< Compressed bytes in the file.
    std::uint32_t size = 0;        ///< Bytes once inflated.
    std::uint32_t checksum = 0;    ///< CRC-32 of the stored bytes.
};

/// An open bundle: its table, and the file kept open for reading entries. Immutable once open, so
/// entries may be read from any thread at once.
class BundleFile {
public:
    /// Opens the bundle that starts `offset` bytes into `path` and reads its header and table. `path` is
    /// a file, or a file inside an app package in the archive-entry form "PACKAGE!assets/bundles/a.j"
    /// (also "jar:file://PACKAGE!/assets/..."); inside a zip package the entry must be stored
    /// uncompressed, as the packer stores bundles. Throws BundleError naming the file for a file that is
    /// missing or cannot be read, a bundle that runs past the end of the file, and a header or table
    /// that is malformed or fails its checksum.
    static std::shared_ptr<const BundleFile> Open(std::string_view path, std::uint64_t offset = 0);
    ~BundleFile();
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

    const std::string& Path() const { return path; }
    std::uint64_t Offset() const { return offset; }
    /// Header to last byte.
    std::uint64_t Length() const { return length; }
    /// "file" or "file@offset", as errors name the bundle.
    const std::string& Label() const { return label; }

    /// Sorted by name.
    const std::vector<BundleEntry>& Entries() const { return entries; }
    /// The entry of that name (lower-cased first), or null.
    const BundleEntry* Find(std::string_view name) const;

    /// Reads, checks and inflates one entry. Throws BundleError naming the file and the entry when the
    /// stored bytes cannot be read, fail their checksum or do not inflate to the stated size.
    std::string Read(const BundleEntry& entry) const;
    /// The same by name; throws BundleError when there is no such entry.
    std::string Read(std::string_view name) const;

    /// Bytes read from the file since it was opened, the header and table included.
    std::uint64_t BytesRead() const { return bytesRead.load(std::memory_order_relaxed); }

    /// Files open for bundles in this process, for leak checks.
    static int OpenCount();

    /// The bytes behind a bundle (a plain file or a stored zip entry); an implementation detail.
    struct Source;

private:
    BundleFile();
    void ReadAt(std::uint64_t position, void* into, std::size_t size) const;

    std::string path;
    std::string label;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::unique_ptr<Source> source;  ///< The file, or the package entry, that holds the bundle.
    std::vector<BundleEntry> entries;
    mutable std::atomic<std::uint64_t> bytesRead{0};
};

}  // namespace kiln

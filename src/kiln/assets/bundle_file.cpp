/*
 * Packs named byte strings into one bundle and reads them back from a plain file or an
 * uncompressed zip entry. The writer sorts the entries, compresses each into its own zstd frame,
 * and emits header, table and frames in that order. Opening chooses a byte source, then checks the
 * header, then the table, each step relying on bounds proved by the one before. Later look-ups
 * search the table in memory, and a read fetches one frame. Positions in the format count from the
 * bundle's first byte; the start offset within the file is added in a single place,
 * BundleFile::ReadAt.
 */
#include "kiln/assets/bundle_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

namespace kiln {
namespace {

constexpr char kMagic[4] = {'K', 'L', 'N', 'B'};
constexpr std::uint16_t kVersion = 1;
// Byte positions: magic 0, version 4, two zero bytes 6, total length 8, entry count 16, table size
// 20, table checksum 24, header checksum 28. Finish writes and Open reads these by hand, so both
// must change together.
constexpr std::size_t kHeaderSize = 32;
/// Fixed part of a table record after its name: offset, stored size, size, checksum.
constexpr std::size_t kRecordTail = 8 + 4 + 4 + 4;
/// An entry is below this once inflated, so a forged size cannot ask for any amount of memory.
constexpr std::uint32_t kMaxEntrySize = 1u << 30;
/// A table is below this, for the same reason.
constexpr std::uint32_t kMaxTableSize = 256u << 20;

std::atomic<int> openFiles{0};

// Low byte first whatever the machine's own order: 0x1234 is appended as 34 12.
void Put16(std::string& out, std::uint16_t value) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
void Put64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
// Undoes the Put functions by starting at the highest byte: 34 12 gives 0x12, then 0x1234. The
// bytes must be unsigned, or values from 0x80 up would be sign-extended into the result.
std::uint64_t Get(const unsigned char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

std::uint32_t Crc(const void* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes 32-bit lengths.
    while (size > 0) {
        // Pieces of at most 1 GiB fit uInt, and passing the running value back in gives the same
        // result as one call over all the bytes.
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

// Changes ASCII letters only, independent of locale, so the bytes of UTF-8 names outside A to Z
// stay as they are. Writer and look-up both go through here; a difference between them would make
// stored names unfindable.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// A path inside an app package, as "PACKAGE!assets/x" or "jar:file://PACKAGE!/assets/x".
struct PackageEntry {
    std::string package;
    std::string entry;  ///< "assets/x"
};

std::optional<PackageEntry> SplitPackagePath(std::string_view path) {
    constexpr std::string_view scheme = "jar:file://";
    if (path.starts_with(scheme)) path.remove_prefix(scheme.size());
    for (std::string_view mark : {std::string_view("!/assets/"), std::string_view("!assets/")}) {
        const std::size_t at = path.find(mark);
        if (at == std::string_view::npos || at == 0) continue;
        // "assets/" is 7 characters, so this skips 2 of the 9 in "!/assets/" and 1 of the 8 in
        // "!assets/".
        std::string entry(path.substr(at + mark.size() - 7));  // from "assets/"
        return PackageEntry{std::string(path.substr(0, at)), std::move(entry)};
    }
    return std::nullopt;
}

}  // namespace

/// Random access to the bytes that hold a bundle: a plain file, or an entry stored uncompressed in a
/// zip package.
struct BundleFile::Source {
    Source() { openFiles.fetch_add(1); }
    // Virtual because BundleFile deletes its source through this type; the derived destructor
    // closes the handles before the count drops.
    virtual ~Source() { openFiles.fetch_sub(1); }
    virtual std::uint64_t Size() const = 0;
    /// Reads exactly `size` bytes at `position`, or returns false.
    virtual bool ReadAt(std::uint64_t position, void* into, std::size_t size) = 0;
};

namespace {

// Owns the descriptor. pread takes its position as an argument and leaves the descriptor's own
// untouched, so concurrent reads need no lock.
class PlainSource : public BundleFile::Source {
public:
    PlainSource(int descriptor, std::uint64_t size) : descriptor(descriptor), size(size) {}
    ~PlainSource() override { ::close(descriptor); }
    std::uint64_t Size() const override { return size; }
    bool ReadAt(std::uint64_t position, void* into, std::size_t count) override {
        auto* out = static_cast<char*>(into);
        while (count > 0) {
            const ssize_t got = ::pread(descriptor, out, count, static_cast<off_t>(position));
            if (got < 0 && errno == EINTR) continue;
            // Zero means the end of the file, so a file that shrank after opening fails here
            // instead of looping for ever. A short read is not a failure; the loop goes on for the
            // rest.
            if (got <= 0) return false;
            out += got;
            count -= static_cast<std::size_t>(got);
            position += static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    int descriptor;
    std::uint64_t size;
};

class ZipSource : public BundleFile::Source {
public:
    ZipSource(zip_t* archive, zip_file_t* file, std::uint64_t size)
        : archive(archive), file(file), size(size) {}
    ~ZipSource() override {
        // The entry goes before the archive it belongs to. The archive was opened read-only, so it
        // is discarded, with nothing to write back.
        zip_fclose(file);
        zip_discard(archive);
    }
    std::uint64_t Size() const override { return size; }
    bool ReadAt(std::uint64_t position, void* into, std::size_t count) override {
        // Held across the seek and the whole loop; another thread's seek in between would mix
        // bytes from two places.
        std::lock_guard lock(mutex);
        if (zip_fseek(file, static_cast<zip_int64_t>(position), SEEK_SET) != 0) return false;
        auto* out = static_cast<char*>(into);
        while (count > 0) {
            const zip_int64_t got = zip_fread(file, out, count);
            if (got <= 0) return false;
            out += got;
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    std::mutex mutex;  ///< A zip file has one read position.
    zip_t* archive;
    zip_file_t* file;
    std::uint64_t size;
};

std::unique_ptr<BundleFile::Source> OpenPlain(const std::string& path, const std::string& label) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw BundleError(label + ": the bundle cannot be opened: " + std::strerror(errno));
    struct stat info {};
    // Opening a directory read-only succeeds, so the file type is what turns it away.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        throw BundleError(label + ": the bundle is not a readable file");
    }
    return std::make_unique<PlainSource>(descriptor, static_cast<std::uint64_t>(info.st_size));
}

std::unique_ptr<BundleFile::Source> OpenInZip(const PackageEntry& where, const std::string& label) {
    int error = 0;
    zip_t* archive = zip_open(where.package.c_str(), ZIP_RDONLY, &error);
    if (!archive) throw BundleError(label + ": the app package cannot be opened as a zip");
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_int64_t index = zip_name_locate(archive, where.entry.c_str(), 0);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        // Nothing owns the archive until the ZipSource is made, so each refusal below discards it
        // before throwing.
        zip_discard(archive);
        throw BundleError(label + ": the app package has no such file");
    }
    // A method that libzip does not report is refused as well. Seeking in ZipSource::ReadAt
    // depends on the entry being stored as it is.
    if (!(stat.valid & ZIP_STAT_COMP_METHOD) || stat.comp_method != ZIP_CM_STORE ||
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD && stat.encryption_method != ZIP_EM_NONE)) {
        zip_discard(archive);
        throw BundleError(label + ": the bundle is compressed inside the app package; bundles are stored");
    }
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        zip_discard(archive);
        throw BundleError(label + ": the bundle cannot be read from the app package");
    }
    return std::make_unique<ZipSource>(archive, file, stat.size);
}

}  // namespace

// ---- writing ----

BundleWriter::BundleWriter(int compressionLevel) : level(std::clamp(compressionLevel, 1, 19)) {}

// The checks come before the list is touched, so a refused entry leaves the writer as it was.
void BundleWriter::Add(std::string_view name, std::string_view bytes) {
    std::string stored = Lower(name);
    // The table holds the name's length in 16 bits, hence 65535.
    if (stored.empty() || stored.size() > 65535 || stored.find('\\') != std::string::npos ||
        stored.starts_with('/'))
        throw std::invalid_argument("a bundle entry needs a relative name with '/': \"" + std::string(name) +
                                    "\"");
    // For "a/b" the segments are "a" (0 to 1) and "b" (2 to 3), then start is 4 and the loop ends.
    // The `<=` gives "a/" a last, empty segment, so a trailing slash is refused.
    for (std::size_t start = 0; start <= stored.size();) {
        const std::size_t end = std::min(stored.find('/', start), stored.size());
        const std::string_view segment(stored.data() + start, end - start);
        if (segment == ".." || segment == "." || segment.empty())
            throw std::invalid_argument("a bundle entry name has an empty, \".\" or \"..\" segment: " +
                                        stored);
        start = end + 1;
    }
    if (bytes.size() >= kMaxEntrySize)
        throw std::invalid_argument("a bundle entry is 1 GiB or more: " + stored);
    // Compared after lower-casing, so "A.png" and "a.png" collide. Each call scans all earlier
    // entries, which makes the total cost quadratic in their number.
    for (const Entry& entry : entries)
        if (entry.name == stored) throw std::invalid_argument("two bundle entries are named " + stored);
    entries.push_back({std::move(stored), std::string(bytes)});
}

std::string BundleWriter::Finish() const {
    std::vector<const Entry*> sorted;
    for (const Entry& entry : entries) sorted.push_back(&entry);
    // Names are unique, so this order is complete and does not depend on the order of adding. It
    // must stay the plain byte order that Find searches by and Open insists on.
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });

    // One context serves all entries: the parameters stay set, while each ZSTD_compress2 call
    // starts a new frame.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    if (!context) throw std::bad_alloc();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    // Read compares the size in the frame with the one in the table, and would refuse a frame that
    // lacks it.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    std::vector<std::string> stored;
    stored.reserve(sorted.size());
    for (const Entry* entry : sorted) {
        // Room for the worst case, so compression cannot fail for want of space; the string is cut
        // to the real size afterwards.
        std::string out(ZSTD_compressBound(entry->bytes.size()), '\0');
        const std::size_t size =
            ZSTD_compress2(context, out.data(), out.size(), entry->bytes.data(), entry->bytes.size());
        if (ZSTD_isError(size)) {
            ZSTD_freeCCtx(context);
            throw std::runtime_error("zstd cannot compress " + entry->name + ": " + ZSTD_getErrorName(size));
        }
        out.resize(size);
        stored.push_back(std::move(out));
    }
    ZSTD_freeCCtx(context);

    // Offsets count from the header, so the table's length is needed before the first record is
    // written. Names "a" and "bc" take 23 + 24 = 47 bytes, which puts the first frame at 32 + 47 =
    // 79.
    std::size_t tableSize = 0;
    for (const Entry* entry : sorted) tableSize += 2 + entry->name.size() + kRecordTail;
    std::uint64_t position = kHeaderSize + tableSize;
    std::string table;
    table.reserve(tableSize);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Put16(table, static_cast<std::uint16_t>(sorted[i]->name.size()));
        table += sorted[i]->name;
        Put64(table, position);
        Put32(table, static_cast<std::uint32_t>(stored[i].size()));
        Put32(table, static_cast<std::uint32_t>(sorted[i]->bytes.size()));
        Put32(table, Crc(stored[i].data(), stored[i].size()));
        // After the last entry this is the bundle's total length, which the header states.
        position += stored[i].size();
    }
    if (table.size() > kMaxTableSize) throw std::invalid_argument("the bundle's table of names is too long");

    std::string out(kMagic, 4);
    Put16(out, kVersion);
    Put16(out, 0);
    Put64(out, position);
    Put32(out, static_cast<std::uint32_t>(sorted.size()));
    Put32(out, static_cast<std::uint32_t>(table.size()));
    Put32(out, Crc(table.data(), table.size()));
    // Covers the 28 bytes written so far (4 + 2 + 2 + 8 + 4 + 4 + 4), so it has to be the header's
    // last field.
    Put32(out, Crc(out.data(), out.size()));
    out.reserve(position);
    out += table;
    for (const std::string& bytes : stored) out += bytes;
    return out;
}

// ---- reading ----

BundleFile::BundleFile() = default;
// Defined here because destroying the unique_ptr needs Source to be a complete type, which it is
// not in the header.
BundleFile::~BundleFile() = default;

int BundleFile::OpenCount() {
    return openFiles.load();
}

void BundleFile::ReadAt(std::uint64_t position, void* into, std::size_t size) const {
    if (!source->ReadAt(offset + position, into, size))
        throw BundleError(label +
                          ": the bundle cannot be read (the file is shorter than it says, or failed)");
    // Counts successful reads only. Relaxed order is enough, since no other data is published
    // through this number.
    bytesRead.fetch_add(size, std::memory_order_relaxed);
}

std::shared_ptr<const BundleFile> BundleFile::Open(std::string_view path, std::uint64_t offset) {
    // The constructor is private, out of reach of std::make_shared. The object is changed only
    // inside this function and handed out as const.
    std::shared_ptr<BundleFile> file(new BundleFile);
    file->path = std::string(path);
    file->offset = offset;
    file->label = offset ? file->path + "@" + std::to_string(offset) : file->path;
    const std::string& label = file->label;
    // A package that is a directory is read as an unpacked one, its entry being a plain file below
    // it. The error code keeps a missing package from throwing here, so OpenInZip reports it under
    // the bundle's label.
    if (auto inPackage = SplitPackagePath(path)) {
        std::error_code error;
        if (std::filesystem::is_directory(inPackage->package, error))
            file->source = OpenPlain(inPackage->package + "/" + inPackage->entry, label);
        else
            file->source = OpenInZip(*inPackage, label);
    } else {
        file->source = OpenPlain(file->path, label);
    }
    const std::uint64_t size = file->source->Size();
    const auto fail = [&](const std::string& why) -> void { throw BundleError(label + ": " + why); };
    // The first test guards the second: with the offset past the end, the unsigned subtraction
    // would wrap to a huge number.
    if (offset > size || size - offset < kHeaderSize) fail("no bundle starts here (the file is too short)");

    unsigned char header[kHeaderSize];
    file->ReadAt(0, header, sizeof header);
    if (std::memcmp(header, kMagic, 4) != 0) fail("not an asset bundle (no bundle header at this offset)");
    // Comes before the other fields are used. The magic is tested earlier so that a foreign file
    // is called that, not damaged.
    if (Get(header + 28, 4) != Crc(header, 28)) fail("the bundle header is damaged (checksum)");
    if (Get(header + 4, 2) != kVersion) fail("the bundle's format version is unknown");
    file->length = Get(header + 8, 8);
    const auto count = static_cast<std::uint32_t>(Get(header + 16, 4));
    const auto tableSize = static_cast<std::uint32_t>(Get(header + 20, 4));
    const auto tableCrc = static_cast<std::uint32_t>(Get(header + 24, 4));
    // Only too long is an error, since other bundles may follow this one. Subtracting avoids the
    // overflow that offset + length could give for a huge stated length.
    if (file->length > size - offset) fail("the bundle is truncated: it runs past the end of the file");
    // A record takes at least 2 + 20 = 22 bytes, so 1000 entries need a table of 22000 or more.
    // This bounds both the table's buffer and the reserve for the entries before either is
    // allocated.
    if (tableSize > kMaxTableSize || kHeaderSize + tableSize > file->length ||
        static_cast<std::uint64_t>(count) * (2 + kRecordTail) > tableSize)
        fail("the bundle's table of names does not fit the bundle");

    std::string table(tableSize, '\0');
    file->ReadAt(kHeaderSize, table.data(), table.size());
    if (Crc(table.data(), table.size()) != tableCrc)
        fail("the bundle's table of names is damaged (checksum)");
    const auto* at = reinterpret_cast<const unsigned char*>(table.data());
    const unsigned char* end = at + table.size();
    const std::uint64_t dataStart = kHeaderSize + tableSize;
    file->entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < 2) fail("the bundle's table of names is cut short");
        const auto nameSize = static_cast<std::size_t>(Get(at, 2));
        at += 2;
        // Compares against the bytes left rather than moving the pointer first, and covers the
        // name and the fixed fields at once, so the reads up to the next record stay inside the
        // table.
        if (static_cast<std::size_t>(end - at) < nameSize + kRecordTail)
            fail("the bundle's table of names is cut short");
        BundleEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(at), nameSize);
        at += nameSize;
        entry.offset = Get(at, 8);
        entry.storedSize = static_cast<std::uint32_t>(Get(at + 8, 4));
        entry.size = static_cast<std::uint32_t>(Get(at + 12, 4));
        entry.checksum = static_cast<std::uint32_t>(Get(at + 16, 4));
        at += kRecordTail;
        // Strictly ascending, which rules out duplicates and is what the binary search in Find
        // depends on.
        if (entry.name.empty() || (!file->entries.empty() && !(file->entries.back().name < entry.name)))
            fail("the bundle's table of names is not in order");
        // The offset is tested against the length before it is subtracted from it. Read relies on
        // these bounds when it sizes its two buffers.
        if (entry.offset < dataStart || entry.offset > file->length ||
            entry.storedSize > file->length - entry.offset || entry.size >= kMaxEntrySize)
            fail("the entry " + entry.name + " lies outside the bundle");
        file->entries.push_back(std::move(entry));
    }
    // Leftover bytes mean that the entry count and the table size disagree.
    if (at != end) fail("the bundle's table of names has bytes left over");
    return file;
}

const BundleEntry* BundleFile::Find(std::string_view name) const {
    const std::string key = Lower(name);
    auto found =
        std::lower_bound(entries.begin(), entries.end(), key,
                         [](const BundleEntry& entry, const std::string& k) { return entry.name < k; });
    // lower_bound gives the first name not below the key, which may be a different one, so
    // equality is tested too. The pointer is into this bundle's table and lives only as long as
    // the bundle.
    return found != entries.end() && found->name == key ? &*found : nullptr;
}

std::string BundleFile::Read(std::string_view name) const {
    const BundleEntry* entry = Find(name);
    if (!entry) throw BundleError(label + ": the bundle has no entry " + Lower(name));
    return Read(*entry);
}

// The entry must come from this bundle's own table, because its offset and sizes are used as they
// stand. Buffers are local to the call, so threads share nothing here but the source and the byte
// count.
std::string BundleFile::Read(const BundleEntry& entry) const {
    std::string stored(entry.storedSize, '\0');
    ReadAt(entry.offset, stored.data(), stored.size());
    if (Crc(stored.data(), stored.size()) != entry.checksum)
        throw BundleError(label + ": the entry " + entry.name + " is damaged (checksum)");
    const unsigned long long declared = ZSTD_getFrameContentSize(stored.data(), stored.size());
    // zstd reports an unknown size or a bad frame as values near the top of 64 bits, which no
    // 32-bit size can equal, so one comparison catches those cases before the output is allocated.
    if (declared != entry.size)
        throw BundleError(label + ": the entry " + entry.name + " does not inflate to its stated size");
    std::string bytes(entry.size, '\0');
    const std::size_t got = ZSTD_decompress(bytes.data(), bytes.size(), stored.data(), stored.size());
    // The buffer has exactly the stated size: longer content makes zstd return an error, and
    // shorter content shows up as a smaller count.
    if (ZSTD_isError(got) || got != entry.size)
        throw BundleError(label + ": the entry " + entry.name + " cannot be inflated" +
                          (ZSTD_isError(got) ? std::string(": ") + ZSTD_getErrorName(got) : std::string()));
    return bytes;
}

}  // namespace kiln

/*
 * Turns the packed patches of the app package into plain files and later serves single files out
 * of them. Unpack drives a run: it loads the md5 list, the unpack index and the pack list, then
 * ReadPackCfg and ParseCfg register where the members of a pack lie, and DecompressOne or
 * DecompressOneObb feeds Expand with each pack whose file is missing. The functions share one
 * State, so order matters: a pack's configuration must be in State before Expand compares lengths
 * and md5s with it. ReadP2PItem uses the registered items afterwards, until EndP2P drops them.
 */
#include "boot/unpack_patches.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <zip.h>

#include "boot/lang_mgr.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "native/kiln_vq.h"
#include "native/obb_downloader/obb_downloader.h"
#include "services/log.h"
#include "services/manifest/bundle_location.h"
#include "services/manifest/patch_manifest.h"

namespace hbr::res {

// ---- the patch expansion file ----

struct ExpansionArchive::Archive {
    zip_t* zip = nullptr;
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only. The handle is null when opening failed, and then there is nothing to close.
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

ExpansionArchive::ExpansionArchive(const std::string& file)
    : archive(std::make_unique<Archive>()), path(file) {
    // zip_open reports failure as a bare number, because there is no archive object yet that could
    // hold an error. The zip_error_t exists just to turn that number into text.
    int error = 0;
    archive->zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive->zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        // The text is copied into a string first, since zip_error_fini releases what the error
        // object holds.
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        throw UnpackError(path + ": the patch expansion file cannot be opened: " + text);
    }
}

// Defaulted here and not in the header, because the unique_ptr needs the full Archive type to
// delete it.
ExpansionArchive::~ExpansionArchive() = default;

// Collects the entry piece by piece and learns from the 8-byte header where to stop. The result
// may be shorter than the header promises when the entry ends early, so callers check the length
// themselves.
std::optional<std::string> ExpansionArchive::ReadPackedFile(const std::string& entry) {
    const zip_int64_t index = zip_name_locate(archive->zip, entry.c_str(), 0);
    // An absent entry is an ordinary answer here; DecompressOneObb turns it into an UnpackError.
    if (index < 0) return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) throw UnpackError(path + ": " + entry + " cannot be read: " + zip_strerror(archive->zip));
    constexpr std::size_t piece = 2048;
    constexpr std::size_t header = 8;
    std::string bytes;
    // Until the header is in, the length is open; then the file ends with its packed stream.
    std::uint64_t wanted = std::numeric_limits<std::uint64_t>::max();
    char buffer[piece];
    for (;;) {
        // With a packed length of 5000, wanted becomes 5008, and full reads ask for 2048, 2048 and
        // then 912 bytes. Before the header is in, left is so large that the piece size decides.
        const std::uint64_t left = wanted - bytes.size();
        const zip_int64_t read = zip_fread(file, buffer, std::min<std::uint64_t>(piece, left));
        if (read < 0) {
            const std::string text = zip_file_strerror(file);
            zip_fclose(file);
            throw UnpackError(path + ": " + entry + " is damaged: " + text);
        }
        if (read == 0) break;
        // Taken before the append, so that the header is decoded once, at the read that brings the
        // total to 8 bytes or more, even if the first reads return fewer.
        const bool hadHeader = bytes.size() >= header;
        bytes.append(buffer, static_cast<std::size_t>(read));
        if (!hadHeader && bytes.size() >= header) {
            const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
            const std::uint32_t packed = std::uint32_t{head[4]} << 24 | std::uint32_t{head[5]} << 16 |
                                         std::uint32_t{head[6]} << 8 | head[7];
            wanted = header + packed;
            // The read that completes the header can overshoot a small pack: with a packed length
            // of 100, a first read of 2048 bytes is cut back to 108.
            if (bytes.size() > wanted) bytes.resize(static_cast<std::size_t>(wanted));
        }
        if (bytes.size() >= wanted) break;
    }
    zip_fclose(file);
    return bytes;
}

namespace UnpackPatches {
namespace {

using Clock = std::chrono::steady_clock;

/// One pack configuration as read this run.
struct PackCfg {
    std::vector<std::string> files;
    // Runs parallel to files: sizes[i] is the byte count of files[i], and the sum of the sizes
    // before it is that file's offset in the unpacked pack.
    std::vector<std::int32_t> sizes;
};

struct State {
    std::function<void(int)> OnUnpackProgress;
    std::function<void(std::string_view)> OnUnpackTips;
    int _TipsProgress = 0;
    // Unpack empties and refills this map in place. Putting a new map here would leave other
    // holders of the pointer with stale entries.
    std::shared_ptr<FileHashes> Patch2hash = std::make_shared<FileHashes>();
    std::map<std::string, std::string> UnpackedMd5;
    std::unordered_map<std::string, PackedFileItem> P2PItems;
    // Keyed by the full path of the unpacked pack. A stream stays open between reads, so many
    // items of one pack cost one open; EndP2P closes them.
    std::unordered_map<std::string, std::ifstream> P2pFileCache;
    std::map<std::string, PackCfg> configs;  ///< By pack key; what unpacking checks a pack against.
};

State& Get() {
    return kiln::ProcessState<State>::Get();
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Address(std::string_view name) {
    return JoinPath(kiln::io::StreamingAssetsPath(), name);
}

std::string Format(std::string_view format, const std::string& key) {
    return fmt::format(fmt::runtime(format), key);
}

/// A sent request for a package file.
std::shared_ptr<kiln::net::WebRequest> Request(std::string_view name) {
    auto request = kiln::net::WebRequest::Get(Address(name));
    request->Send();
    return request;
}

/// What a request read: its body, or nothing when it failed.
std::string_view Body(const kiln::net::WebRequest& request) {
    return request.Error().empty() ? std::string_view(request.Text()) : std::string_view();
}

/// The lines of a text; a line ends at LF or CR LF, and a final line break ends the last line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

/// Names in the package's documents become paths and archive entries.
void CheckName(std::string_view document, std::string_view name) {
    if (!NameStaysInFolder(name))
        throw UnpackError(std::string(document) + ": the name \"" + std::string(name) +
                          "\" leaves its folder");
}

// ParseCfg uses this to split a pack's members: a match is read through ReadP2PItem, the rest go
// to the bundle loader. The comparison is case-sensitive.
bool IsPackItem(std::string_view name) {
    return name.ends_with(".base") || name.ends_with(".json") || name.ends_with(".bytes");
}

// The whole text must be one 32-bit number once blanks around it are gone: " +42" gives 42, while
// "12x", an empty text and "3000000000" (too large) give nothing. A minus sign is accepted, so the
// caller has to refuse negative sizes.
std::optional<std::int32_t> ParseSize(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts no leading plus sign, so it is taken off by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The caller guarantees four bytes from `at`. Reading through unsigned char keeps bytes of 0x80
// and above from being sign-extended; 00 00 01 02 gives 258.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::string Md5(std::string_view bytes) {
    char digest[32];
    // The digest is 32 characters without a terminator, hence the explicit length below. A failure
    // gives an empty text, which Mismatch then reports as different from a listed md5.
    if (hbr_md5_signature(bytes.data(), bytes.size(), digest) != 0) return {};
    return std::string(digest, sizeof digest);
}

/// The relative path of a pack's unpacked file, from this run's unpack index.
const std::string& UnpackedPath(const std::string& key) {
    const State& state = Get();
    auto found = state.UnpackedMd5.find(key);
    if (found == state.UnpackedMd5.end())
        throw UnpackError(std::string(UnpackdMD5Path) + " has no entry for the pack " + key);
    return found->second;
}

/// Why an unpacked pack may not be written, or nothing. The configuration says how long the pack is and
/// which files it holds; the pack set manifest gives the md5 of the files it lists.
std::optional<std::string> Mismatch(const std::string& key, std::span<const std::uint8_t> unpacked) {
    const State& state = Get();
    static const PackCfg none;
    auto found = state.configs.find(key);
    const PackCfg& cfg = found == state.configs.end() ? none : found->second;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < cfg.files.size(); ++i) {
        const auto size = static_cast<std::uint64_t>(cfg.sizes[i]);
        // Keeps the slice inside the buffer. Expand has already compared the total length with the
        // same sizes, so a pack that comes from there does not stop here.
        if (offset + size > unpacked.size()) break;
        auto hash = state.Patch2hash->find(cfg.files[i]);
        if (hash != state.Patch2hash->end()) {
            const std::string md5 = Md5(
                {reinterpret_cast<const char*>(unpacked.data()) + offset, static_cast<std::size_t>(size)});
            if (md5 != hash->second)
                return fmt::format("{} of the pack {} has the md5 {}, not {}", cfg.files[i], key, md5,
                                   hash->second);
        }
        offset += size;
    }
    return std::nullopt;
}

/// The length of the pack as its configuration lists it; 0 when none was read.
std::uint64_t ListedLength(const std::string& key) {
    const State& state = Get();
    auto found = state.configs.find(key);
    std::uint64_t total = 0;
    if (found != state.configs.end())
        for (std::int32_t size : found->second.sizes) total += static_cast<std::uint64_t>(size);
    return total;
}

/// Steps 3 and 4 of unpacking one pack: decompress `content` (the whole packed file) and write it whole to
/// `outPath`, once it has the length and the md5 it must have.
void Expand(const std::string& key, const std::string& content, const std::string& outPath,
            const std::string& address, Clock::time_point start) {
    const std::uint32_t unpackedLength = BigEndian(content, 0);
    const std::uint32_t packedLength = BigEndian(content, 4);
    // The header is checked against the real sizes before the output is made.
    int status = static_cast<int>(UncompressError::OK);
    // The subtraction relies on at least 8 bytes of content; both callers throw before this point
    // when there are fewer.
    if (packedLength > content.size() - 8) status = vq::LzmaTruncated;
    if (status == 0 && unpackedLength != ListedLength(key)) {
        Log::KilnError(fmt::format("The packed file {} unpacks to {} bytes; its configuration lists {}",
                                   address, unpackedLength, ListedLength(key)));
        return;
    }
    std::vector<std::uint8_t> output;
    if (status == 0) {
        try {
            // The size comes from the header, but it has just been found equal to the configured
            // length, so a damaged header cannot ask for an arbitrary amount of memory.
            output.resize(unpackedLength);
        } catch (const std::bad_alloc&) {
            status = vq::LzmaOutOfMemory;
        }
    }
    if (status == 0)
        status =
            lzma_decompress(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()),
                            packedLength, output, unpackedLength);
    if (status != static_cast<int>(UncompressError::OK)) {
        Log::KilnLine(fmt::format("Failed to decompress:{} errcode:{}", address, status));
        return;
    }
    Log::KilnLine(fmt::format("raw decompress time: {} consume: {}", key, SecondsSince(start)));
    // Must come before the write: once the file exists, Unpack takes the pack as done and does not
    // look at its content again.
    if (std::optional<std::string> mismatch = Mismatch(key, output)) {
        Log::KilnError("Failed to check the unpacked pack: " + *mismatch);
        return;
    }
    const Clock::time_point writing = Clock::now();
    const std::filesystem::path target(outPath);
    // The index may give a path with subfolders, and they need not exist yet.
    std::filesystem::create_directories(target.parent_path());
    // Unpack tests for the bare presence of this file, so a half-written one would pass for an
    // unpacked pack. The atomic write keeps that state from appearing.
    kiln::io::WriteFileAtomically(target, {reinterpret_cast<const char*>(output.data()), output.size()});
    Log::KilnLine(fmt::format("write file time: {} consume: {}", key, SecondsSince(writing)));
}

/// The routine that unpacks one missing pack: out of the expansion file when there is one.
kiln::Routine DecompressFrom(ExpansionArchive* archive, const std::string& key, std::string outPath) {
    if (archive) return DecompressOneObb(key, std::move(outPath), *archive);
    return DecompressOne(key, std::move(outPath));
}

}  // namespace

std::function<void(int)>& OnUnpackProgress() {
    return Get().OnUnpackProgress;
}

std::function<void(std::string_view)>& OnUnpackTips() {
    return Get().OnUnpackTips;
}

void SetTipsMsg(std::string_view text) {
    if (const auto& hook = Get().OnUnpackTips) hook(text);
}

int TipsProgress() {
    return Get()._TipsProgress;
}

// The hook runs before the value is stored, so TipsProgress called from inside the hook still
// gives the previous value.
void SetTipsProgress(int value) {
    State& state = Get();
    if (state.OnUnpackProgress) state.OnUnpackProgress(value);
    state._TipsProgress = value;
}

const std::shared_ptr<FileHashes>& Patch2hash() {
    return Get().Patch2hash;
}

const std::map<std::string, std::string>& UnpackedMd5() {
    return Get().UnpackedMd5;
}

const std::unordered_map<std::string, PackedFileItem>& P2PItems() {
    return Get().P2PItems;
}

// The routine runs in a fixed order: md5 list, index, pack list, configurations, missing packs.
// Configurations are read for the packs in the list even when their files exist, because the
// registrations live in memory and not on disk.
kiln::Routine Unpack(std::string outPath) {
    State& state = Get();
    const std::string unpackFolder = JoinPath(outPath, "unpack");
    std::filesystem::create_directories(unpackFolder);
    const Clock::time_point start = Clock::now();
    SetTipsMsg(LangMgr::GetLang(LangMgr::LangTable::ResCompressMsg1));

    // The pack set manifest: which files the packs supply, with which md5.
    std::shared_ptr<kiln::net::WebRequest> manifest = Request(AssetCfgPathP2P);
    kiln::AsyncOperationRef waitManifest = manifest;
    co_yield waitManifest;
    if (!manifest->Error().empty()) {
        Log::KilnLine("[UnpackPatches] failed to read res_patch_p2p.json, will try res_patch.json\n\t-->" +
                      manifest->Url() + "\n\t-->" + manifest->Error());
        // The second manifest name is tried just when the first cannot be read; a first document
        // that arrives but is malformed ends the run instead.
        manifest = Request(AssetCfgPath);
        kiln::AsyncOperationRef waitSecond = manifest;
        co_yield waitSecond;
        if (!manifest->Error().empty()) {
            Log::KilnLine("[UnpackPatches] failed to read res_patch.json: " + manifest->Url() + "\t" +
                          manifest->Error());
            // With neither document read, the block below is skipped and Patch2hash keeps whatever
            // it held before.
            manifest.reset();
        }
    }
    if (manifest) {
        Log::KilnLine("[UnpackPatches] read :" + manifest->Url());
        SerPatchBundles packSet;
        try {
            // Parsed before the map is cleared, so a malformed document leaves the earlier hashes
            // in place.
            packSet = SerPatchBundles::FromJson(manifest->Text(), manifest->Url());
        } catch (const ManifestError& error) {
            throw UnpackError(error.what());
        }
        FileHashes& hashes = *state.Patch2hash;
        hashes.clear();
        // Nodes marked isUsePPatch are left out, so their names gain no md5 here. Assets follow
        // the nodes, so an asset replaces a node of the same name.
        for (const SerPatchNode& node : packSet.nodes)
            if (!node.isUsePPatch) hashes[node.name] = node.hash;
        for (const SerPatchAsset& asset : packSet.assets) hashes[asset.name] = asset.hash;
    }

    // The unpack index, and the packs whose unpacked file is missing.
    SetTipsProgress(10);
    std::shared_ptr<kiln::net::WebRequest> index = Request(UnpackdMD5Path);
    kiln::AsyncOperationRef waitIndex = index;
    co_yield waitIndex;
    Log::KilnLine("[UnpackPatches] read :" + std::string(UnpackdMD5Path));
    // A run that failed half-way left its entries; this run knows only the index it reads.
    state.UnpackedMd5.clear();
    std::vector<std::string> missing;
    {
        const std::vector<std::string_view> lines = Lines(Body(*index));
        // Takes two lines a step, key then path. A key without its path is an error here, unlike
        // the odd last line that ReadPackCfg ignores.
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            const std::string key(lines[i]);
            CheckName(UnpackdMD5Path, key);
            if (i + 1 >= lines.size())
                throw UnpackError(std::string(UnpackdMD5Path) + " ends before the path of the pack " + key);
            const std::string path(lines[i + 1]);
            CheckName(UnpackdMD5Path, path);
            state.UnpackedMd5[key] = path;
            // With the error_code form, a path that cannot be examined counts as missing and gets
            // unpacked, where the other form would throw.
            std::error_code error;
            if (!std::filesystem::is_regular_file(JoinPath(unpackFolder, path), error))
                missing.push_back(key);
        }
    }

    // The pack list.
    std::shared_ptr<kiln::net::WebRequest> list = Request(PackedCfgPath);
    kiln::AsyncOperationRef waitList = list;
    co_yield waitList;
    Log::KilnLine("[UnpackPatches] read :" + std::string(PackedCfgPath));
    SetTipsProgress(15);
    std::vector<std::string> keys;
    for (std::string_view line : Lines(Body(*list))) {
        CheckName(PackedCfgPath, line);
        keys.emplace_back(line);
    }

    // Every pack's configuration, registered again at every start.
    state.configs.clear();
    // Guards the division below as well as the loop.
    if (!keys.empty()) {
        // Integer division spreads 85 points: 10 packs advance by 8 each and end at 95, while more
        // than 85 packs advance by 0 and the value stays at 15.
        const int step = (100 - 15) / static_cast<int>(keys.size());
        Log::KilnLine("[UnpackPatches] read packed cfg");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SetTipsMsg(fmt::format(fmt::runtime(LangMgr::GetLang(LangMgr::LangTable::ResCompressMsg2)), i + 1,
                                   keys.size()));
            SetTipsProgress(TipsProgress() + step);
            // ReadPackCfg fills this entry through references while it runs. std::map does not
            // move its nodes, so the references stay good as further entries are added.
            PackCfg& cfg = state.configs[keys[i]];
            // The reader appends, so a key listed twice would otherwise hold its files twice and
            // list double the length.
            cfg = {};
            kiln::Routine read = ReadPackCfg(keys[i], cfg.files, cfg.sizes);
            co_yield std::move(read);
            // Registers the location before the pack is necessarily there; the loop over the
            // missing packs below creates the file. UnpackedPath throws here for a key that the
            // index lacks.
            ParseCfg(JoinPath(unpackFolder, UnpackedPath(keys[i])), cfg.files, cfg.sizes);
        }
    }

    // The packs that are not unpacked yet, out of the patch expansion file when the store delivered one.
    if (!missing.empty()) {
        const int count = static_cast<int>(missing.size());
        const std::optional<std::string> obb = obb_downloader::Downloader::Get().GetPatchOBBPath();
        std::unique_ptr<ExpansionArchive> archive;
        if (obb) {
            Log::KilnLine("begin unpack dirty pack from obb");
            // Opened once for the whole loop, and just when some pack is missing. The routine's
            // frame owns it, so it outlives the routines that get the bare pointer.
            archive = std::make_unique<ExpansionArchive>(*obb);
        }
        Log::KilnLine("begin unpack dirty pack");
        SetTipsProgress(0);
        for (int j = 0; j < count; ++j) {
            // Three packs give 32, 65 and 98; the last two points are left for the end of the run.
            SetTipsProgress((j + 1) * 98 / count);
            SetTipsMsg(fmt::format(fmt::runtime(LangMgr::GetLang(LangMgr::LangTable::ResCompressMsg3)), j + 1,
                                   count));
            const std::string& key = missing[j];
            kiln::Routine one = DecompressFrom(archive.get(), key, JoinPath(unpackFolder, UnpackedPath(key)));
            co_yield std::move(one);
        }
    }

    SetTipsProgress(100);
    SetTipsMsg(LangMgr::GetLang(LangMgr::LangTable::ResCompressMsg4));
    state.UnpackedMd5.clear();
    Log::KilnLine(fmt::format("decompress patches [[[ TOTAL ]]]  cost: {}", SecondsSince(start)));
}

kiln::Routine ReadPackCfg(std::string file, std::vector<std::string>& files,
                          std::vector<std::int32_t>& fileSize) {
    const std::string name = Format(PakCfgFmt, file);
    std::shared_ptr<kiln::net::WebRequest> request = Request(name);
    Log::KilnLine(fmt::format("[UnpackPatches] ReadPackCfg {} cfg path: {}", file, request->Url()));
    kiln::AsyncOperationRef wait = request;
    co_yield wait;
    const std::vector<std::string_view> lines = Lines(Body(*request));
    // Stops before a name that has no size line, so an odd last line is ignored.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].empty() || lines[i + 1].empty()) break;
        const std::optional<std::int32_t> size = ParseSize(lines[i + 1]);
        // A negative size would move the next file before this one.
        if (!size || *size < 0) {
            kiln::debug::Warning("Failed to parse file size:" + std::string(lines[i]));
            // Entries read so far are kept. The listed length is then too short, so Expand refuses
            // a pack whose header gives the full length.
            break;
        }
        CheckName(name, lines[i]);
        files.emplace_back(lines[i]);
        // Added together with the name, after the checks, so the two lists stay the same length.
        fileSize.push_back(*size);
    }
}

// Offsets are running sums over both kinds of member: sizes 100, 40 and 10 lie at 0, 100 and 140,
// whichever of them are pack items. A pack item name registered before is replaced by the newer
// location.
void ParseCfg(const std::string& packedFile, const std::vector<std::string>& files,
              const std::vector<std::int32_t>& fileSize) {
    Log::KilnLine("[UnpackPatches] ParseCfg: " + packedFile);
    State& state = Get();
    std::vector<std::string> bundles;
    std::vector<std::uint64_t> offsets;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < files.size() && i < fileSize.size(); ++i) {
        if (IsPackItem(files[i]))
            state.P2PItems[files[i]] = PackedFileItem{packedFile, fileSize[i], offset};
        else {
            bundles.push_back(files[i]);
            offsets.push_back(offset);
        }
        offset += static_cast<std::uint64_t>(std::max(fileSize[i], 0));
    }
    // Handed over in one call, with the two lists parallel: offsets[i] belongs to bundles[i].
    if (!bundles.empty()) TarBundleMgr::AddCominbeInfo(packedFile, bundles, offsets);
}

kiln::Routine DecompressOne(std::string file, std::string outPath) {
    const Clock::time_point start = Clock::now();
    Log::KilnLine("[UnpackPatches] DecompressOne: begin decompress:\t" + file);
    std::shared_ptr<kiln::net::WebRequest> request = Request(Format(PakPathFmt, file));
    kiln::AsyncOperationRef wait = request;
    co_yield wait;
    const std::string empty;
    // A failed request counts as empty content, which the length check below turns into an
    // UnpackError carrying the request's error text.
    const std::string& content = request->Error().empty() ? request->Text() : empty;
    if (content.empty()) Log::KilnError(fmt::format("can not read packed file:{} {}", file, outPath));
    if (content.size() < 8)
        throw UnpackError(request->Url() + ": the packed file is shorter than its 8-byte header" +
                          (request->Error().empty() ? "" : " (" + request->Error() + ")"));
    Expand(file, content, outPath, request->Url(), start);
}

kiln::Routine DecompressOneObb(std::string file, std::string outPath, ExpansionArchive& zipSource) {
    const Clock::time_point start = Clock::now();
    Log::KilnLine("[UnpackPatches] DecompressOne: begin decompress:\t" + file);
    // The entry lies at the root of the archive, without the folder that PakPathFmt puts before it
    // in the package.
    const std::string entry = file + ".pak";
    std::optional<std::string> content = zipSource.ReadPackedFile(entry);
    if (!content) throw UnpackError(entry + " not found in Zip");
    // This address goes into log messages; the bytes come from the archive.
    const std::string address = Address(Format(PakPathFmt, file));
    if (content->size() < 8) throw UnpackError(entry + ": the packed file is shorter than its 8-byte header");
    Expand(file, *content, outPath, address, start);
    // Nothing here waits, so this statement is what makes the function a routine.
    co_return;
}

int lzma_decompress(std::span<const std::uint8_t> compressed, std::uint32_t len,
                    std::span<std::uint8_t> uncompressed, std::uint32_t len2) {
    // The native call takes no separate output length, so the agreement between len2 and the
    // buffer is checked here.
    if (uncompressed.size() != len2) return vq::LzmaWrongLength;
    // The leading colons reach the global function; without them the name would find this
    // four-argument one.
    return ::lzma_decompress(compressed, len, uncompressed);
}

void BeginP2P() {}

std::string ReadP2PItem(std::string_view file) {
    State& state = Get();
    const std::string name(file);
    auto item = state.P2PItems.find(name);
    // Both conditions matter: taking a name out of Patch2hash sends later reads to the patches
    // folder, although the item is still registered.
    if (state.Patch2hash->contains(name) && item != state.P2PItems.end()) {
        const PackedFileItem& where = item->second;
        std::ifstream& stream = state.P2pFileCache[where.File];
        if (!stream.is_open()) stream.open(where.File, std::ios::binary);
        if (!stream.is_open()) {
            // The lookup above has already put a closed stream into the cache; it is removed so
            // that a failed open leaves no entry behind.
            state.P2pFileCache.erase(where.File);
            throw UnpackError(where.File + ": the unpacked pack holding " + name + " cannot be opened");
        }
        // The stream is reused, and an earlier short read may have left its fail bit set, which
        // would make the seeks fail.
        stream.clear();
        stream.seekg(0, std::ios::end);
        const auto length = static_cast<std::uint64_t>(std::max<std::streamoff>(stream.tellg(), 0));
        // A pack that lost its tail holds the item no longer; nothing is made of its size then.
        if (where.Size < 0 || where.Offset + static_cast<std::uint64_t>(where.Size) > length) {
            Log::KilnError("unmatch size");
            throw UnpackError(fmt::format("{}: {} lies at {} with {} bytes, past the pack's {} bytes",
                                          where.File, name, where.Offset, where.Size, length));
        }
        std::string bytes(static_cast<std::size_t>(where.Size), '\0');
        stream.seekg(static_cast<std::streamoff>(where.Offset));
        stream.read(bytes.data(), where.Size);
        if (stream.gcount() != where.Size) {
            Log::KilnError("unmatch size");
            throw UnpackError(where.File + ": " + name + " cannot be read whole");
        }
        return bytes;
    }
    CheckName("the patches folder", file);
    return kiln::io::ReadFile(JoinPath(BundleLoaderPaths::Get().PatchPath, file));
}

void EndP2P() {
    State& state = Get();
    for (auto& [path, stream] : state.P2pFileCache) stream.close();
    state.P2pFileCache.clear();
    // From here on ReadP2PItem finds no item and reads from the patches folder, until ParseCfg
    // registers packs again.
    state.P2PItems.clear();
}

}  // namespace UnpackPatches
}  // namespace hbr::res

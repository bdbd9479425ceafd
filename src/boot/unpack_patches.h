#pragma once
// First-run unpacking of the packed patches that the app package carries, and the reader of the files
// inside them.
//
// The package may carry resource files LZMA-packed, so that a fresh install need not download them. Each
// run of the update routine reads which files the packs supply (the pack set manifest), which packs are
// not unpacked yet (the unpack index) and where each file lies in its unpacked pack (the pack
// configurations); it registers data files as pack items for ReadP2PItem and bundles as members of a
// combined bundle file for the bundle loader, and unpacks the packs whose unpacked file is missing, from
// the store's patch expansion file when there is one, else from the package. Main thread, inside the
// update routine.
//
// Package files, all read through web requests of the package's streaming-assets address:
//   extra_patch/pack_cfg/res_patch_p2p.json   the pack set manifest (else res_patch.json): a patch
//                                             manifest whose nodes and assets the packs supply
//   extra_patch/pack_cfg/unpacked_md5.bytes   pairs of lines: a pack key, the path of its unpacked file
//                                             relative to "unpack" in the patches folder
//   extra_patch/pack_cfg/packed_patches.bytes one pack key a line
//   extra_patch/pack_cfg/<key>                pairs of lines: a file name, its size in bytes; the files
//                                             lie back to back in the unpacked pack, the first at 0
//   extra_patch/packed_patches/<key>.pak      unpacked and packed length (unsigned 32-bit big-endian),
//                                             then the stream as `xz --format=lzma` writes it
// Lines end at LF or CR LF. A file of a configuration whose name ends with ".base", ".json" or ".bytes" is
// a pack item; any other is a bundle.
//
// What the packs may not do: a name in any of these documents that would leave its folder makes the
// document bad (an error of the unpack step); an unpacked pack must be exactly as long as its
// configuration lists, and each file of it that the pack set manifest lists must have the md5 it gives,
// or the pack is not written (and is tried again at the next start).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/core/routine.h"

namespace hbr::res {

/// An unpack step that cannot go on, which ends the update routine with its retry box: a key of the pack
/// list that the unpack index lacks, a packed file shorter than its header, a patch expansion file without
/// the pack, a document that is malformed or names a file outside its folder.
class UnpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The store's patch expansion file, opened as a zip archive; closed with the object.
class ExpansionArchive {
public:
    /// Opens the file at `path`. Throws UnpackError naming it.
    explicit ExpansionArchive(const std::string& path);
    ~ExpansionArchive();
    ExpansionArchive(const ExpansionArchive&) = delete;
    ExpansionArchive& operator=(const ExpansionArchive&) = delete;

    /// The packed patch file in entry `entry`, read in pieces of 2048 bytes and no further than its
    /// header's packed length asks; none when the archive has no such entry. Throws UnpackError when the
    /// entry is damaged.
    std::optional<std::string> ReadPackedFile(const std::string& entry);

private:
    struct Archive;
    std::unique_ptr<Archive> archive;
    std::string path;
};

namespace UnpackPatches {

inline constexpr std::string_view NATIVE_DLL = "kiln_vq";  ///< The helper library behind lzma_decompress.
inline constexpr std::string_view UnpackdMD5Path = "extra_patch/pack_cfg/unpacked_md5.bytes";
inline constexpr std::string_view AssetCfgPathP2P = "extra_patch/pack_cfg/res_patch_p2p.json";
inline constexpr std::string_view AssetCfgPath = "extra_patch/pack_cfg/res_patch.json";
inline constexpr std::string_view PackedCfgPath = "extra_patch/pack_cfg/packed_patches.bytes";
inline constexpr std::string_view PakPathFmt = "extra_patch/packed_patches/{0}.pak";
inline constexpr std::string_view PakCfgFmt = "extra_patch/pack_cfg/{0}";

enum class UncompressError : int { OK = 0 };

/// Where one pack item lies.
struct PackedFileItem {
    std::string File;          ///< Full path of the unpacked pack.
    std::int32_t Size = 0;     ///< Bytes.
    std::uint64_t Offset = 0;  ///< Inside the unpacked pack.
};

/// File name to md5 text.
using FileHashes = std::unordered_map<std::string, std::string>;

/// The progress hook (0 to 100) and the status text hook; the update pass sets them around Unpack.
std::function<void(int)>& OnUnpackProgress();
std::function<void(std::string_view)>& OnUnpackTips();
/// Hands the text to the tips hook, when one is set.
void SetTipsMsg(std::string_view text);
/// The last progress value, 0 at first use.
int TipsProgress();
/// Hands the value to the progress hook, when one is set, and keeps it.
void SetTipsProgress(int value);

/// The files that the unpacked packs supply, with their md5, for the process. The update pass holds the
/// same map as its packaged-extras map: it adds to it, and what it removes is no longer read from a pack.
const std::shared_ptr<FileHashes>& Patch2hash();
/// The unpack index as read this run: pack key to relative path. Emptied at the end of each Unpack.
const std::map<std::string, std::string>& UnpackedMd5();
/// The pack items, by file name.
const std::unordered_map<std::string, PackedFileItem>& P2PItems();

/// The whole run, as a routine for the update routine's runner (it yields web requests and routines to
/// run in place); `outPath` is the patches folder. Throws UnpackError for the errors above.
kiln::Routine Unpack(std::string outPath);
/// Reads the configuration of pack `file` into the two lists (which the caller keeps alive while the
/// routine runs in place). A missing configuration reads as empty.
kiln::Routine ReadPackCfg(std::string file, std::vector<std::string>& files,
                          std::vector<std::int32_t>& fileSize);
/// Registers the files of the unpacked pack `packedFile`: pack items, and the bundles at once as members
/// of a combined bundle file.
void ParseCfg(const std::string& packedFile, const std::vector<std::string>& files,
              const std::vector<std::int32_t>& fileSize);
/// Unpacks pack `file` of the app package into `outPath`.
kiln::Routine DecompressOne(std::string file, std::string outPath);
/// Unpacks pack `file` out of the patch expansion file into `outPath`, all in its first step.
kiln::Routine DecompressOneObb(std::string file, std::string outPath, ExpansionArchive& zipSource);
/// The native decompressor: `compressed` is the whole packed file from its first header byte, `len` the
/// packed length, `uncompressed` exactly `len2` bytes. 0 (UncompressError::OK) on success.
int lzma_decompress(std::span<const std::uint8_t> compressed, std::uint32_t len,
                    std::span<std::uint8_t> uncompressed, std::uint32_t len2);

/// Marks the start of a batch of pack reads.
void BeginP2P();
/// The whole file `file`: from its unpacked pack when Patch2hash lists it and it is a pack item, else
/// from the patches folder. Throws UnpackError for a name that leaves the patches folder and for a pack
/// item that its pack no longer holds whole ("unmatch size" on the error log), and std::system_error for
/// a file that cannot be read.
std::string ReadP2PItem(std::string_view file);
/// Closes the streams that ReadP2PItem opened and forgets the pack items; Patch2hash stays.
void EndP2P();

}  // namespace UnpackPatches
}  // namespace hbr::res

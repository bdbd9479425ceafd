/*
 * Builds one output file from ranges of a base file and a patch file. Both inputs are read into
 * memory, a first loop checks the segments and a second one copies them, so a bad list ends in an
 * exception before the target or its folder is touched.
 */
#include "boot/check_res2.h"

#include <filesystem>
#include <limits>

#include "boot/unpack_patches.h"
#include "kiln/io/file_writer.h"

namespace hbr {

void CheckRes2::ApplyPatch(const std::string& bn1, const std::string& bn2,
                           const std::vector<BDPatchInfo>& patchInfo, const std::string& tar_path) {
    const std::string base = res::UnpackPatches::ReadP2PItem(bn1);
    const std::string patch = res::UnpackPatches::ReadP2PItem(bn2);

    // Files taking part are below 2 GiB, the output too; a list that repeats a range can ask for more.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < patchInfo.size(); ++i) {
        const BDPatchInfo& segment = patchInfo[i];
        const std::string& source = segment.isPatch ? patch : base;
        const std::string& name = segment.isPatch ? bn2 : bn1;
        // Negative values are turned away first, since the casts would make them huge; the
        // unsigned 64-bit sum then cannot wrap. A segment may end exactly at the source's end: of
        // 100 bytes, offset 90 with size 10 passes and size 11 throws.
        if (segment.offset < 0 || segment.size < 0 ||
            static_cast<std::uint64_t>(segment.offset) + static_cast<std::uint64_t>(segment.size) >
                source.size())
            throw PatchError(tar_path + ": segment " + std::to_string(i) + " (offset " +
                             std::to_string(segment.offset) + ", size " + std::to_string(segment.size) +
                             ") lies outside " + name + ", which has " + std::to_string(source.size()) +
                             " bytes");
        total += static_cast<std::uint64_t>(segment.size);
        // Tested after each addition, so the sum stops growing long before it could overflow.
        if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw PatchError(tar_path + ": the segments make an output of 2 GiB or more");
    }

    // An empty segment list passes the checks and writes an empty file.
    std::string output;
    output.reserve(static_cast<std::size_t>(total));
    for (const BDPatchInfo& segment : patchInfo) {
        const std::string& source = segment.isPatch ? patch : base;
        output.append(source, static_cast<std::size_t>(segment.offset),
                      static_cast<std::size_t>(segment.size));
    }
    const std::filesystem::path target(tar_path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    kiln::io::WriteFileAtomically(target, output);
}

}  // namespace hbr

/*
 * Builds patches with pack::MakeBinaryPatch, applies them with CheckRes2::ApplyPatch and compares
 * the rebuilt files byte for byte. A segment holds an offset, a size and a flag that picks the
 * source, true for the patch file and false for the base, and the output is the segments joined in
 * list order. The base and patch are named inside the patch folder, while the output is a full
 * path. Hand-written segment lists then check the copying order, and bad ones check that a refusal
 * throws and leaves the folder as it was.
 */
#include <set>

#include <gtest/gtest.h>

#include "boot/check_res2.h"
#include "boot/unpack_patches.h"
#include "boot_fixture.h"
#include "native/kiln_vq.h"
#include "tools/pack/binary_patch.h"

namespace hbr::test {
namespace {

class ApplyPatchTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        Write("pack.json", R"({ "tree": [] })");
        Package();
        // Put and ApplyPatch both work in this folder, so it has to exist before a test starts.
        std::filesystem::create_directories(PatchPath());
    }
    std::filesystem::path InPatches(const std::string& name) const { return PatchPath() + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const { WriteFile(InPatches(name), bytes); }
    /// Applies `patch` made from base file `base`, writing `output`.
    void Apply(const pack::BinaryPatch& patch, const std::string& base, const std::string& output) const {
        // The patch bytes must be on disk before the call, since ApplyPatch takes their file name
        // and only the segments are passed in memory.
        Put(base + ".patch.bytes", patch.patch);
        CheckRes2::ApplyPatch(base, base + ".patch.bytes", patch.segments, InPatches(output).string());
    }
};

TEST_F(ApplyPatchTest, AForwardPatchThenItsReverseGiveBackTheBaseByteForByte) {
    // A newer file with an edit, an insertion, a deletion, a moved block and a new tail.
    const std::string base = Noise(300000, 1);
    // The edits run one after another, so each offset counts in the text as already changed: the
    // erase at 120000 comes after 3000 bytes were inserted before it.
    std::string newer = base;
    newer.replace(1000, 20, "twenty changed bytes");
    newer.insert(50000, Noise(3000, 2));
    newer.erase(120000, 7000);
    newer += base.substr(10000, 40000) + Noise(500, 3);

    const pack::BinaryPatch forward = pack::MakeBinaryPatch(base, newer);
    EXPECT_EQ(pack::MakeBinaryPatch(base, newer).segments.size(), forward.segments.size());
    EXPECT_EQ(pack::MakeBinaryPatch(base, newer).patch, forward.patch);  // The same input, the same patch.
    // The new bytes are 20 + 3000 + 500 = 3520, under the limit of 4600. The 40000 bytes repeated
    // at the end must therefore be taken from the base, or the patch would be far too large.
    EXPECT_LT(forward.patch.size(), 4000u + 500u + 100u);                // Only what the base lacks.

    Put("a.j.base", base);
    Apply(forward, "a.j.base", "a.j");
    ASSERT_EQ(ReadFile(InPatches("a.j")), newer);

    // The way back starts from the file just rebuilt, and the patch has to carry the 7000 bytes
    // that the newer file lost.
    const pack::BinaryPatch reverse = pack::MakeBinaryPatch(newer, base);
    Apply(reverse, "a.j", "a.j.rebuilt");
    EXPECT_EQ(ReadFile(InPatches("a.j.rebuilt")), base);

    // Files too short to share a run, and empty ones, still round-trip.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"abc", "abcd"}, {"", "x"}, {"xyz", ""}}) {
        Put("s.base", from);
        Apply(pack::MakeBinaryPatch(from, to), "s.base", "s");
        EXPECT_EQ(ReadFile(InPatches("s")), to);
    }
}

TEST_F(ApplyPatchTest, SegmentsAreCopiedAsListedInAnyOrder) {
    Put("six.base", "ABCDEF");
    Put("six.patch", "xyz");
    // In the first case offset 4 gives 'EF' and offset 0 gives 'ABCD', so segments may go
    // backwards. In the second, the same range is copied twice, a size of 0 adds nothing, and the
    // patch's three bytes close the output.
    const struct {
        std::vector<BDPatchInfo> segments;
        const char* output;
    } cases[] = {
        {{{4, 2, false}, {0, 4, false}}, "EFABCD"},
        {{{1, 2, false}, {1, 2, false}, {2, 0, false}, {0, 3, true}}, "BCBCxyz"},
        {{{0, 3, true}}, "xyz"},  // Only from the patch file; the base must still exist.
        {{}, ""},
    };
    for (const auto& c : cases) {
        CheckRes2::ApplyPatch("six.base", "six.patch", c.segments, InPatches("six").string());
        EXPECT_EQ(ReadFile(InPatches("six")), c.output);
    }
    std::filesystem::remove(InPatches("six.base"));
    EXPECT_ANY_THROW(
        CheckRes2::ApplyPatch("six.base", "six.patch", {{0, 3, true}}, InPatches("six").string()));
}

TEST_F(ApplyPatchTest, ABadSegmentOrNameIsRefusedAndTheOutputStaysAsItWas) {
    Put("b.base", "0123456789");
    Put("b.patch", "abc");
    Put("b", "the old output");
    // Segments are numbered from 0 in the message, and 8 + 3 = 11 passes the base's 10 bytes. The
    // offset 2147483647 plus 1 would wrap in 32 bits and must still count as outside. The
    // '../patches/' name leads back to the same folder, yet it is refused for its form.
    const struct {
        const char* base;
        const char* patch;
        std::vector<BDPatchInfo> segments;
        const char* says;
    } cases[] = {
        {"b.base",
         "b.patch",
         {{0, 4, false}, {8, 3, false}},
         "segment 1 (offset 8, size 3) lies outside b.base"},
        {"b.base", "b.patch", {{1, 3, true}}, "lies outside b.patch, which has 3 bytes"},
        {"b.base", "b.patch", {{-1, 2, false}}, "offset -1"},
        {"b.base", "b.patch", {{0, -2, true}}, "size -2"},
        {"b.base", "b.patch", {{2147483647, 1, false}}, "lies outside"},
        {"../patches/b.base", "b.patch", {{0, 1, false}}, "leaves its folder"},
        {"b.base", "/etc/hostname", {{0, 1, true}}, "leaves its folder"},
        {"missing.base", "b.patch", {{0, 1, true}}, "missing.base"},
    };
    for (const auto& c : cases) {
        try {
            CheckRes2::ApplyPatch(c.base, c.patch, c.segments, InPatches("b").string());
            ADD_FAILURE() << c.says;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        // Some lists begin with a valid segment, so this also shows that nothing is written to the
        // output before a later one is refused.
        EXPECT_EQ(ReadFile(InPatches("b")), "the old output");
    }
    // An output of 2 GiB or more is refused before anything is made: 300 copies of a 8 MiB base.
    Put("big.base", std::string(8 << 20, 'z'));
    // 300 times 8388608 is 2516582400 bytes, beyond the 2147483647 that a signed 32-bit size can
    // hold, although each segment is valid by itself.
    const std::vector<BDPatchInfo> many(300, BDPatchInfo{0, 8 << 20, false});
    EXPECT_THROW(CheckRes2::ApplyPatch("big.base", "b.patch", many, InPatches("b").string()), PatchError);
    EXPECT_EQ(ReadFile(InPatches("b")), "the old output");
    // No half-made file is left behind.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PatchPath()))
        names.insert(entry.path().filename().string());
    // Exactly the four files the test put there may remain; a leftover temporary file would appear
    // as a fifth name.
    EXPECT_EQ(names, (std::set<std::string>{"b", "b.base", "b.patch", "big.base"}));
}

}  // namespace
}  // namespace hbr::test

/*
 * Tests the bundle container below the level of assets: names and bytes go in through the writer
 * and come back through BundleFile. It covers lookup, equal output for equal input, bundles inside
 * larger files and packages, and how little is read for one entry. The rest damages bundles on
 * purpose and expects a BundleError that names the file, never wrong content.
 */
#include "kiln/assets/bundle_file.h"

#include <random>

#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "zip_builder.h"

namespace {

using test::Entries;

class BundleFileTest : public test::AssetsTest {};

/// Text that zstd cannot shrink, so that sizes on disk are what they seem.
std::string Noise(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes in each run, since the standard lays down this generator's
    // output. Each call's value is cut to its lowest eight bits.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST_F(BundleFileTest, EntriesComeBackAsWrittenAndTheSameInputGivesTheSameBytes) {
    // A plain text, a name with a capital, an empty entry and 5000 bytes that do not compress.
    const Entries entries = {{"assets/resources/a.txt", "alpha"},
                             {"assets/resources/ui/Main.template", "{ \"name\": \"Main\" }"},
                             {"assets/resources/empty.bytes", ""},
                             {"assets/resources/noise.bytes", Noise(5000, 1)}};
    const std::string path = WriteBundle("a.j", entries);
    auto file = kiln::BundleFile::Open(path);
    ASSERT_EQ(file->Entries().size(), 4u);
    // Reads with the names as given, so "Main.template" must be found although it is stored in
    // lower case.
    for (const auto& [name, bytes] : entries) EXPECT_EQ(file->Read(name), bytes) << name;
    // Names are stored in lower case and found in any case.
    EXPECT_EQ(file->Find("ASSETS/resources/ui/main.template")->name, "assets/resources/ui/main.template");
    // Find answers a missing name with null, while Read throws.
    EXPECT_EQ(file->Find("assets/resources/missing.txt"), nullptr);
    EXPECT_THROW(file->Read("assets/resources/missing.txt"), kiln::BundleError);

    // Takes the same argument as the writer in BundleBytes, so that only the order of adding
    // differs. The bytes must not depend on that order.
    kiln::BundleWriter reversed(3);
    for (auto at = entries.rbegin(); at != entries.rend(); ++at) reversed.Add(at->first, at->second);
    EXPECT_EQ(reversed.Finish(), BundleBytes(entries));
}

TEST_F(BundleFileTest, TheWriterRefusesNamesThatCouldEscapeOrCollide) {
    kiln::BundleWriter writer;
    // Takes the name that "ASSETS/A.TXT" in the list below collides with once case is ignored. The
    // other names are refused for their form: empty, a leading slash, "..", a backslash, and an
    // empty part between two slashes.
    writer.Add("assets/a.txt", "");
    for (const char* name : {"", "/assets/a", "assets/../x", "assets\\a", "assets//a", "ASSETS/A.TXT"})
        EXPECT_THROW(writer.Add(name, "x"), std::invalid_argument) << name;
}

TEST_F(BundleFileTest, BundlesOpenAtTheirOffsetInACombinedFile) {
    const std::string first = BundleBytes({{"assets/one.txt", "first"}});
    const std::string second = BundleBytes({{"assets/two.txt", "second"}});
    // Four bytes of junk put the first bundle at offset 4, and the second at 4 plus the length of
    // the first.
    const std::string path = Write("combined.j", "junk" + first + second);
    auto one = kiln::BundleFile::Open(path, 4);
    auto two = kiln::BundleFile::Open(path, 4 + first.size());
    EXPECT_EQ(one->Read("assets/one.txt"), "first");
    EXPECT_EQ(two->Read("assets/two.txt"), "second");
    // The length is that of the bundle itself, not of what remains in the file after its offset.
    EXPECT_EQ(one->Length(), first.size());
    EXPECT_EQ(two->Label(), path + "@" + std::to_string(4 + first.size()));
    // Not a bundle's start: an error naming the file and the offset.
    try {
        // One byte into the first bundle, so the data there does not begin like a bundle.
        kiln::BundleFile::Open(path, 5);
        FAIL() << "no bundle starts at 5";
    } catch (const kiln::BundleError& error) {
        EXPECT_NE(std::string(error.what()).find(path + "@5"), std::string::npos) << error.what();
    }
}

TEST_F(BundleFileTest, ReadingOneEntryReadsThatEntryAndNotTheRest) {
    const std::string path =
        WriteBundle("big.j", {{"assets/small.txt", "just this"}, {"assets/huge.bytes", Noise(4 << 20, 2)}});
    auto file = kiln::BundleFile::Open(path);
    // Taken after opening, so that the difference below is the cost of the read alone.
    const std::uint64_t opened = file->BytesRead();
    // The second entry alone is 4,194,304 bytes that do not compress, so staying under 200 shows
    // that opening touches no content.
    EXPECT_LT(opened, 200u);  // The header and the table of two names.
    file->Read("assets/small.txt");
    EXPECT_EQ(file->BytesRead() - opened, file->Find("assets/small.txt")->storedSize);
}

TEST_F(BundleFileTest, ATruncatedBundleIsAnErrorNamingTheFile) {
    // The 300 bytes of noise keep the bundle well over 60 bytes long, so each length below is a
    // real cut, down to one that lacks just the last byte.
    const std::string bytes = BundleBytes({{"assets/a.txt", "alpha"}, {"assets/b.txt", Noise(300, 3)}});
    for (std::size_t keep :
         {std::size_t(0), std::size_t(10), std::size_t(31), std::size_t(60), bytes.size() - 1}) {
        const std::string path = Write("cut.j", bytes.substr(0, keep));
        try {
            kiln::BundleFile::Open(path);
            FAIL() << "a bundle cut to " << keep << " bytes opened";
        } catch (const kiln::BundleError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    // A file that does not exist is reported with the same exception type as a damaged one.
    EXPECT_THROW(kiln::BundleFile::Open((folder / "missing.j").string()), kiln::BundleError);
}

TEST_F(BundleFileTest, EveryFlippedBitIsCaughtOrHarmless) {
    // Any single altered bit either stops the open, fails the read of the entry it hits, or leaves
    // every entry as written; it never crashes and never yields altered content.
    const Entries entries = {{"assets/a.txt", "alpha alpha alpha"}, {"assets/b.bytes", Noise(64, 4)}};
    const std::string bytes = BundleBytes(entries);
    const std::string path = (folder / "flip.j").string();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Flips one bit in each byte, moving along with the position: byte 0 has bit 0 flipped,
        // byte 10 has bit 2, as 10 % 8 is 2.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
        Write("flip.j", damaged);
        std::shared_ptr<const kiln::BundleFile> file;
        try {
            file = kiln::BundleFile::Open(path);
        } catch (const kiln::BundleError&) {
            // Refusing to open is a good outcome. Only BundleError is caught, so another exception
            // type would fail the test.
            continue;
        }
        for (const auto& [name, content] : entries) {
            try {
                // A read that throws lands in the handler below. One that returns must give the
                // original bytes, also for the entry that was not hit.
                EXPECT_EQ(file->Read(name), content) << "bit " << at;
            } catch (const kiln::BundleError& error) {
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
            }
        }
    }
}

TEST_F(BundleFileTest, ABundleStoredInAZipPackageOpensThroughItsPackageAddress) {
    const std::string bundle = BundleBytes({{"assets/resources/a.txt", "in the zip"}});
    const std::filesystem::path zip = folder / "app.zip";
    hbr::test::WriteZip(zip, {{"assets/bundles/a.j", bundle}, {"assets/settings.json", "{}"}});
    // Two spellings of one address: the path of the zip, "!" and the entry, or the jar form, which
    // has a slash after the "!".
    for (const std::string& address :
         {zip.string() + "!assets/bundles/a.j", "jar:file://" + zip.string() + "!/assets/bundles/a.j"}) {
        auto file = kiln::BundleFile::Open(address);
        EXPECT_EQ(file->Read("assets/resources/a.txt"), "in the zip") << address;
    }
    // A folder package takes the same form.
    Write("package/assets/bundles/b.j", bundle);
    auto file = kiln::BundleFile::Open((folder / "package").string() + "!assets/bundles/b.j");
    EXPECT_EQ(file->Read("assets/resources/a.txt"), "in the zip");
    // The zip is there but the entry is not, which is the same kind of error as a missing file.
    EXPECT_THROW(kiln::BundleFile::Open(zip.string() + "!assets/bundles/none.j"), kiln::BundleError);
}

}  // namespace

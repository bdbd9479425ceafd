/*
 * Builds small game packages, runs the unpack step on them and checks the unpacked files, the
 * progress and the log. Unpack writes each pack into the patches folder and registers its
 * contents: bundles with TarBundleMgr, other items with P2PItems, and the md5s of both in
 * Patch2hash. These registries belong to the process, so a test that plays a second start first
 * calls EndP2P and, where bundles matter, TarBundleMgr::Clear. Items are read between BeginP2P and
 * EndP2P. Damaged pack data is logged and skipped, while a faulty document or a missing file stops
 * the step with an UnpackError.
 */
#include "boot/unpack_patches.h"

#include <sstream>

#include <gtest/gtest.h>

#include "boot/lang_mgr.h"
#include "boot_fixture.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/text_asset.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "log_capture.h"
#include "native/kiln_vq.h"
#include "native/obb_downloader/obb_downloader.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"
#include "zip_builder.h"

namespace hbr::test {
namespace {

namespace Unpacking = res::UnpackPatches;

/// A game of three bundles in three packs: ui.j travels in res_1 with a base copy of mats.j, art.j in
/// res_2, and res_3 holds a base copy of art.j.
class UnpackTest : public BootTest {
protected:
    // The bundles are built from the files written here, so a test can make a later release by
    // writing other contents and calling Package again.
    void SetUp() override {
        BootTest::SetUp();
        kiln::RegisterAssetTypes();
        Write("pack.json", R"({
            "tree": [ { "from": "game", "to": "" } ],
            "bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                         { "name": "mats.j", "assets": [ "resources/mats/" ] },
                         { "name": "art.j", "assets": [ "resources/art/" ] } ],
            "packs": [ { "key": "res_1", "bundles": [ "ui.j" ], "bases": [ "mats.j" ] },
                       { "key": "res_2", "bundles": [ "art.j" ] },
                       { "key": "res_3", "bases": [ "art.j" ] } ] })");
        Write("game/resources/ui/a.txt", "the panel's text");
        Write("game/resources/mats/b.txt", Noise(5000, 1));
        Write("game/resources/art/c.txt", Noise(70000, 2));
        // Both hooks belong to the process, not to an object, and each SetUp points them at the
        // running fixture.
        Unpacking::OnUnpackProgress() = [this](int value) { progress.push_back(value); };
        Unpacking::OnUnpackTips() = [this](std::string_view text) { tips.emplace_back(text); };
        listener = kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType) {
            engineLog += std::string(message) + "\n";
        });
    }
    void TearDown() override {
        // The callback appends to this fixture's `engineLog`, so it has to go before the fixture
        // does.
        kiln::debug::Unsubscribe(listener);
        BootTest::TearDown();
    }
    // Runs the whole step within the call, so results can be checked on the next line; an
    // UnpackError passes through to the test.
    void Unpack() { RunInPlace(Unpacking::Unpack(PatchPath())); }
    /// Where the installed package's unpack index puts pack `key`.
    std::filesystem::path Unpacked(const std::string& key) const {
        // The index holds two lines for each pack, the key and then its path below "unpack", as in
        // "res_1" and "res_1.unpack". It is read from the package installed now, so the answer can
        // change after a new release.
        std::istringstream index(ReadFile(folder / "package/assets/extra_patch/pack_cfg/unpacked_md5.bytes"));
        for (std::string listed, path; std::getline(index, listed) && std::getline(index, path);)
            if (listed == key) return PatchPath() + "/unpack/" + path;
        // The empty path lets the test continue, with the missing key already reported as a
        // failure.
        ADD_FAILURE() << "the unpack index has no pack " << key;
        return {};
    }
    /// The bytes of the whole bundle `name`, as built.
    const std::string& Bundle(const pack::FileSet& package, const std::string& name) {
        const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
        for (const SerNode& node : manifest.nodes)
            if (node.name == name) hashes[name] = node.hash;
        return package.at("bundles/" + name);
    }
    static std::string Lang(LangMgr::LangTable index) { return std::string(LangMgr::GetLang(index)); }

    std::vector<int> progress;
    std::vector<std::string> tips;
    std::string engineLog;
    std::map<std::string, std::string> hashes;
    int listener = 0;
};

TEST_F(UnpackTest, TheFirstStartUnpacksEveryPackAndRegistersItsItemsAndBundles) {
    const pack::FileSet package = Package();
    EXPECT_FALSE(package.contains("bundles/ui.j"));  // It travels packed.
    EXPECT_FALSE(package.contains("bundles/art.j"));
    Unpack();

    // Reading the configurations takes the bar from 15 to 99 in equal parts: 84 / 3 = 28 for each
    // pack, giving 43, 71 and 99. Unpacking starts again at 0 and goes up to 98, rounded down: 98
    // / 3 gives 32, 196 / 3 gives 65. The final 100 marks the end.
    EXPECT_EQ(progress, (std::vector<int>{10, 15, 43, 71, 99, 0, 32, 65, 98, 100}));
    using enum LangMgr::LangTable;
    // One text opens the step, then each pack is counted once while its configuration is read and
    // once while it is unpacked, and one text closes it.
    EXPECT_EQ(tips,
              (std::vector<std::string>{Lang(ResCompressMsg1), "讀取資源設定檔 1/3", "讀取資源設定檔 2/3",
                                        "讀取資源設定檔 3/3", "首次運行解壓資源(不消耗流量):1/3",
                                        "首次運行解壓資源(不消耗流量):2/3",
                                        "首次運行解壓資源(不消耗流量):3/3", Lang(ResCompressMsg4)}));
    for (const char* key : {"res_1", "res_2", "res_3"})
        EXPECT_TRUE(std::filesystem::exists(Unpacked(key))) << key;
    EXPECT_TRUE(Unpacking::UnpackedMd5().empty());

    // What the packs supply, with the md5 the bundle manifest gives.
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    const res::UnpackPatches::FileHashes& supplied = *Unpacking::Patch2hash();
    // Two whole bundles and two base copies. art.j counts twice, as a bundle in res_2 and as a
    // base in res_3, both with the md5 of the same built file.
    EXPECT_EQ(supplied.size(), 4u);
    EXPECT_EQ(supplied.at("ui.j"), manifest.nodes[0].hash);
    EXPECT_EQ(supplied.at("art.j"), manifest.nodes[2].hash);
    EXPECT_EQ(supplied.at("mats.j.base"), manifest.nodes[1].hash);
    EXPECT_EQ(supplied.at("art.j.base"), manifest.nodes[2].hash);

    // A base copy reads back as the bundle itself.
    Unpacking::BeginP2P();
    EXPECT_EQ(Md5(Unpacking::ReadP2PItem("mats.j.base")), manifest.nodes[1].hash);
    EXPECT_EQ(Unpacking::ReadP2PItem("mats.j.base"), package.at("bundles/mats.j"));
    const std::string art = Unpacking::ReadP2PItem("art.j.base");
    EXPECT_EQ(Md5(art), manifest.nodes[2].hash);
    Unpacking::EndP2P();

    // The packed bundles open inside their unpacked packs.
    std::string file;
    // A value that cannot be right for ui.j, so a call that left the offset untouched would be
    // noticed.
    std::uint64_t offset = 99;
    ASSERT_TRUE(res::TarBundleMgr::GetBundleInfo("ui.j", file, offset));
    EXPECT_EQ(std::filesystem::path(file), Unpacked("res_1"));
    // ui.j is the first file in its pack.
    EXPECT_EQ(offset, 0u);
    // The bundle is opened in place at its offset; it is not extracted to a file of its own.
    kiln::Ref<kiln::AssetBundle> ui = kiln::AssetBundle::LoadFromFile(file, offset);
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->LoadAsset<kiln::TextAsset>("assets/resources/ui/a.txt")->text(), "the panel's text");
    ASSERT_TRUE(res::TarBundleMgr::GetBundleInfo("art.j", file, offset));
    // The base copy from res_3 gives the expected bytes and length for the bundle that lies in
    // res_2.
    EXPECT_EQ(ReadFile(file).substr(offset, art.size()), art);
    EXPECT_FALSE(res::TarBundleMgr::GetBundleInfo("mats.j.base", file, offset));  // A pack item, no bundle.
}

TEST_F(UnpackTest, ALaterStartRegistersThePacksAgainAndUnpacksNothing) {
    pack::FileSet package = Package();
    Unpack();
    const std::string first = ReadFile(Unpacked("res_2"));
    // Drops what the first start registered, so everything found below was registered by the
    // second one.
    Unpacking::EndP2P();
    res::TarBundleMgr::Clear();
    // Without the packed files, a start that needed them would fail.
    for (auto at = package.begin(); at != package.end();)
        at = at->first.ends_with(".pak") ? package.erase(at) : ++at;
    // The index and the configurations are still in the package; only the packed data is gone.
    Install(package);
    progress.clear();
    Unpack();
    // The configurations are read as before, but the run from 0 to 98 is absent because no pack
    // needs unpacking.
    EXPECT_EQ(progress, (std::vector<int>{10, 15, 43, 71, 99, 100}));
    EXPECT_EQ(ReadFile(Unpacked("res_2")), first);
    // The two base copies; the whole bundles are registered with TarBundleMgr instead.
    EXPECT_EQ(Unpacking::P2PItems().size(), 2u);
    std::string file;
    std::uint64_t offset = 0;
    EXPECT_TRUE(res::TarBundleMgr::GetBundleInfo("art.j", file, offset));
}

TEST_F(UnpackTest, APackWhoseFilesChangedUnderItsKeyIsUnpackedAgain) {
    Package();
    Unpack();
    Unpacking::EndP2P();
    res::TarBundleMgr::Clear();
    // Remembered now, because Unpacked reads the index of whichever package is installed.
    const std::filesystem::path before = Unpacked("res_1");
    const std::string unchanged = ReadFile(Unpacked("res_2"));

    // A later release changes both files of res_1 and keeps its key.
    Write("game/resources/ui/a.txt", "the panel's new text");
    Write("game/resources/mats/b.txt", Noise(5000, 9));
    const pack::FileSet package = Package();
    progress.clear();
    Unpack();
    // The key is the same but the path in the index has changed, which is how the step notices
    // that the old unpacked file does not fit.
    EXPECT_NE(Unpacked("res_1"), before);
    // With a single pack to unpack, the bar goes from 0 straight to 98.
    EXPECT_EQ(progress, (std::vector<int>{10, 15, 43, 71, 99, 0, 98, 100}));  // Only res_1.
    EXPECT_EQ(ReadFile(Unpacked("res_2")), unchanged);

    // Its items and bundles are read from the new bytes, not the old pack's.
    Unpacking::BeginP2P();
    EXPECT_EQ(Md5(Unpacking::ReadP2PItem("mats.j.base")), Unpacking::Patch2hash()->at("mats.j.base"));
    Unpacking::EndP2P();
    std::string file;
    std::uint64_t offset = 0;
    ASSERT_TRUE(res::TarBundleMgr::GetBundleInfo("ui.j", file, offset));
    // The look-up must lead to the new file; an entry left from the old pack would open old bytes.
    EXPECT_EQ(std::filesystem::path(file), Unpacked("res_1"));
    kiln::Ref<kiln::AssetBundle> ui = kiln::AssetBundle::LoadFromFile(file, offset);
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->LoadAsset<kiln::TextAsset>("assets/resources/ui/a.txt")->text(), "the panel's new text");
}

TEST_F(UnpackTest, ADamagedPackIsNotWrittenAndIsTriedAgainAtTheNextStart) {
    // Only built, not installed: each case below starts from a copy of this package with one thing
    // changed.
    const pack::FileSet good = pack::BuildPackage(Options());
    const std::string pak = good.at("extra_patch/packed_patches/res_1.pak");
    const auto withPak = [&](std::string bytes) {
        pack::FileSet files = good;
        files["extra_patch/packed_patches/res_1.pak"] = std::move(bytes);
        return files;
    };
    // XOR with a non-zero value always changes the byte. The packed file begins with an 8-byte
    // header, so position 3 changes the header and position 8 the first byte of the stream.
    const auto flipped = [&](std::size_t at) {
        std::string bytes = pak;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        return bytes;
    };
    // Here the pack is intact and only the md5 expected of one item is changed, so the stream
    // decodes without error and the comparison has to fail.
    pack::FileSet otherMd5 = good;
    SerPatchBundles packSet =
        SerPatchBundles::FromJson(good.at("extra_patch/pack_cfg/res_patch_p2p.json"), "set");
    for (SerPatchAsset& asset : packSet.assets)
        if (asset.name == "mats.j.base") asset.hash = Md5("something else");
    otherMd5["extra_patch/pack_cfg/res_patch_p2p.json"] = packSet.ToJson();
    const struct {
        const char* damage;
        pack::FileSet files;
        const char* logged;
    } cases[] = {
        // Without a checksum in the stream, damage may decode to other bytes: the md5 catches them.
        {"a bit flipped in the stream", withPak(flipped(pak.size() / 2)), "Failed to"},
        {"a flipped stream header", withPak(flipped(8)), "Failed to"},
        {"the stream cut short", withPak(pak.substr(0, pak.size() - 20)), "errcode:1"},
        {"another unpacked length", withPak(flipped(3)), "its configuration lists"},
        {"another md5 in the pack set", otherMd5, "mats.j.base of the pack res_1 has the md5"},
    };
    LogCapture log;
    for (const auto& c : cases) {
        Install(c.files);
        // A pack that is already unpacked would not be read again, and the damage would go
        // unnoticed.
        std::filesystem::remove_all(PatchPath() + "/unpack");
        // A damaged pack must not stop the start: it is logged, left out and the remaining packs
        // are unpacked.
        EXPECT_NO_THROW(Unpack()) << c.damage;
        EXPECT_FALSE(std::filesystem::exists(Unpacked("res_1"))) << c.damage;
        EXPECT_TRUE(std::filesystem::exists(Unpacked("res_2"))) << c.damage;  // The others go on.

        Install(good);
        // Forgets the registrations of the damaged run, so the read below depends on the retry.
        Unpacking::EndP2P();
        // Only res_1 is absent from the folder now, so this start has just that pack to unpack.
        Unpack();
        ASSERT_TRUE(std::filesystem::exists(Unpacked("res_1"))) << c.damage;
        Unpacking::BeginP2P();
        EXPECT_EQ(Unpacking::ReadP2PItem("mats.j.base"), good.at("bundles/mats.j")) << c.damage;
        Unpacking::EndP2P();
    }
    // Nothing half-made is left in the unpack folder.
    std::size_t files = 0;
    // One file for each of the three packs; a temporary file left by any failed attempt would
    // raise the count.
    for (const auto& entry : std::filesystem::directory_iterator(PatchPath() + "/unpack"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u);
    const std::string text = log.Text();
    for (const auto& c : cases) EXPECT_NE(text.find(c.logged), std::string::npos) << c.damage;
}

// Unlike damaged pack data, these faults end the whole step, because the documents decide which
// files are read and where they are written.
TEST_F(UnpackTest, ADocumentThatIsShortOrNamesAFileOutsideItsFolderStopsTheStep) {
    const pack::FileSet good = pack::BuildPackage(Options());
    const auto with = [&](const std::string& path, std::string bytes) {
        pack::FileSet files = good;
        files[path] = std::move(bytes);
        return files;
    };
    pack::FileSet badName = good;
    SerPatchBundles packSet =
        SerPatchBundles::FromJson(good.at("extra_patch/pack_cfg/res_patch_p2p.json"), "set");
    // This name reaches the step through the manifest, not through a pack's configuration, so it
    // is a separate check with its own message.
    packSet.assets[0].name = "../mats.j.base";
    badName["extra_patch/pack_cfg/res_patch_p2p.json"] = packSet.ToJson();
    // Each case replaces one document of a good package, and `says` is a part of the message that
    // identifies the cause. The five-byte file is built with an explicit length, because a plain C
    // string would end at its first zero byte.
    const struct {
        const char* fault;
        pack::FileSet files;
        const char* says;
    } cases[] = {
        {"an empty packed file", with("extra_patch/packed_patches/res_2.pak", ""),
         "shorter than its 8-byte header"},
        {"a packed file of five bytes",
         with("extra_patch/packed_patches/res_2.pak", std::string("\0\0\0\1\0", 5)), "8-byte header"},
        {"a key that climbs", with("extra_patch/pack_cfg/packed_patches.bytes", "res_1\n../res_2\n"),
         "../res_2"},
        {"an absolute unpack path",
         with("extra_patch/pack_cfg/unpacked_md5.bytes", "res_1\n/tmp/res_1.unpack\n"), "/tmp/res_1.unpack"},
        {"an unpack path that climbs",
         with("extra_patch/pack_cfg/unpacked_md5.bytes", "res_1\n../../../outside.unpack\n"),
         "leaves its folder"},
        {"a pack the index lacks",
         with("extra_patch/pack_cfg/unpacked_md5.bytes", "res_1\nres_1.unpack\nres_2\nres_2.unpack\n"),
         "no entry for the pack res_3"},
        {"an index that ends after a key",
         with("extra_patch/pack_cfg/unpacked_md5.bytes", "res_1\nres_1.unpack\nres_2"),
         "ends before the path of the pack res_2"},
        {"a configuration naming a file outside", with("extra_patch/pack_cfg/res_2", "../art.j\n1000\n"),
         "leaves its folder"},
        {"a pack set naming a file outside", badName, "assets[0].name"},
    };
    for (const auto& c : cases) {
        Install(c.files);
        // With the packs absent, the step has to read the packed files and cannot pass by finding
        // them already unpacked.
        std::filesystem::remove_all(PatchPath() + "/unpack");
        // Caught by hand rather than with EXPECT_THROW, because the message has to be checked too.
        try {
            Unpack();
            ADD_FAILURE() << c.fault;
        } catch (const res::UnpackError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.fault << ": " << error.what();
        }
        // The exception alone is not enough: nothing may have been written outside the patches
        // folder before it was thrown.
        EXPECT_FALSE(std::filesystem::exists(folder / "outside.unpack"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/res_1.unpack"));
        // A stopped step may have registered items of earlier packs, which must not carry over
        // into the next case.
        Unpacking::EndP2P();
    }
}

TEST_F(UnpackTest, AConfigurationRegistersItemsAndBundlesAtTheirOffsetsAndEndsAtABadSize) {
    // ParseCfg only does the bookkeeping, so the named file need not exist. Each offset is the sum
    // of the sizes before it: 0, 10 and 30. The bundle b.j goes to TarBundleMgr and is absent from
    // the items, yet its 20 bytes still count towards the offset of c.json.
    Unpacking::ParseCfg("/data/patches/unpack/p.unpack", {"a.bytes", "b.j", "c.json"}, {10, 20, 5});
    const auto& items = Unpacking::P2PItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("a.bytes").Offset, 0u);
    EXPECT_EQ(items.at("a.bytes").Size, 10);
    EXPECT_EQ(items.at("c.json").Offset, 30u);
    EXPECT_EQ(items.at("c.json").File, "/data/patches/unpack/p.unpack");
    std::string file;
    std::uint64_t offset = 0;
    ASSERT_TRUE(res::TarBundleMgr::GetBundleInfo("b.j", file, offset));
    EXPECT_EQ(offset, 10u);

    // Only the pairs before a size that is no whole number (or is negative) count.
    pack::FileSet package = pack::BuildPackage(Options());
    // "12x" starts with a valid number and "-4" is a whole one, so neither a partial parse nor a
    // plain integer parse would be enough. Reading ends there, since the offsets of later files
    // are sums that include this size. The lines end in CR LF, and the names must come out without
    // the CR.
    for (const char* bad : {"12x", "-4"}) {
        package["extra_patch/pack_cfg/res_9"] =
            std::string("one.bytes\r\n7\r\ntwo.bytes\r\n") + bad + "\r\nthree.json\r\n3\r\n";
        Install(package);
        std::vector<std::string> names;
        std::vector<std::int32_t> sizes;
        RunInPlace(Unpacking::ReadPackCfg("res_9", names, sizes));
        EXPECT_EQ(names, std::vector<std::string>{"one.bytes"});
        EXPECT_EQ(sizes, std::vector<std::int32_t>{7});
        EXPECT_NE(engineLog.find("Failed to parse file size:two.bytes"), std::string::npos);
        // Cleared so that the second bad size has to log its own message.
        engineLog.clear();
    }
    // A missing configuration reads as empty.
    std::vector<std::string> names;
    std::vector<std::int32_t> sizes;
    // Fresh lists are passed in, so nothing from the loop above can be mistaken for the result.
    RunInPlace(Unpacking::ReadPackCfg("res_none", names, sizes));
    EXPECT_TRUE(names.empty());
}

TEST_F(UnpackTest, AnItemThatThePatchNoLongerTakesFromThePackIsReadFromThePatchesFolder) {
    const pack::FileSet package = Package();
    Unpack();
    // The same name now exists in the pack and in the patches folder; as long as Patch2hash lists
    // it, the pack is used.
    WriteFile(PatchPath() + "/mats.j.base", "the downloaded base");
    Unpacking::BeginP2P();
    EXPECT_EQ(Unpacking::ReadP2PItem("mats.j.base"), package.at("bundles/mats.j"));
    // The selection removed it: the md5 the server asks for is another.
    Unpacking::Patch2hash()->erase("mats.j.base");
    // The item is still registered with its offset, but without its entry in Patch2hash the folder
    // is read instead.
    EXPECT_EQ(Unpacking::ReadP2PItem("mats.j.base"), "the downloaded base");
    Unpacking::EndP2P();

    // A pack that lost its tail no longer holds its last item: "unmatch size", and no short bytes.
    Unpack();
    // Far shorter than the item, which is the only content of res_3, so a read at the registered
    // offset and size cannot be complete.
    std::filesystem::resize_file(Unpacked("res_3"), 100);
    LogCapture log;
    Unpacking::BeginP2P();
    EXPECT_THROW(Unpacking::ReadP2PItem("art.j.base"), res::UnpackError);
    EXPECT_NE(log.Text().find("unmatch size"), std::string::npos);
    Unpacking::EndP2P();
    // After the batch, every read comes from the patches folder.
    EXPECT_TRUE(Unpacking::P2PItems().empty());
    // No such file was put into the patches folder. The different exception type shows that the
    // read went to the file system and not to a pack.
    EXPECT_THROW(Unpacking::ReadP2PItem("art.j.base"), std::system_error);
}

TEST_F(UnpackTest, WithAPatchExpansionFileThePacksComeFromIt) {
    pack::FileSet package = pack::BuildPackage(Options());
    std::map<std::string, std::string> entries;
    // Moves the packed files out of the package and into the entries of the expansion file. The
    // iterator is advanced by hand because erase invalidates the one it is given and returns the
    // next.
    for (auto at = package.begin(); at != package.end();) {
        const std::string& path = at->first;
        if (!path.ends_with(".pak")) {
            ++at;
            continue;
        }
        // Has to come before the erase, since `path` refers to the key inside the element. The
        // entries are named by the bare file name, such as "res_1.pak".
        entries[path.substr(path.find_last_of('/') + 1)] = at->second;
        at = package.erase(at);
    }
    Install(package);
    const std::filesystem::path obb = folder / "obb";
    std::filesystem::create_directories(obb);
    // The version and identifier in the name have to match those given to UseStorage, or the file
    // would not be found.
    const std::string name = "patch.7." + kiln::Application::identifier() + ".obb";
    WriteZip(obb / name, entries);
    obb_downloader::Downloader::Get().UseStorage({obb.string(), 7, kiln::Application::identifier()});
    {
        LogCapture log;
        Unpack();
        EXPECT_NE(log.Text().find("begin unpack dirty pack from obb"), std::string::npos);
    }
    for (const char* key : {"res_1", "res_2", "res_3"})
        EXPECT_TRUE(std::filesystem::exists(Unpacked(key))) << key;
    Unpacking::BeginP2P();
    // The base copy is compared with the md5 listed for the whole bundle art.j, which is the same
    // built file.
    EXPECT_EQ(Md5(Unpacking::ReadP2PItem("art.j.base")), Unpacking::Patch2hash()->at("art.j"));
    Unpacking::EndP2P();

    // An expansion file without a pack that is missing stops the step.
    std::filesystem::remove(Unpacked("res_2"));
    // The other two packs are still unpacked, so the missing res_2 is the one that the step has to
    // look for in the expansion file.
    entries.erase("res_2.pak");
    WriteZip(obb / name, entries);
    try {
        Unpack();
        ADD_FAILURE() << "unpacked without res_2.pak";
    } catch (const res::UnpackError& error) {
        EXPECT_NE(std::string(error.what()).find("res_2.pak not found in Zip"), std::string::npos)
            << error.what();
    }
}

TEST_F(UnpackTest, WithoutAPackSetManifestThePackSuppliesNothingNew) {
    pack::FileSet package = pack::BuildPackage(Options());
    const std::string packSet = package.at("extra_patch/pack_cfg/res_patch_p2p.json");
    package.erase("extra_patch/pack_cfg/res_patch_p2p.json");
    package["extra_patch/pack_cfg/res_patch.json"] = packSet;
    // The manifest is now present only under the second name that the step tries.
    Install(package);
    LogCapture log;
    Unpack();
    EXPECT_EQ(Unpacking::Patch2hash()->size(), 4u);  // From the second choice.

    package.erase("extra_patch/pack_cfg/res_patch.json");
    Install(package);
    // A marker that no package supplies: 4 entries plus this one make 5. A map that was cleared or
    // filled anew would give another count.
    Unpacking::Patch2hash()->emplace("kept.j", "aa");
    Unpack();
    EXPECT_EQ(Unpacking::Patch2hash()->size(), 5u);  // Left as it was.
    const std::string text = log.Text();
    EXPECT_NE(text.find("[UnpackPatches] failed to read res_patch_p2p.json, will try res_patch.json"),
              std::string::npos);
    // The reason for the failed read is logged on a line of its own, with the address inside the
    // package.
    EXPECT_NE(text.find("\t-->File not found: jar:"), std::string::npos);
    EXPECT_NE(text.find("[UnpackPatches] failed to read res_patch.json: "), std::string::npos);
}

}  // namespace
}  // namespace hbr::test

/*
 * Checks that a package reads the same whether it is a folder or a zip, and covers the path and
 * file-writing functions beside it. The fixture writes one table of files to disk in both forms
 * and opens each, so every expectation in its tests runs twice. The remaining tests build their
 * own temporary folder for broken packages, jar addresses, the data folder and atomic writes. A
 * missing entry gives an empty optional, while a path that climbs out or a damaged archive throws.
 */
#include "kiln/io/package.h"

#include <fstream>

#include <gtest/gtest.h>

#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace kiln::io {
namespace {

// Keys carry the "assets/" prefix that callers of Read, Exists and List leave off. The logo needs
// its explicit length of 6: built from the bare literal, the string would stop at the zero byte
// and hold 4 bytes.
const std::map<std::string, std::string> kFiles = {
    {"assets/settings.json", "{\"platform\": \"pc\"}"},
    {"assets/resources/Start/MsgBox.json", "{}"},
    {"assets/resources/Start/logo.png", std::string("\x89PNG\0\1", 6)},
    {"assets/scenes/Logo.json", "[]"},
};

void WriteFolder(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
        // An ofstream does not create folders, so the parents must exist before the file is
        // opened.
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << content;
    }
}

/// The same package as a folder and as a zip.
class BothPackages : public testing::Test {
protected:
    BothPackages() {
        WriteFolder(temp / "folder", kFiles);
        hbr::test::WriteZip(temp / "app.zip", kFiles);
        packages.push_back(Package::Open(temp / "folder"));
        packages.push_back(Package::Open(temp / "app.zip"));
    }

    // Declared before the packages, so it is destroyed after them.
    hbr::test::TempFolder temp;
    std::vector<std::unique_ptr<Package>> packages;
};

TEST_F(BothPackages, ReadListAndTellExistenceAlike) {
    for (const auto& package : packages) {
        SCOPED_TRACE(package->Path().string());
        EXPECT_EQ(package->Read("settings.json"), kFiles.at("assets/settings.json"));
        EXPECT_EQ(package->Read("resources/Start/logo.png"), kFiles.at("assets/resources/Start/logo.png"));
        // The "./" and the doubled slash must lead to the same entry as the plain path, in the zip
        // as well.
        EXPECT_EQ(package->Read("./resources//Start/MsgBox.json"), "{}");
        EXPECT_EQ(package->Read("missing.json"), std::nullopt);
        EXPECT_TRUE(package->Exists("scenes/Logo.json"));
        // Only files count as existing; a folder does not, although List shows it.
        EXPECT_FALSE(package->Exists("scenes"));
        EXPECT_FALSE(package->Exists("scenes/Nothing.json"));
        EXPECT_EQ(package->List(""), (std::vector<std::string>{"resources", "scenes", "settings.json"}));
        // Names come in byte order, so the capital M sorts before the small l.
        EXPECT_EQ(package->List("resources/Start"), (std::vector<std::string>{"MsgBox.json", "logo.png"}));
        EXPECT_TRUE(package->List("nowhere").empty());
    }
}

TEST_F(BothPackages, PathsThatClimbOutAreRefused) {
    std::ofstream(temp / "secret.txt") << "outside";
    for (const auto& package : packages) {
        // The second path goes down one folder and up two, so it ends one level above the root.
        // The last one climbs with a backslash.
        for (const char* path :
             {"../secret.txt", "resources/../../secret.txt", "/etc/passwd", "..\\secret.txt"}) {
            EXPECT_THROW(package->Read(path), std::invalid_argument) << path;
            EXPECT_THROW(package->Exists(path), std::invalid_argument) << path;
        }
    }
}

TEST(Package, UnusablePackagesNameTheFile) {
    hbr::test::TempFolder temp;
    // Starts with the signature of a zip entry, so looking at the first four bytes alone would not
    // reject it.
    std::ofstream(temp / "broken.zip") << "PK\3\4 this is no zip archive";
    std::filesystem::create_directories(temp / "empty");
    // A well-formed archive, but with nothing under "assets/".
    hbr::test::WriteZip(temp / "noassets.zip", {{"lib/a.so", "x"}});
    for (const char* name : {"broken.zip", "empty", "noassets.zip", "missing"}) {
        try {
            Package::Open(temp / name);
            ADD_FAILURE() << name << " opened";
        } catch (const PackageError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}

TEST(Package, ADamagedEntryIsAnErrorNamingTheArchive) {
    hbr::test::TempFolder temp;
    std::string content(4000, 'a');
    hbr::test::WriteZip(temp / "app.zip", {{"assets/data.txt", content}});
    // Entries are stored as they are: flip one byte of the content, so the CRC no longer matches.
    std::fstream file(temp / "app.zip", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The entry's name is far too short to match 4000 letters, so this finds the stored content
    // itself.
    size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // Landing 100 bytes into the content leaves the zip headers whole. The seek is also required
    // between reading and writing on one fstream.
    file.seekp(static_cast<std::streamoff>(at + 100));
    file.put('b');
    // Closing flushes the changed byte before the package is opened.
    file.close();
    try {
        Package::Open(temp / "app.zip")->Read("data.txt");
        ADD_FAILURE() << "a damaged entry was read";
    } catch (const PackageError& error) {
        EXPECT_NE(std::string(error.what()).find("app.zip"), std::string::npos) << error.what();
    }
}

TEST(PackageAddress, BothFormsResolveIntoFolderAndZip) {
    hbr::test::TempFolder temp;
    WriteFolder(temp / "folder", kFiles);
    hbr::test::WriteZip(temp / "app.zip", kFiles);
    SetPackage(temp / "app.zip");
    EXPECT_EQ(StreamingAssetsPath(), "jar:file://" + (temp / "app.zip").string() + "!/assets");
    // Each address names its own package, so the folder is read although SetPackage was given the
    // zip.
    for (const auto& root : {temp / "folder", temp / "app.zip"}) {
        for (const char* form : {"!/assets/", "!assets/"}) {
            std::string address = "jar:file://" + root.string() + form;
            EXPECT_EQ(ReadPackageAddress(address + "scenes/Logo.json"), "[]") << address;
            EXPECT_EQ(ReadPackageAddress(address + "scenes/Other.json"), std::nullopt) << address;
            EXPECT_THROW(ReadPackageAddress(address + "../outside"), std::invalid_argument) << address;
        }
    }
    // A jar address that points outside assets does not count, nor does a plain file address.
    EXPECT_FALSE(IsPackageAddress("jar:file:///x.zip!/lib/a.so"));
    EXPECT_FALSE(IsPackageAddress("file:///x/assets/a"));
    EXPECT_THROW(ReadPackageAddress("jar:file://" + (temp / "none.zip").string() + "!/assets/a"),
                 PackageError);
}

TEST(Paths, TheDataFolderHoldsTheCacheAndIsNeededFirst) {
    // These must come before SetDataFolder. The setting belongs to no object here, so an earlier
    // call in the same process would make them fail.
    EXPECT_THROW(PersistentDataPath(), std::logic_error);
    EXPECT_THROW(DataPath(), std::logic_error);
    hbr::test::TempFolder temp;
    SetDataFolder(temp / "data");
    EXPECT_EQ(PersistentDataPath(), (temp / "data").string());
    EXPECT_EQ(TemporaryCachePath(), (temp / "data").string() + "/cache");
    EXPECT_TRUE(std::filesystem::is_directory(TemporaryCachePath()));
}

TEST(FileWriter, TheTargetChangesOnlyOnCommitAndNoTemporaryFileStays) {
    hbr::test::TempFolder temp;
    auto target = temp / "patchCache.txt";
    WriteFileAtomically(target, "old");
    {
        // Leaving the block destroys the writer without a Commit, which must drop what was
        // written.
        FileWriter writer(target);
        writer.Write("new, never committed");
    }
    EXPECT_EQ(ReadFile(target), "old");
    {
        FileWriter writer(target);
        writer.Write("new ");
        writer.Write("content");
        EXPECT_EQ(ReadFile(target), "old");
        writer.Commit();
    }
    EXPECT_EQ(ReadFile(target), "new content");
    // One entry means just the target is left; a leftover temporary file from either writer would
    // make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
    EXPECT_THROW(FileWriter(temp / "no" / "folder.txt"), std::system_error);
    EXPECT_THROW(ReadFile(temp / "missing.txt"), std::system_error);
}

}  // namespace
}  // namespace kiln::io

/*
 * Builds a base script package and two patches, then reads them back through the gnback Lua module
 * as a chain. The fixture writes the packages to disk and defines the Lua functions open_chain and
 * find; Find runs both anew for each question, so a test can replace a package with Save and see
 * the effect in its next Find. The tests cover contents, patch size, chunk loading, damage, wrong
 * keys, mismatched bases and what the writer refuses.
 */
#include <fstream>

#include <gmock/gmock.h>

#include "native/gnback/package_writer.h"
#include "temp_folder.h"
#include "vm_fixture.h"

namespace hbr::test {
namespace {

using testing::HasSubstr;
using vq::gnb::ScriptFiles;

// Packages are written with this key and opened with keyText, so the two must spell the same eight
// bytes.
const vq::gnb::Key key{3, 1, 4, 1, 5, 9, 2, 6};
const char* const keyText = "string.char(3, 1, 4, 1, 5, 9, 2, 6)";

// Only the line of handler200 depends on the variant: it ends in "+ 0 end" for 0 and "+ 1 end" for
// 1. Every other line adds its own index, so two variants differ in one digit and have equal
// length.
std::string BigScript(int variant) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "local function handler" + std::to_string(i) + "(self) return self.value + " +
                std::to_string(i == 200 ? variant : i) + " end\n";
    return text;
}

/// Three versions of a script folder and the chain of packages made from them: a base package (0 to 3)
/// and two patches (3 to 5, 5 to 8).
class ScriptPackages : public NativeVm {
protected:
    ScriptPackages() {
        // Between them the versions cover each kind of change: main.lua and the big script change
        // every time, gone.lua disappears after the first, new.lua arrives in the second and
        // changes in the third, and kept.lua stays the same.
        versions[0] = {{"main.lua", "return 1"},
                       {"UI/MainView.lua", BigScript(0)},
                       {"gone.lua", "return 'old'"},
                       {"kept.lua", "return 'kept'"}};
        versions[1] = {{"main.lua", "return 2"},
                       {"UI/MainView.lua", BigScript(1)},
                       {"kept.lua", "return 'kept'"},
                       {"new.lua", "return 'new'"}};
        versions[2] = {{"main.lua", "return 3"},
                       {"UI/MainView.lua", BigScript(2)},
                       {"kept.lua", "return 'kept'"},
                       {"new.lua", "return 'newer'"}};
        // Neighbouring bounds form one package's range, so i = 1 gives 3 to 5. The base starts at
        // 0 and has no older folder to compare with.
        const std::uint32_t bounds[] = {0, 3, 5, 8};
        for (int i = 0; i < 3; ++i) {
            files[i] = vq::gnb::WritePackage({.fromVersion = bounds[i],
                                              .toVersion = bounds[i + 1],
                                              .key = key,
                                              .files = versions[i],
                                              .older = i == 0 ? nullptr : &versions[i - 1]});
            paths[i] = (folder / ("p" + std::to_string(i) + ".gnb")).string();
            Save(i, files[i]);
        }
        // The chain as the host's loader walks it: newest package first, each asked with what the newer
        // one answered when that was neither nil nor a text.
        EXPECT_EQ(Run(R"(
            local gnback = require('gnback')
            function open_chain(paths, key)
                local chain = {}
                for _, path in ipairs(paths) do
                    local package, header, from, to = gnback.open(path)
                    package:init(gnback.decompress(header, key))
                    table.insert(chain, 1, package)
                end
                return chain
            end
            function find(chain, path)
                local answer
                for _, package in ipairs(chain) do
                    answer = package:load(path, answer)
                    if answer == nil or type(answer) == 'string' then return answer end
                end
            end
        )"),
                  "");
    }

    // Replaces the package on disk but leaves files[i] alone, so tests can keep deriving damaged
    // copies from the good bytes. The temporary stream closes at the end of the statement, before
    // anything opens the file again.
    void Save(int i, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(paths[i], std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Lists the paths oldest first, as open_chain expects, since it inserts each package at the
    // front. Lua allows the trailing comma.
    std::string Paths(int count) {
        std::string list = "{";
        for (int i = 0; i < count; ++i) list += "'" + paths[i] + "',";
        return list + "}";
    }
    /// Opens the first `count` packages and answers the text of `path` (or "nil"), or the error.
    std::string Find(int count, const std::string& path, const std::string& keyExpression = keyText) {
        const std::string chunk = "local chain = open_chain(" + Paths(count) + ", " + keyExpression +
                                  ") local text = find(chain, '" + path +
                                  "') result = text == nil and 'nil' or text";
        // Failures come back as text with a prefix, so a caller can match the message as it would
        // an ordinary answer.
        if (std::string error = Run(chunk); !error.empty()) return "error: " + error;
        lua_getglobal(L, "result");
        // Copied before the pop, because Lua guarantees the pointer only while the value is on the
        // stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    TempFolder folder;
    ScriptFiles versions[3];
    std::vector<std::uint8_t> files[3];
    std::string paths[3];
};

TEST_F(ScriptPackages, EachVersionOfTheChainReadsAsItsFolder) {
    for (int count = 1; count <= 3; ++count) {
        for (const auto& [path, text] : versions[count - 1])
            EXPECT_EQ(Find(count, vq::gnb::PackagePath(path)), text) << path << " at " << count;
    }
    EXPECT_EQ(Find(1, "gone.lua"), "return 'old'");
    // The base still holds gone.lua, so the first patch has to answer nil itself to end the search
    // before the base is asked.
    EXPECT_EQ(Find(2, "gone.lua"), "nil");
    // The newest patch compares two folders that both lack the file, yet the removal one package
    // further down must still hold.
    EXPECT_EQ(Find(3, "gone.lua"), "nil");
    EXPECT_EQ(Find(1, "new.lua"), "nil");
    EXPECT_EQ(Find(3, "nowhere.lua"), "nil");
}

TEST_F(ScriptPackages, PatchesHoldChangesNotCopies) {
    // The one changed line of the big script travels as a delta; the unchanged script not at all.
    EXPECT_LT(files[1].size(), files[0].size() / 10);
    EXPECT_LT(files[2].size(), files[0].size() / 10);
    // The same input must give the same bytes, so nothing that varies between runs may enter a
    // package.
    EXPECT_EQ(
        vq::gnb::WritePackage(
            {.fromVersion = 5, .toVersion = 8, .key = key, .files = versions[2], .older = &versions[1]}),
        files[2]);
}

TEST_F(ScriptPackages, CompiledChunksAreSourceTextOnlyAndSyntaxErrorsNameTheChunk) {
    // The chunk must receive its argument through "...", and both failures must be raised as
    // errors that pcall catches. The searches pass true for a plain match, so the dot in
    // 'ui.broken' is not a pattern.
    EXPECT_EQ(Run(R"(
        local gnback = require('gnback')
        assert(gnback.load('return ...', '@ui.main')('ui.main') == 'ui.main')
        local ok, message = pcall(gnback.load, 'return +', '@ui.broken')
        assert(not ok and message:find('ui.broken', 1, true), message)
        ok, message = pcall(gnback.load, string.dump(function() end), '@bytes')
        assert(not ok and message:find('binary', 1, true), message)
    )"),
              "");
}

TEST_F(ScriptPackages, BadPackagesAndWrongKeysAreErrorsThatNameThePackage) {
    // This key has the right length and so fails only on opening the header; 'short' has five
    // bytes and fails the length check.
    EXPECT_THAT(Find(3, "main.lua", "'12345678'"), HasSubstr("does not open with this key"));
    EXPECT_THAT(Find(3, "main.lua", "'short'"), HasSubstr("the key must be 8 bytes"));

    // The index starts at byte 16 and its length is in bytes 12 and 13, low byte first. Bytes 0x34
    // and 0x01 would mean 0x134, or 308, and put the end at 324.
    const std::size_t indexEnd = 16 + (files[2][12] | files[2][13] << 8);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"header cut", std::vector<std::uint8_t>(files[2].begin(), files[2].begin() + 10), "is truncated"},
        {"index cut", std::vector<std::uint8_t>(files[2].begin(), files[2].begin() + 40), "is truncated"},
        {"data cut", std::vector<std::uint8_t>(files[2].begin(), files[2].end() - 3), "outside its data"},
        {"not a package", std::vector<std::uint8_t>(files[2].size(), 'x'), "is not a script package"},
        {"index altered",
         [&] {
             auto b = files[2];
             // Byte 30 lies 14 bytes into the index. Flipping one bit is certain to change it,
             // whatever its value.
             b[30] ^= 0x20;
             return b;
         }(),
         "index is damaged"},
        {"data altered",
         [&] {
             auto b = files[2];
             // Three bytes past the index, so the index itself stays intact and the damage has to
             // be noticed in a file's data.
             b[indexEnd + 3] ^= 0x20;
             return b;
         }(),
         "holds a damaged"},
    };
    for (const auto& c : cases) {
        Save(2, c.bytes);
        std::string answers;
        // These are the three files the last patch changes. Which of them the damage hits depends
        // on the layout, so the answers are joined and one matching error is enough.
        for (const char* path : {"main.lua", "ui/mainview.lua", "new.lua"}) answers += Find(3, path) + "\n";
        EXPECT_THAT(answers, HasSubstr(c.error)) << c.what;
        EXPECT_THAT(answers, HasSubstr(paths[2])) << c.what;
    }
    // The last damaged package is still in place, but open_chain starts with the oldest, so the
    // wrong key is reported for the base first.
    EXPECT_THAT(Find(3, "x.lua", "'12345678'"), HasSubstr(paths[0]));
}

TEST_F(ScriptPackages, AChangeToTheWrongOlderTextIsAnError) {
    // A patch written against another base fails on the changed file rather than yield a wrong text.
    ScriptFiles otherBase = versions[0];
    // Turns the leading "local" into "Local". The length stays the same, so a comparison of
    // lengths alone would not notice.
    otherBase["UI/MainView.lua"][0] = 'L';
    Save(0, vq::gnb::WritePackage({.toVersion = 3, .key = key, .files = otherBase}));
    EXPECT_THAT(Find(2, "ui/mainview.lua"), HasSubstr("does not fit the older text"));
    otherBase["UI/MainView.lua"] = "return 0";
    Save(0, vq::gnb::WritePackage({.toVersion = 3, .key = key, .files = otherBase}));
    // Far too short a base: the delta cannot even reach its stated length.
    const std::string tooShort = Find(3, "ui/mainview.lua");
    EXPECT_THAT(tooShort, HasSubstr("the change to 'ui/mainview.lua'"));
    // The error names the first patch, whose change does not fit, and not the base that was
    // swapped or the newest package, which is asked first.
    EXPECT_THAT(tooShort, HasSubstr(paths[1]));
    // The patch has no change for this file and the new base holds the same text, so a mismatch in
    // one file leaves the others readable.
    EXPECT_EQ(Find(2, "kept.lua"), "return 'kept'");
}

TEST(ScriptPackageWriter, RefusesWhatCannotBePacked) {
    // Two separate entries here, but their paths differ only in case and would share one
    // lower-case path in the package.
    const ScriptFiles clash = {{"UI/a.lua", "1"}, {"ui/A.lua", "2"}};
    EXPECT_THROW(vq::gnb::WritePackage({.toVersion = 1, .files = clash}), std::invalid_argument);
    EXPECT_THROW(vq::gnb::WritePackage({.fromVersion = 2, .toVersion = 2, .files = {}}),
                 std::invalid_argument);
    // The range from 2 to 3 is in order, but a package that does not start at 0 is a patch and
    // needs an older folder, which is not given.
    EXPECT_THROW(vq::gnb::WritePackage({.fromVersion = 2, .toVersion = 3, .files = {}}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace hbr::test

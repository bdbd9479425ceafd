// The launch configuration: read by field name, refused when its names or lists cannot be trusted.

#include "boot/launch_cfg.h"

#include <gtest/gtest.h>

namespace hbr {
namespace {

TEST(LaunchCfg, ReadsEveryFieldAndLeavesAbsentKeysAtTheirDefaults) {
    // `unknown` has no field and is skipped, and `closeRes2Bundle` is left out to show its
    // default. Protocol files carry names and hashes but no size list, unlike scripts and `cw`.
    const LaunchCfg cfg = LaunchCfg::FromJson(R"({
        "major_ver": "5", "version": 12, "closeP2PUpdate": true, "unknown": [1, 2],
        "script": ["luascript.1.gnb", "luascript.0.gnb"], "script_hash": ["aa", "bb"], "script_sz": [3, 4],
        "spb": ["s2c.spb"], "spb_hash": ["cc"],
        "cw": ["cfg/patch.cw"], "cw_hash": ["dd"], "cw_sz": [7] })");
    EXPECT_EQ(cfg.major_ver, "5");
    EXPECT_EQ(cfg.version, 12);
    EXPECT_TRUE(cfg.closeP2PUpdate);
    EXPECT_FALSE(cfg.closeRes2Bundle);
    EXPECT_EQ(cfg.script, (std::vector<std::string>{"luascript.1.gnb", "luascript.0.gnb"}));
    EXPECT_EQ(cfg.script_sz, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(cfg.spb_hash, std::vector<std::string>{"cc"});
    EXPECT_EQ(cfg.cw, std::vector<std::string>{"cfg/patch.cw"});

    const LaunchCfg empty = LaunchCfg::FromJson("{}");
    EXPECT_TRUE(empty.script.empty());
    EXPECT_EQ(empty.version, 0);
}

TEST(LaunchCfg, ADocumentWhoseNamesOrListsCannotBeTrustedIsRefused) {
    // The first five documents have bad names: climbing, climbing after a harmless first part,
    // absolute, with a drive letter, and empty. The next four have lists that do not pair up, such
    // as two scripts with one hash, or a script without its size list. The last four have the
    // wrong shape: a number where `major_ver` needs a string, a string where a list is needed, an
    // array as the root, and malformed JSON.
    const char* cases[] = {
        R"({"script": ["../../lib/libgame.so"], "script_hash": ["aa"], "script_sz": [1]})",
        R"({"script": ["a/../../b.gnb"], "script_hash": ["aa"], "script_sz": [1]})",
        R"({"spb": ["/etc/passwd"], "spb_hash": ["aa"]})",
        R"({"cw": ["C:\\config.cw"], "cw_hash": ["aa"], "cw_sz": [1]})",
        R"({"cw": [""], "cw_hash": ["aa"], "cw_sz": [1]})",
        R"({"script": ["a.gnb", "b.gnb"], "script_hash": ["aa"], "script_sz": [1, 2]})",
        R"({"script": ["a.gnb"], "script_hash": ["aa"]})",
        R"({"spb": ["s2c.spb"], "spb_hash": []})",
        R"({"cw": ["a.cw"], "cw_hash": ["aa", "bb"], "cw_sz": [1]})",
        R"({"major_ver": 5})",
        R"({"script": "a.gnb"})",
        R"(["not", "an", "object"])",
        "{ not json",
    };
    // The text is printed on failure, since the loop goes on and would not otherwise show which
    // document was accepted.
    for (const char* text : cases) EXPECT_THROW(LaunchCfg::FromJson(text), LaunchCfgError) << text;
}

}  // namespace
}  // namespace hbr

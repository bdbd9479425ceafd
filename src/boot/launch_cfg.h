#pragma once
// The launch configuration "cfg.json" that every patch mirror (and the developer servers) publish at
// "{base}/cfg/cfg.json", and that the app package may carry as "extra_patch/cfg/cfg.json":
//
//   { "major_ver": "5", "version": 12,
//     "script": ["luascript.1.gnb", ...], "script_hash": ["<md5>", ...], "script_sz": [120, ...],
//     "cw": [...], "cw_hash": [...], "cw_sz": [...], "spb": [...], "spb_hash": [...],
//     "closeRes2Bundle": false, "closeP2PUpdate": false }
//
// Absent keys keep their defaults. Entry i of a list's hash and size lists belongs to entry i of the
// list. File names are joined to local folders and to server paths, so the document is refused when a
// name would leave its folder or when parallel lists differ in length.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr {

/// A launch configuration that cannot be used; the text says why.
class LaunchCfgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LaunchCfg {
    std::string major_ver;                 ///< The pass goes on only when it is exactly "5".
    std::vector<std::string> script;       ///< Script package file names.
    std::vector<std::string> script_hash;  ///< Lower-case hex md5 of each.
    std::vector<std::int32_t> script_sz;   ///< KB.
    std::vector<std::string> spb;          ///< Protocol file names.
    std::vector<std::string> spb_hash;
    std::vector<std::string> cw;  ///< Config file names.
    std::vector<std::string> cw_hash;
    std::vector<std::int32_t> cw_sz;  ///< KB.
    std::int32_t version = 0;
    bool closeRes2Bundle = false;
    bool closeP2PUpdate = false;  ///< Selects "res_patch.json" over "res_patch_p2p.json".

    /// Reads the document (UTF-8 JSON). Throws LaunchCfgError, naming `file`, for a text that is not a
    /// JSON object, a key of the wrong type, parallel lists of different lengths, or a name that is
    /// empty, absolute or has a ".." segment.
    static LaunchCfg FromJson(std::string_view text, std::string_view file = "cfg.json");
};

}  // namespace hbr

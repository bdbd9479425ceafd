/*
 * Parses the launch configuration and checks it before its names can be joined to paths. FromJson
 * parses the text, wraps the document in a Reader, fills a LaunchCfg key by key, then compares the
 * lengths of the parallel lists. Each refusal leaves as a LaunchCfgError that starts with the
 * file's name, so no half-read configuration is returned.
 */
#include "boot/launch_cfg.h"

#include <nlohmann/json.hpp>

#include "services/manifest/bundle_location.h"

namespace hbr {
namespace {

// Borrows the document and the file name, so it must not outlive the FromJson call that holds
// them.
struct Reader {
    const nlohmann::json& document;
    std::string_view file;

    [[noreturn]] void Fail(std::string_view why) const {
        throw LaunchCfgError(std::string(file) + ": " + std::string(why));
    }

    template <class T>
    void Read(const char* key, T& out) const {
        const auto found = document.find(key);
        // A null value counts as absent, so the field keeps its default.
        if (found == document.end() || found->is_null()) return;
        try {
            out = found->get<T>();
        } catch (const nlohmann::json::exception&) {
            Fail(std::string(key) + " is " + found->type_name() + ", not what the format says");
        }
    }

    /// A list of file names: each must stay inside the folder it is joined to.
    void Names(const char* key, std::vector<std::string>& out) const {
        Read(key, out);
        for (const std::string& name : out)
            if (name.empty() || !res::NameStaysInFolder(name))
                Fail(std::string(key) + " names \"" + name + "\", which leaves its folder");
    }

    // An absent list counts as length 0: three script names without script_hash give "script has 3
    // entries and script_hash 0", while a document lacking both lists passes.
    void SameLength(const char* key, std::size_t names, const char* other, std::size_t size) const {
        if (names != size)
            Fail(std::string(key) + " has " + std::to_string(names) + " entries and " + other + " " +
                 std::to_string(size));
    }
};

}  // namespace

LaunchCfg LaunchCfg::FromJson(std::string_view text, std::string_view file) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw LaunchCfgError(std::string(file) + " is no JSON document: " + error.what());
    }
    // Built before the object check so that its Fail can put the file name in front of the
    // message.
    const Reader reader{document, file};
    if (!document.is_object()) reader.Fail("the document is no JSON object");

    LaunchCfg cfg;
    reader.Read("major_ver", cfg.major_ver);
    reader.Names("script", cfg.script);
    reader.Read("script_hash", cfg.script_hash);
    reader.Read("script_sz", cfg.script_sz);
    reader.Names("spb", cfg.spb);
    reader.Read("spb_hash", cfg.spb_hash);
    reader.Names("cw", cfg.cw);
    reader.Read("cw_hash", cfg.cw_hash);
    reader.Read("cw_sz", cfg.cw_sz);
    reader.Read("version", cfg.version);
    reader.Read("closeRes2Bundle", cfg.closeRes2Bundle);
    reader.Read("closeP2PUpdate", cfg.closeP2PUpdate);

    reader.SameLength("script", cfg.script.size(), "script_hash", cfg.script_hash.size());
    reader.SameLength("script", cfg.script.size(), "script_sz", cfg.script_sz.size());
    reader.SameLength("spb", cfg.spb.size(), "spb_hash", cfg.spb_hash.size());
    reader.SameLength("cw", cfg.cw.size(), "cw_hash", cfg.cw_hash.size());
    reader.SameLength("cw", cfg.cw.size(), "cw_sz", cfg.cw_sz.size());
    return cfg;
}

}  // namespace hbr

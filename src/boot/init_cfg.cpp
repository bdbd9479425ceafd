/*
 * Turns the packaged JSON text into a list of URLs, reporting both parse failures and wrong value
 * types as InitCfgError, so callers meet one exception type.
 */
#include "boot/init_cfg.h"

#include <nlohmann/json.hpp>

namespace hbr {

InitCfg InitCfg::FromJson(std::string_view text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw InitCfgError(std::string("bootstrap.json is no JSON document: ") + error.what());
    }
    if (!document.is_object()) throw InitCfgError("bootstrap.json: the document is no JSON object");
    InitCfg cfg;
    const auto found = document.find("bootstrap");
    if (found == document.end() || found->is_null()) return cfg;
    try {
        cfg.bootstrap = found->get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception&) {
        // type_name() describes the whole value, so ["a", 1] fails here too and is reported as an
        // array.
        throw InitCfgError(std::string("bootstrap.json: bootstrap is ") + found->type_name() +
                           ", not a list of texts");
    }
    return cfg;
}

}  // namespace hbr

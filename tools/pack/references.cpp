/*
 * Chooses by the ending of the path how to search an asset's JSON for the paths it names.
 * Templates, scenes and described objects are walked to any permitted depth, while the other kinds
 * are read at fixed places. Values of an unexpected type are skipped. Paths are returned in the
 * order they are met, with repeats kept and no check that they exist.
 */
#include "tools/pack/references.h"

#include <nlohmann/json.hpp>

#include "tools/pack/content.h"

namespace hbr::pack {
namespace {

using Json = nlohmann::json;

void Walk(const Json& value, std::vector<std::string>& found, int depth) {
    // Bounds the recursion. The root has depth 0, so a value at depth 200 is still searched and
    // one at 201 throws.
    if (depth > 200) throw PackError("nesting deeper than 200");
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            // A string under either key is taken as a reference; under the same key, an object or
            // array is searched like any other value. "template": "ui/shop" gives
            // "resources/ui/shop.template".
            if (key == "asset" && item.is_string())
                found.push_back(item.get<std::string>());
            else if (key == "template" && item.is_string())
                found.push_back("resources/" + item.get<std::string>() + ".template");
            else
                Walk(item, found, depth + 1);
        }
    } else if (value.is_array()) {
        for (const Json& item : value) Walk(item, found, depth + 1);
    }
}

}  // namespace

std::vector<std::string> FindReferences(const std::string& path, const std::string& bytes) {
    const bool tree = path.ends_with(".template") || path.ends_with(".scene") || path.ends_with(".asset");
    const bool material = path.ends_with(".mat");
    const bool skeleton = path.ends_with(".skelta") || path.ends_with(".skelta.json");
    const bool atlas = path.ends_with(".atlas");
    std::vector<std::string> found;
    // Other kinds leave before the parse, so files that are not JSON cause no error here.
    if (!tree && !material && !skeleton && !atlas) return found;
    try {
        const Json json = Json::parse(bytes);
        if (tree) {
            Walk(json, found, 0);
        } else if (skeleton) {
            if (auto atlases = json.find("atlases");
                json.is_object() && atlases != json.end() && atlases->is_array())
                for (const Json& name : *atlases)
                    if (name.is_string()) found.push_back(name.get<std::string>());
        } else if (atlas) {
            if (auto pages = json.find("pages"); json.is_object() && pages != json.end() && pages->is_array())
                for (const Json& page : *pages)
                    for (const char* key : {"texture", "material"})
                        if (page.is_object() && page.contains(key) && page[key].is_string())
                            found.push_back(page[key].get<std::string>());
        } else if (json.is_object()) {
            // A shader value without the ".shader" ending is not reported as a reference.
            if (auto shader = json.find("shader"); shader != json.end() && shader->is_string() &&
                                                   shader->get<std::string>().ends_with(".shader"))
                found.push_back(shader->get<std::string>());
            // Each string value counts as a path whatever its key, so a material's string property
            // must name an asset; numbers and other types are passed over.
            if (auto properties = json.find("properties");
                properties != json.end() && properties->is_object())
                for (const auto& [key, value] : properties->items())
                    if (value.is_string()) found.push_back(value.get<std::string>());
        }
    } catch (const std::exception& error) {
        // Also catches the depth error from Walk, which does not know the path, and puts the path
        // before its message.
        throw PackError(path + ": " + error.what());
    }
    return found;
}

}  // namespace hbr::pack

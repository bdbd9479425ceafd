#include "app/settings.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace hbr::app {
namespace {

/// The keys a settings file may hold; a nested object's keys are free.
constexpr std::string_view knownKeys[] = {"platform",      "vendor",          "appVersion", "network",
                                          "traceServer",   "developerServer", "crashIds",   "packageKey",
                                          "nativeLibrary", "expansionFolder", "versionCode"};

bool Known(std::string_view key) {
    const std::string_view top = key.substr(0, key.find('.'));
    for (std::string_view known : knownKeys)
        if (top == known) return true;
    return false;
}

void Flatten(const nlohmann::json& value, const std::string& key,
             std::map<std::string, std::string, std::less<>>& out, std::string_view file) {
    if (value.is_object()) {
        for (const auto& [name, item] : value.items())
            Flatten(item, key.empty() ? name : key + "." + name, out, file);
        return;
    }
    if (!Known(key)) throw std::runtime_error(std::string(file) + ": no setting " + key);
    if (value.is_string())
        out[key] = value.get<std::string>();
    else if (value.is_array())
        throw std::runtime_error(std::string(file) + ": " + key +
                                 " is a list; settings are texts and numbers");
    else
        out[key] = value.dump();
}

}  // namespace

SettingsFile SettingsFile::Parse(std::string_view text, std::string_view file) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(file) + " is unreadable: " + error.what());
    }
    if (!document.is_object()) throw std::runtime_error(std::string(file) + " is no JSON object");
    SettingsFile settings;
    Flatten(document, "", settings.values, file);
    return settings;
}

void SettingsFile::Override(const std::string& key, const std::string& value) {
    if (!Known(key)) throw std::invalid_argument("no setting " + key);
    values[key] = value;
}

std::optional<std::string> SettingsFile::Get(std::string_view key) const {
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

}  // namespace hbr::app

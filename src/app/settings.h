#pragma once
// The app's settings: assets/settings.json in the package, then the command line's --set pairs.
//
//   { "platform": "pc", "vendor": "marvolt", "appVersion": "1.0.0", "network": "wifi",
//     "traceServer": "", "developerServer": "", "crashIds": { "hk": ..., "tw": ... },
//     "packageKey": "...", "nativeLibrary": "", "expansionFolder": "", "versionCode": 1 }
//
// Nested objects are named by dotted keys ("crashIds.hk"). Every value is kept as text.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hbr::app {

class SettingsFile {
public:
    /// Reads the settings text; throws std::runtime_error naming `file` when it is no JSON object.
    static SettingsFile Parse(std::string_view text, std::string_view file);
    /// Sets one value; a key the file format does not know is refused with std::invalid_argument.
    void Override(const std::string& key, const std::string& value);
    std::optional<std::string> Get(std::string_view key) const;
    const std::map<std::string, std::string, std::less<>>& Values() const { return values; }

private:
    std::map<std::string, std::string, std::less<>> values;
};

}  // namespace hbr::app

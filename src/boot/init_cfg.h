#pragma once
// The bootstrap URL list "bootstrap.json" that the app package carries: where the bootstrap document is
// published, tried in order.
//
//   { "bootstrap": [ "https://a.example/bootstrap.json", "https://b.example/bootstrap.json" ] }

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr {

/// A bootstrap URL list that cannot be read; the text says why.
class InitCfgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InitCfg {
    std::vector<std::string> bootstrap;  ///< Absent: empty.

    /// Reads the document (UTF-8 JSON). Throws InitCfgError for a text that is not a JSON object or a
    /// list that is not a list of texts.
    static InitCfg FromJson(std::string_view text);
};

}  // namespace hbr

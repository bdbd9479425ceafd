#pragma once
// Text assets: the bytes of a file that no other decoder claims (configuration tables, scripts, data),
// kept as they are.

#include <string>
#include <string_view>

#include "kiln/core/object.h"

namespace kiln {

class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string bytes) : content(std::move(bytes)) {}

    /// The bytes as UTF-8 text (the same bytes).
    const std::string& text() const { return content; }
    const std::string& bytes() const { return content; }

private:
    std::string content;
};

}  // namespace kiln

#pragma once
// A bounded cache of lower-cased strings, for asset keys that are looked up on every load. It holds at
// most 200 entries and evicts the oldest first; a hit does not refresh an entry. Main thread only.

#include <string>
#include <string_view>

namespace hbr::UniqueString {

constexpr int lowerPoolCnt = 200;

/// The ASCII lower-cased copy of `str`, from the cache or made and cached. The reference stays valid
/// until the next call; copy it to keep it.
const std::string& ToLower(std::string_view str);

}  // namespace hbr::UniqueString

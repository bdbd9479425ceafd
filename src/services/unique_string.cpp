#include "services/unique_string.h"

#include <deque>
#include <unordered_map>

#include "kiln/core/process_state.h"

namespace hbr::UniqueString {
namespace {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct LowerCache {
    std::deque<std::string> lowerPool;  ///< Keys in the order they were cached.
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> lowerString;
};

}  // namespace

const std::string& ToLower(std::string_view str) {
    LowerCache& cache = kiln::ProcessState<LowerCache>::Get();
    if (auto hit = cache.lowerString.find(str); hit != cache.lowerString.end()) return hit->second;
    if (static_cast<int>(cache.lowerPool.size()) >= lowerPoolCnt) {
        cache.lowerString.erase(cache.lowerPool.front());
        cache.lowerPool.pop_front();
    }
    std::string lower(str);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    cache.lowerPool.emplace_back(str);
    return cache.lowerString.emplace(std::string(str), std::move(lower)).first->second;
}

}  // namespace hbr::UniqueString

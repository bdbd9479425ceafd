/*
 * Maps tags to ids by scanning a small constant table; a declared tag without an entry, such as
 * Boss, gets 0 just like Untagged.
 */
#include "scene/anim/tag_define.h"

#include <array>
#include <utility>

namespace hbr::TagDefine {
namespace {

constexpr std::array<std::pair<std::string_view, std::int32_t>, 6> TagID{{
    {Untagged, 0},
    {Main, 1},
    {Player, 2},
    {Monster, 3},
    {Breakable, 4},
    {"water", 32},
}};

}  // namespace

std::int32_t GetTagID(std::string_view tag) {
    for (const auto& [name, id] : TagID)
        if (name == tag) return id;
    return 0;
}

}  // namespace hbr::TagDefine

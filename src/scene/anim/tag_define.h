#pragma once
// The object tags the host knows by name, and the numeric ids sent to the scripts in trigger messages.

#include <cstdint>
#include <string_view>

namespace hbr::TagDefine {

inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Monster = "Monster";
inline constexpr std::string_view Breakable = "Breakable";
inline constexpr std::string_view Boss = "Boss";
inline constexpr std::string_view CallFly = "CallFly";
inline constexpr std::string_view MainRenderer = "MainRenderer";
inline constexpr std::string_view CameraBlocker = "CameraBlocker";
inline constexpr std::string_view MainUICamera = "MainUICamera";
inline constexpr std::string_view Toppleable = "Toppleable";
inline constexpr std::string_view DynamicShow = "DynamicShow";
inline constexpr std::string_view CityPortal = "CityPortal";
inline constexpr std::string_view ItemGenerator = "ItemGenTag";

/// The id of a tag: Untagged 0, Main 1, Player 2, Monster 3, Breakable 4, "water" 32; 0 for any other.
std::int32_t GetTagID(std::string_view tag);

}  // namespace hbr::TagDefine

#pragma once
// Checks that an avatar part has what drawing it needs: its mesh, a material, the material's shader and
// a main texture.

#include <string>
#include <vector>

namespace hbr::res {

class AvatarRes;

namespace AssetChecker {

/// The material properties tried for the main texture, in this order.
inline constexpr const char* mainTextureNames[] = {"_MainTex", "_BassRGB", "_AlphaClipRGBA", "_BaseRGB"};

/// Whether the part passes; each failure adds a message naming `path` to `missList`. A missing mesh is
/// reported and the checks go on; the first missing material, shader or texture ends them.
bool CheckAvatorRes(const AvatarRes& obj, const std::string& path, std::vector<std::string>& missList);

}  // namespace AssetChecker
}  // namespace hbr::res

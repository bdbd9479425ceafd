#pragma once
// The helpers of LuaUtils that need the resource floor: text assets as text, and swapping the parts and
// bones of avatars. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace kiln {
class Sceno;
class SkinnedMeshRenderer;
class Transform;
}  // namespace kiln

namespace hbr {

namespace res {
class AvatarRes;
}

namespace LuaUtils {

/// The UTF-8 text of the text asset at `file` (through ResMgr::GetTextAsset); throws
/// std::runtime_error naming it when there is none.
std::string ReadJsonFile(std::string_view file);

/// Binds the renderer to the skeleton under `root`: each of its bones (by name, as the renderer of that
/// name had them on its first call) becomes the active transform under `root`, `root` included, of that
/// name, the last one found when several share it. A name without a transform is logged as a warning
/// and keeps its bone. The renderer is then skinned off screen too.
void ReplaceSkinRenderBone(kiln::Transform& root, kiln::SkinnedMeshRenderer& skinMeshRender);

/// Gives the renderer the part's mesh, its bones from `ts` (the first transform of each bone name;
/// none where no transform has it) and its one or two materials, destroying the renderer's own
/// material copies.
void ReplaceOneAvatarPart(kiln::SkinnedMeshRenderer& a, const std::vector<kiln::Transform*>& ts,
                          const res::AvatarRes& res);
/// ReplaceOneAvatarPart with the renderer of `node` and the active transforms under `root`, `root`
/// included. Throws kiln::NullReference when `node` has no skinned renderer.
void ReplaceSkinnedMesh(kiln::Sceno& root, kiln::Sceno& node, const res::AvatarRes& body);

}  // namespace LuaUtils
}  // namespace hbr

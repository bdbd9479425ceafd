#pragma once
// Skelta's scene side: the skeleton data asset (a skeleton file with its atlases, read when first asked
// for) and the component that plays a skeleton's animations and draws it through the mesh filter and
// mesh renderer on its object.
//
// Each frame the component advances its animation state in Update, poses the skeleton from the setup
// pose, and in LateUpdate writes one quad per slot that shows a region attachment, in draw order, each
// `zSpacing` further along z than the one before; attachments of one atlas page in a row share a
// sub-mesh, drawn with the page's material. A pose that did not change writes nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addons/skelta/skeleton.h"
#include "addons/skelta/skeleton_data.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/mesh.h"

namespace hbr::addons::skelta {

class SkeltaDataAsset : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<SkeltaDataAsset>& type);

    /// The skeleton file at `path` in the app package, with the atlases it names; null when there is no
    /// such file. Its data is read on first use.
    static kiln::Ref<SkeltaDataAsset> Load(std::string_view path);
    /// An asset of a skeleton file's text; `file` names it in errors.
    static kiln::Ref<SkeltaDataAsset> FromText(std::string text, std::string file,
                                               std::vector<kiln::Ref<SkeltaAtlas>> atlases);
    /// Finds an atlas by the path a skeleton file names, or null.
    using AtlasLookup = std::function<kiln::Ref<SkeltaAtlas>(std::string_view path)>;
    /// An asset of a skeleton file's text with the atlases it names, found by `atlasFor`. Throws
    /// SkeltaError naming `file` for a file that is not JSON or names an atlas that cannot be found.
    static kiln::Ref<SkeltaDataAsset> FromFile(std::string text, std::string file,
                                               const AtlasLookup& atlasFor);

    std::string skeletonText;
    std::string file;
    std::vector<kiln::Ref<SkeltaAtlas>> atlases;

    /// The skeleton data, read now when needed. A file that cannot be read is logged as an error naming
    /// it, and null is returned (again on every call, without reading it again until Clear()).
    std::shared_ptr<const SkeletonData> GetSkeletonData();
    /// Forgets the data that was read; skeletons made from it keep theirs.
    void Clear();

private:
    std::shared_ptr<const SkeletonData> data;
    bool failed = false;
};

class SkeltaAnimation : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<SkeltaAnimation>& type);

    kiln::Ref<SkeltaDataAsset> skeletonDataAsset;
    std::string initialSkinName;  ///< Set on initialising; empty for the data's default skin.
    std::string animationName;    ///< Played on track 0 from initialising.
    bool loop = true;
    float timeScale = 1;
    float defaultMix = 0;           ///< Seconds of cross-fade between animations on a track.
    bool calculateNormals = false;  ///< Give the mesh normals facing the viewer (for lit shaders).
    float zSpacing = 0;             ///< Along z between one attachment and the next.

    /// Makes the skeleton and the animation state from the asset, unless they exist and `overwrite`
    /// is false. Throws what reading the asset's data throws; with no data the component stays empty.
    void Initialize(bool overwrite);
    /// Whether a skeleton exists.
    bool valid() const { return static_cast<bool>(skeletonValue); }
    Skeleton* skeleton() const { return skeletonValue.get(); }
    AnimationState* state() const { return stateValue.get(); }

    /// The animation on track 0; setting another name plays it (looping by `loop`) and an empty one
    /// clears the track.
    std::string AnimationName() const;
    void SetAnimationName(std::string_view name);

    /// Writes the mesh for the skeleton's current pose now (LateUpdate does this every frame).
    void UpdateMesh();
    kiln::Mesh* mesh() const { return meshValue.Raw(); }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::unique_ptr<Skeleton> skeletonValue;
    std::unique_ptr<AnimationState> stateValue;
    kiln::Ref<kiln::Mesh> meshValue;
    // The last mesh written, to leave an unchanged pose alone.
    std::vector<kiln::Vector3> positions;
    std::vector<kiln::Vector2> uvs;
    std::vector<kiln::Color> colors;
    std::vector<std::vector<int>> subMeshes;
    std::vector<const SkeltaAtlas::Page*> pages;
    std::vector<kiln::Vector3> nextPositions;
    std::vector<kiln::Vector2> nextUvs;
    std::vector<kiln::Color> nextColors;
    std::vector<const SkeltaAtlas::Page*> nextPages;
    std::vector<int> pageEnds;  ///< Quads at the end of each run of one page.
};

/// Registers the Skelta types, and the bundle kinds of skeleton files (".skelta", ".skelta.json") and
/// atlases (".atlas"), whose atlases, textures and materials are found through the bundle's references.
void RegisterSkeltaTypes();

}  // namespace hbr::addons::skelta

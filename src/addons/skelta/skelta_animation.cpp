/*
 * Turns skeleton text into drawn quads: an asset keeps the text and its atlases and parses them on
 * first request, and a component poses a skeleton from that data and writes it to a mesh. Each
 * frame the component's Update advances time, poses the slots and bones and computes world
 * transforms, then LateUpdate rebuilds the mesh if what it draws has changed. Initialize must have
 * found readable data first; until then both steps return early. Assets come either from the
 * current package through Load or from a bundle through the decoders registered at the end, and
 * both ways meet in FromFile.
 */
#include "addons/skelta/skelta_animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kiln/assets/asset_decoders.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/io/package.h"
#include "kiln/io/paths.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace hbr::addons::skelta {

namespace {

kiln::Color operator*(const kiln::Color& x, const kiln::Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

}  // namespace

// ---- the data asset ----

void SkeltaDataAsset::Describe(kiln::TypeBuilder<SkeltaDataAsset>& type) {
    type.Field<&SkeltaDataAsset::file>("file").Field<&SkeltaDataAsset::atlases>("atlases");
}

// Parses nothing, so bad text shows up later, in GetSkeletonData. The asset's name is the file
// name up to its first dot: "art/hero.skelta.json" loses its folder to become "hero.skelta.json",
// then "hero".
kiln::Ref<SkeltaDataAsset> SkeltaDataAsset::FromText(std::string text, std::string file,
                                                     std::vector<kiln::Ref<SkeltaAtlas>> atlases) {
    kiln::Ref<SkeltaDataAsset> asset = kiln::New<SkeltaDataAsset>();
    asset->skeletonText = std::move(text);
    asset->file = std::move(file);
    asset->atlases = std::move(atlases);
    std::string name = asset->file;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    asset->SetName(name);
    return asset;
}

kiln::Ref<SkeltaDataAsset> SkeltaDataAsset::FromFile(std::string text, std::string file,
                                                     const AtlasLookup& atlasFor) {
    // The atlases are named in the skeleton file; the rest of it is read on first use.
    std::vector<kiln::Ref<SkeltaAtlas>> atlases;
    // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
    // SkeltaError as a root that is not an object. A file without "atlases" is accepted and gets
    // an empty list.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) throw SkeltaError(file + ": not a JSON object");
    if (auto list = json.find("atlases"); list != json.end()) {
        if (!list->is_array()) throw SkeltaError(file + ": atlases: a list is expected");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& name = (*list)[i];
            const std::string where = file + ": atlases[" + std::to_string(i) + "]";
            if (!name.is_string()) throw SkeltaError(where + ": a text is expected");
            kiln::Ref<SkeltaAtlas> atlas = atlasFor(name.get<std::string>());
            if (!atlas) throw SkeltaError(where + ": there is no atlas " + name.get<std::string>());
            atlases.push_back(std::move(atlas));
        }
    }
    return FromText(std::move(text), std::move(file), std::move(atlases));
}

// A file the package does not have gives null without a log line; one that cannot be read is
// logged and gives null. The lookup returns null for an absent atlas, which FromFile turns into an
// error naming the list index.
kiln::Ref<SkeltaDataAsset> SkeltaDataAsset::Load(std::string_view path) {
    const kiln::io::Package& package = kiln::io::CurrentPackage();
    std::optional<std::string> text = package.Read(path);
    if (!text) return nullptr;
    try {
        return FromFile(std::move(*text), std::string(path), [&package](std::string_view name) {
            std::optional<std::string> atlasText = package.Read(name);
            return atlasText ? SkeltaAtlas::Parse(*atlasText, name) : kiln::Ref<SkeltaAtlas>();
        });
    } catch (const std::exception& error) {
        kiln::debug::Error(error.what());
        return nullptr;
    }
}

// Parses at most once until Clear. A failure is remembered too, so later calls return null at once
// instead of parsing and logging again.
std::shared_ptr<const SkeletonData> SkeltaDataAsset::GetSkeletonData() {
    if (data || failed) return data;
    try {
        auto read = SkeletonData::Parse(skeletonText, file, atlases);
        // The name is written before the result is stored in data, so callers of this method get
        // data already carrying the asset's name, which the component's warnings print.
        auto named = std::const_pointer_cast<SkeletonData>(read);
        named->name = Name();
        data = std::move(read);
    } catch (const std::exception& error) {
        failed = true;
        kiln::debug::Error(error.what(), this);
    }
    return data;
}

// Callers still holding the earlier shared_ptr keep that data alive; the next GetSkeletonData
// parses the text again and may log its error again.
void SkeltaDataAsset::Clear() {
    data.reset();
    failed = false;
}

// ---- the component ----

void SkeltaAnimation::Describe(kiln::TypeBuilder<SkeltaAnimation>& type) {
    type.Field<&SkeltaAnimation::skeletonDataAsset>("skeletonDataAsset")
        .Field<&SkeltaAnimation::initialSkinName>("initialSkinName")
        .Field<&SkeltaAnimation::animationName>("animationName")
        .Field<&SkeltaAnimation::loop>("loop")
        .Field<&SkeltaAnimation::timeScale>("timeScale")
        .Field<&SkeltaAnimation::defaultMix>("defaultMix")
        .Field<&SkeltaAnimation::calculateNormals>("calculateNormals")
        .Field<&SkeltaAnimation::zSpacing>("zSpacing");
}

void SkeltaAnimation::OnDestroy() {
    // The mesh is the component's own.
    if (meshValue) kiln::Destroy(meshValue.Raw());
    // A null mesh makes a later UpdateMesh return at once.
    meshValue = nullptr;
}

void SkeltaAnimation::Awake() {
    Initialize(false);
}

// Without overwrite, a component that is already valid is left alone. With it, the skeleton and
// state are made anew while the mesh, filter and renderer are reused. If the asset is unset or
// unreadable, the component ends with no skeleton or state.
void SkeltaAnimation::Initialize(bool overwrite) {
    if (valid() && !overwrite) return;
    skeletonValue.reset();
    stateValue.reset();
    // The pages are raw pointers into the atlases of the former data, so they must not outlive it
    // here. Emptying both lists also makes the next drawn quad count as a change, which refills
    // the mesh and the materials.
    positions.clear();
    pages.clear();
    if (!skeletonDataAsset) return;
    std::shared_ptr<const SkeletonData> data = skeletonDataAsset->GetSkeletonData();
    if (!data) return;
    skeletonValue = std::make_unique<Skeleton>(data);
    stateValue = std::make_unique<AnimationState>(data);
    stateValue->defaultMix = defaultMix;
    if (!initialSkinName.empty() && !skeletonValue->SetSkin(initialSkinName))
        kiln::debug::Warning("the skeleton " + data->name + " has no skin " + initialSkinName, this);
    // Runs after the skin is chosen, so the slots are set up with that skin in place. An unknown
    // skin name only warns and the setup goes on.
    skeletonValue->SetSlotsToSetupPose();
    if (!animationName.empty()) SetAnimationName(animationName);

    kiln::Sceno& object = sceno();
    auto* filter = object.GetComponent<kiln::MeshFilter>();
    if (!filter) filter = object.AddComponent<kiln::MeshFilter>();
    if (!object.GetComponent<kiln::MeshRenderer>()) object.AddComponent<kiln::MeshRenderer>();
    if (!meshValue) {
        meshValue = kiln::New<kiln::Mesh>();
        meshValue->SetName("Skelta mesh");
    }
    filter->SetMesh(meshValue.Get());
    // UpdateMesh places corners through the bones' world transforms, so these come first. The
    // animation started above is not applied yet: this first mesh shows the setup pose.
    skeletonValue->UpdateWorldTransform();
    UpdateMesh();
}

// Before there is a state this is the name waiting to be played; afterwards it is what track 0
// holds, empty when nothing plays.
std::string SkeltaAnimation::AnimationName() const {
    if (!stateValue) return animationName;
    const TrackEntry* entry = stateValue->GetCurrent(0);
    return entry && entry->animation ? entry->animation->name : std::string();
}

// May be called before Initialize: the name is stored and Initialize plays it. An empty name
// clears track 0.
void SkeltaAnimation::SetAnimationName(std::string_view name) {
    animationName = name;
    if (!stateValue) return;
    stateValue->defaultMix = defaultMix;
    if (name.empty()) {
        stateValue->ClearTrack(0);
        return;
    }
    const TrackEntry* current = stateValue->GetCurrent(0);
    // Asking again for the running animation lets it go on instead of restarting it, so this may
    // be called every frame. A changed loop flag does start it again.
    if (current && current->animation && current->animation->name == name && current->loop == loop) return;
    if (!stateValue->SetAnimation(0, name, loop))
        kiln::debug::Warning(
            "the skeleton " + skeletonValue->Data().name + " has no animation " + std::string(name), this);
}

void SkeltaAnimation::Update() {
    if (!stateValue) return;
    // A time scale that is infinite or not a number counts as 0 and holds the animation still.
    const float delta = kiln::Time::deltaTime() * (std::isfinite(timeScale) ? timeScale : 0);
    skeletonValue->Update(delta);
    stateValue->Update(delta);
    // Every keyed value is worked out from the setup pose, so what an ended animation keyed goes back.
    bool playing = false;
    // With no entry on tracks 0 to 15, the pose is left as it stands, without a reset.
    for (int track = 0; track < 16 && !playing; ++track) playing = stateValue->GetCurrent(track) != nullptr;
    if (playing) {
        // Animation::Apply blends from the value it finds, so the reset must come first. With a
        // setup angle of 0, a key of 10 and alpha 0.5, each frame gives 5; without the reset it
        // would creep through 5, 7.5 and 8.75.
        skeletonValue->SetToSetupPose();
        stateValue->Apply(*skeletonValue);
    }
    skeletonValue->UpdateWorldTransform();
}

void SkeltaAnimation::LateUpdate() {
    UpdateMesh();
}

// Builds the new geometry in the next lists, compares it with what the mesh last received, and
// touches the mesh only on a difference. Slot order is drawing order.
void SkeltaAnimation::UpdateMesh() {
    if (!skeletonValue || !meshValue) return;
    nextPositions.clear();
    nextUvs.clear();
    nextColors.clear();
    nextPages.clear();
    pageEnds.clear();
    const Skeleton& skeleton = *skeletonValue;
    const std::vector<Bone>& bones = skeleton.Bones();
    // Counts drawn quads, not slots, so skipped slots leave no gap in vertices or depth. With a
    // zSpacing of -0.1 the third drawn quad lies at z -0.2.
    int quad = 0;
    for (const Slot& slot : skeleton.Slots()) {
        const RegionAttachment* attachment = slot.attachment;
        if (!attachment || !attachment->atlas) continue;
        const auto& atlasPages = attachment->atlas->Pages();
        if (attachment->page < 0 || static_cast<std::size_t>(attachment->page) >= atlasPages.size()) continue;
        const Bone& bone = bones[static_cast<std::size_t>(slot.bone)];
        const float z = static_cast<float>(quad) * (std::isfinite(zSpacing) ? zSpacing : 0);
        kiln::Vector3 corners[4];
        bool finite = true;
        for (int i = 0; i < 4; ++i) {
            const kiln::Vector2 at = bone.LocalToWorld(attachment->corners[i]);
            corners[i] = {at.x, at.y, z};
            finite = finite && std::isfinite(at.x) && std::isfinite(at.y);
        }
        // A pose that is not a number draws nothing rather than a quad across the screen.
        if (!finite) continue;
        const kiln::Color tint = skeleton.color * slot.color * attachment->color;
        const SkeltaAtlas::Page* page = &atlasPages[static_cast<std::size_t>(attachment->page)];
        // Neighbouring quads of one page share a submesh; a page that returns later opens a new
        // one, which keeps the drawing order. Quads on pages A, A, B, A give the pages A, B, A and
        // the ends 2, 3, 4.
        if (nextPages.empty() || nextPages.back() != page) {
            nextPages.push_back(page);
            pageEnds.push_back(quad);
        }
        for (int i = 0; i < 4; ++i) {
            nextPositions.push_back(corners[i]);
            nextUvs.push_back(attachment->uvs[i]);
            nextColors.push_back(tint);
        }
        ++quad;
        pageEnds.back() = quad;
    }
    const bool samePages = nextPages == pages;
    // The vertex count is checked as well, since the mesh may no longer hold what the lists say.
    if (samePages && nextPositions == positions && nextUvs == uvs && nextColors == colors &&
        meshValue->vertexCount() == static_cast<int>(positions.size()))
        return;
    // Swapping hands the old buffers to the next call, which clears them and reuses their memory.
    positions.swap(nextPositions);
    uvs.swap(nextUvs);
    colors.swap(nextColors);
    pages.swap(nextPages);

    kiln::Mesh& mesh = *meshValue;
    mesh.Clear();
    mesh.SetVertices(positions);
    mesh.SetUV(uvs);
    mesh.SetColors(colors);
    // The quads lie flat in planes of constant z, so one fixed normal serves every vertex.
    if (calculateNormals) mesh.SetNormals(std::vector<kiln::Vector3>(positions.size(), {0, 0, -1}));
    // At least one submesh is kept, even when nothing is drawn.
    mesh.SetSubMeshCount(static_cast<int>(std::max<std::size_t>(pages.size(), 1)));
    int first = 0;
    for (std::size_t run = 0; run < pages.size(); ++run) {
        std::vector<int> indices;
        indices.reserve(static_cast<std::size_t>(pageEnds[run] - first) * 6);
        // Each quad takes four vertices in the order lower left, upper left, upper right, lower
        // right, split along the diagonal from corner 0 to corner 2. Quad 1 gives 4, 5, 6 and 6,
        // 7, 4.
        for (int q = first; q < pageEnds[run]; ++q)
            for (int corner : {0, 1, 2, 2, 3, 0}) indices.push_back(q * 4 + corner);
        mesh.SetTriangles(std::move(indices), static_cast<int>(run));
        first = pageEnds[run];
    }
    mesh.RecalculateBounds();
    if (!samePages)
        if (auto* renderer = sceno().GetComponent<kiln::MeshRenderer>()) {
            std::vector<kiln::Ref<kiln::Material>> materials;
            // One material per submesh, in the same order, so a page with two runs is listed
            // twice.
            for (const SkeltaAtlas::Page* page : pages) materials.push_back(page->material);
            renderer->SetSharedMaterials(std::move(materials));
        }
}

namespace {

/// A skeleton file or an atlas in a bundle: its text is kept until the main thread makes the asset.
template <class Made>
class PreparedText : public kiln::PreparedAsset {
public:
    // Make moves the text out, so one prepared object serves for one asset.
    explicit PreparedText(std::string text) : text(std::move(text)) {}
    kiln::Ref<kiln::Object> Make(kiln::AssetContext& context) override {
        return Made::From(std::move(text), context);
    }

private:
    std::string text;
};

// Only wraps the bytes; parsing and resolving references wait for Make.
template <class Made>
std::unique_ptr<kiln::PreparedAsset> PrepareText(std::string bytes, const std::string&) {
    return std::make_unique<PreparedText<Made>>(std::move(bytes));
}

struct MakeAtlas {
    static kiln::Ref<kiln::Object> From(std::string text, kiln::AssetContext& context) {
        return SkeltaAtlas::Parse(text, context.Name(),
                                  [&context](std::string_view path, const kiln::TypeInfo& type) {
                                      return context.Resolve(path, type);
                                  });
    }
};

// Atlases are resolved through the bundle's context rather than the package. Unlike Load, nothing
// is caught here, so a SkeltaError reaches the caller of Make.
struct MakeSkeleton {
    static kiln::Ref<kiln::Object> From(std::string text, kiln::AssetContext& context) {
        return SkeltaDataAsset::FromFile(std::move(text), context.Name(), [&context](std::string_view path) {
            return context.Resolve(path, kiln::Types::Of<SkeltaAtlas>()).As<SkeltaAtlas>();
        });
    }
};

// Passed as a function pointer, so the decoder asks for the type when it is called, not when it is
// registered.
template <class T>
const kiln::TypeInfo* TypeOf() {
    return &kiln::Types::Of<T>();
}

}  // namespace

void RegisterSkeltaTypes() {
    kiln::Types::Register<SkeltaAtlas, kiln::Object>("SkeltaAtlas");
    kiln::Types::Register<SkeltaDataAsset, kiln::Object>("SkeltaDataAsset");
    kiln::Types::Register<SkeltaAnimation, kiln::Behaviour>("SkeltaAnimation");
    // Both skeleton endings share this one decoder.
    const kiln::AssetDecoder skeleton{&TypeOf<SkeltaDataAsset>, &PrepareText<MakeSkeleton>};
    kiln::AssetDecoders::Register(".skelta", skeleton);
    kiln::AssetDecoders::Register(".skelta.json", skeleton);
    kiln::AssetDecoders::Register(".atlas", {&TypeOf<SkeltaAtlas>, &PrepareText<MakeAtlas>});
}

}  // namespace hbr::addons::skelta

/*
 * Chooses a decoder by file extension and supplies the built-in ones. AssetDecoders::For looks in
 * one shared table; the chosen decoder's prepare function wraps the bytes in a PreparedAsset, and
 * Make on that later gives the object. Pictures, sounds and models do their decoding in prepare,
 * while the other built-in kinds only carry their bytes along in Kept and parse them in Make.
 * Where Make produces several objects, it returns the first and hands the rest to the context as
 * parts.
 */
#include "kiln/assets/asset_decoders.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kiln/anim/clip.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/asset_store.h"
#include "kiln/assets/text_asset.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/io/gltf.h"
#include "kiln/render/mesh_gltf.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"

namespace kiln {
namespace {

// A decoder stores the address of this function and not its result, so the type is looked up when
// a filter asks for it, not while the table is built.
template <class T>
const TypeInfo* TypeOf() {
    return &Types::Of<T>();
}

/// Bytes kept as they are until the main thread makes the object.
template <class Made>
class Kept : public PreparedAsset {
public:
    explicit Kept(std::string bytes) : bytes(std::move(bytes)) {}
    // From is given the member itself, not a copy, so MakeText and MakeFont can move the bytes
    // out. Call Make once per prepared asset.
    Ref<Object> Make(AssetContext& context) override { return Made::From(bytes, context); }

private:
    std::string bytes;
};

// Nothing is parsed here, so unusable bytes show up only in Make. The unnamed parameter is there
// to match the signature of AssetDecoder::prepare.
template <class Made>
std::unique_ptr<PreparedAsset> Keep(std::string bytes, const std::string&) {
    return std::make_unique<Kept<Made>>(std::move(bytes));
}

struct MakeText {
    static Ref<Object> From(std::string& bytes, AssetContext&) { return New<TextAsset>(std::move(bytes)); }
};
struct MakeShader {
    static Ref<Object> From(const std::string& bytes, AssetContext& context) {
        return Shader::Parse(bytes, context.Name());
    }
};
struct MakeMaterial {
    static Ref<Object> From(const std::string& bytes, AssetContext& context) {
        // References met while parsing go back through the context and may load further entries
        // before this material is finished. The lambda holds the context by reference, so it must
        // not be used after this call.
        return Material::Parse(
            bytes, context.Name(),
            [&context](std::string_view path, const TypeInfo& type) { return context.Resolve(path, type); });
    }
};
struct MakeClip {
    static Ref<Object> From(const std::string& bytes, AssetContext& context) {
        return AnimationClip::FromJson(bytes, context.Name());
    }
};
struct MakeFont {
    static Ref<Object> From(std::string& bytes, AssetContext& context) {
        return Font::Decode(std::move(bytes), context.Name());
    }
};
// No resolver is passed on here: assets::Make has already set the scene lookups to the asset's
// origin around this call.
struct MakeTemplate {
    static Ref<Object> From(const std::string& bytes, AssetContext& context) {
        // Built under the inactive holder: a loaded template never wakes; its copies do.
        Sceno* made = Scenes::InstantiateTemplate(bytes, context.Name(), &assets::TemplateHolder());
        return Ref<Object>(made);
    }
};
struct MakeDescribed {
    static Ref<Object> From(const std::string& bytes, AssetContext& context) {
        std::vector<Ref<Object>> made = Scenes::BuildObjects(bytes, context.Name());
        // Index 0 is the asset itself; the others become its parts, so that a reference can pick
        // them by type or by the name after "#".
        for (std::size_t i = 1; i < made.size(); ++i) context.Keep(made[i]);
        return made.front();
    }
};

/// Pictures are decoded on the worker; only the texture is made on the main thread.
class PreparedPicture : public PreparedAsset {
public:
    explicit PreparedPicture(DecodedPicture picture) : picture(std::move(picture)) {}
    Ref<Object> Make(AssetContext& context) override {
        // Moves the pixels out, so a second Make would have none to work with.
        return Texture2D::FromPixels(std::move(picture), context.Name());
    }

private:
    DecodedPicture picture;
};

std::unique_ptr<PreparedAsset> PreparePicture(std::string bytes, const std::string& name) {
    return std::make_unique<PreparedPicture>(Texture2D::DecodePixels(bytes, name));
}

/// Sounds are decoded on the worker as well.
class PreparedSound : public PreparedAsset {
public:
    explicit PreparedSound(std::shared_ptr<const ClipData> data) : data(std::move(data)) {}
    Ref<Object> Make(AssetContext& context) override {
        // "assets/sfx/hit.wav" becomes "hit.wav" and then "hit". Without a slash, find_last_of
        // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        std::string name = context.Name().substr(context.Name().find_last_of('/') + 1);
        return New<AudioClip>(name.substr(0, name.find_last_of('.')), data);
    }

private:
    std::shared_ptr<const ClipData> data;
};

/// glTF models: the document is read and its meshes decoded on the worker; the meshes and the clips
/// are made on the main thread. The first clip is the asset, or the first mesh in a file without
/// animations; the rest are made along with it, found by type and name (see asset_bundle.h).
class PreparedModel : public PreparedAsset {
public:
    PreparedModel(std::shared_ptr<const io::GltfDocument> document, std::vector<MeshData> meshes)
        : document(std::move(document)), meshes(std::move(meshes)) {}
    Ref<Object> Make(AssetContext& context) override {
        std::vector<Ref<Object>> made;
        // Clips go in before meshes, and this order decides which object is the asset. With two
        // clips and three meshes, the first clip is returned and the other four objects are kept
        // as parts.
        for (Ref<AnimationClip>& clip : AnimationClip::FromGltf(*document))
            made.emplace_back(std::move(clip));
        for (const MeshData& mesh : meshes) made.push_back(mesh.Make());
        if (made.empty()) throw ClipFormatError(context.Name() + ": the file holds no mesh and no animation");
        for (std::size_t i = 1; i < made.size(); ++i) context.Keep(made[i]);
        return made.front();
    }

private:
    std::shared_ptr<const io::GltfDocument> document;
    std::vector<MeshData> meshes;
};

std::unique_ptr<PreparedAsset> PrepareModel(std::string bytes, const std::string& name) {
    // A bundled glTF carries its buffers inside (GLB, or data addresses): nothing outside is read.
    std::shared_ptr<const io::GltfDocument> document = io::GltfDocument::Read(bytes, name);
    // The meshes must be read before the document is moved into the prepared model on the next
    // line.
    std::vector<MeshData> meshes = GltfMeshes::Read(*document);
    return std::make_unique<PreparedModel>(std::move(document), std::move(meshes));
}

std::unique_ptr<PreparedAsset> PrepareSound(std::string bytes, const std::string& name) {
    return std::make_unique<PreparedSound>(AudioClip::DecodeData(bytes, name));
}

struct DecoderTable {
    DecoderTable() {
        const AssetDecoder picture{&TypeOf<Texture2D>, &PreparePicture};
        const AssetDecoder sound{&TypeOf<AudioClip>, &PrepareSound};
        const AssetDecoder font{&TypeOf<Font>, &Keep<MakeFont>};
        const AssetDecoder clip{&TypeOf<AnimationClip>, &Keep<MakeClip>};
        // Clips and meshes: the type filter lets either through.
        const AssetDecoder gltf{&TypeOf<Object>, &PrepareModel};
        // The order of the entries does not matter, because For takes the longest extension that
        // fits.
        decoders = {{".png", picture},
                    {".jpg", picture},
                    {".jpeg", picture},
                    {".shader", {&TypeOf<Shader>, &Keep<MakeShader>}},
                    {".mat", {&TypeOf<Material>, &Keep<MakeMaterial>}},
                    {".anim", clip},
                    {".anim.json", clip},
                    {".gltf", gltf},
                    {".glb", gltf},
                    {".wav", sound},
                    {".ogg", sound},
                    {".ttf", font},
                    {".ttc", font},
                    {".otf", font},
                    {".template", {&TypeOf<Sceno>, &Keep<MakeTemplate>}},
                    {".asset", {&TypeOf<Object>, &Keep<MakeDescribed>}}};
    }
    std::vector<std::pair<std::string, AssetDecoder>> decoders;
    // The fallback lives outside the list, so Register cannot replace it; registering ".txt" adds
    // an entry that wins over it for such names.
    AssetDecoder text{&TypeOf<TextAsset>, &Keep<MakeText>};
};

DecoderTable& Table() {
    return ProcessState<DecoderTable>::Get();
}

}  // namespace

// The extension is lowered because For compares it with a lowered name. A known one is overwritten
// in place, so the list holds no duplicates.
void AssetDecoders::Register(std::string extension, AssetDecoder decoder) {
    extension = assets::Lower(extension);
    auto& decoders = Table().decoders;
    for (auto& [known, existing] : decoders) {
        if (known == extension) {
            existing = decoder;
            return;
        }
    }
    decoders.emplace_back(std::move(extension), decoder);
}

// The result points into the table, so do not hold it across a Register call, which may move the
// entries.
const AssetDecoder& AssetDecoders::For(std::string_view name) {
    DecoderTable& table = Table();
    const std::string lower = assets::Lower(name.substr(name.find_last_of('/') + 1));
    // The longest extension that fits: ".anim.json" before ".json".
    const AssetDecoder* best = &table.text;
    std::size_t bestLength = 0;
    for (const auto& [extension, decoder] : table.decoders) {
        // The name must be longer than the extension, so a file called just ".png" is text.
        // "hero.anim.json" (14 characters) fits ".anim.json" (10) but not ".anim", which is not at
        // its end; "data.json" fits none and is text too.
        if (extension.size() > bestLength && lower.size() > extension.size() && lower.ends_with(extension)) {
            best = &decoder;
            bestLength = extension.size();
        }
    }
    return *best;
}

bool AssetDecoders::IsScene(std::string_view name) {
    return assets::Lower(name).ends_with(".scene");
}

void RegisterAssetTypes() {
    Types::Register<TextAsset, Object>();
    Types::Register<AssetBundle, Object>();
    // Builds the table now, before Install hooks the loads into the frame, instead of at the first
    // lookup.
    Table();
    AssetBundles::Install();
}

}  // namespace kiln

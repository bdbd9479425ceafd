#pragma once
// How the bytes of an asset become an object, by the file's extension: ".png" and ".jpg" pictures,
// ".shader", ".mat" materials, ".anim" and ".anim.json" clips, ".gltf" and ".glb" models (meshes and clips),
// ".wav" and ".ogg" sounds, ".ttf" and ".ttc" fonts, ".template" object trees, ".asset" described objects,
// and text assets (".txt", ".bytes", ".lua", ".xml", ".csv", ".spb", and any extension without a decoder of
// its own).
//
// A decoder works in two halves. Prepare runs on a worker thread with the inflated bytes and does
// what needs no engine object (decoding pixels, samples, JSON); Make runs on the main thread and makes
// the objects, resolving references to other assets through the context.

#include <memory>
#include <string>
#include <string_view>

#include "kiln/core/object.h"

namespace kiln {

class TypeInfo;

/// What Make may ask while it builds an asset.
class AssetContext {
public:
    virtual ~AssetContext() = default;
    /// The entry's name, for errors ("assets/resources/ui/main.template").
    virtual const std::string& Name() const = 0;
    /// The asset a reference path names (see asset_bundle.h), or null.
    virtual Ref<Object> Resolve(std::string_view path, const TypeInfo& type) = 0;
    /// Another object made with the asset (a sprite inside an atlas): kept and unloaded with it.
    virtual void Keep(Ref<Object> made) = 0;
};

/// The worker's half-done asset, finished on the main thread.
class PreparedAsset {
public:
    virtual ~PreparedAsset() = default;
    /// Makes the asset; throws an error naming the entry when it cannot.
    virtual Ref<Object> Make(AssetContext& context) = 0;
};

struct AssetDecoder {
    /// The type of the objects made (for type filters before anything is decoded).
    const TypeInfo* (*type)() = nullptr;
    /// Worker thread: the prepared asset; throws an error naming `name` for bytes it cannot use.
    std::unique_ptr<PreparedAsset> (*prepare)(std::string bytes, const std::string& name) = nullptr;
};

class AssetDecoders {
public:
    /// Adds or replaces the decoder of an extension (".png", lower case, with its dot).
    static void Register(std::string extension, AssetDecoder decoder);
    /// The decoder for an entry or file name by its last extension; the text-asset decoder for an
    /// unknown one.
    static const AssetDecoder& For(std::string_view name);
    /// Whether the name's extension is a scene's (".scene"); scenes are not assets.
    static bool IsScene(std::string_view name);
};

/// Registers TextAsset and the decoders of the engine's asset kinds, and installs the bundle loads in
/// the frame (AssetBundles::Install). Call after the drawing, text, animation and audio types.
void RegisterAssetTypes();

}  // namespace kiln

#pragma once
// Scenes: named sets of root objects, loaded from their JSON form singly or additively, at once or
// asynchronously. Objects marked DontDestroyOnLoad live in a scene of their own and survive single loads.
//
// The JSON form (scenes "*.scene", templates "*.template"):
//   scene    { "objects": [object, ...], "settings": [described object, ...] (optional) }
//   template object
//   object   { "name": "Canvas", "tag": "Untagged", "layer": "UI" or 5, "active": true,
//              "transform": { "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [...] },
//              or "rect": { "anchorMin": [x, y], "anchorMax": [...], "pivot": [...],
//                           "anchoredPosition": [x, y], "sizeDelta": [w, h], "z": 0, "rotation", "scale" },
//              "components": [ { "type": "Camera", "enabled": true, field: value, ... } ],
//                (a component's own field named "type" goes by another key: an Image's "imageType", a Light's
//                "lightType")
//              "children": [object, ...],
//              "template": "path" (an instance of a template; this object's own keys apply on top) }
//   values   numbers, texts, booleans; vectors and colours as arrays; an enum as its number; a list as an
//            array; a struct as an object; a reference as null, { "ref": "Root/Child" } (an object of
//            the same file, the path starting at a root), { "ref": "Root/Child", "component": "Type" },
//            or { "asset": "path" } (resolved by the asset resolver); in a described object (BuildObjects)
//            also an inline object { "type": "Sprite", ... }.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/async_operation.h"
#include "kiln/core/object.h"

namespace kiln {

class Sceno;
class TypeInfo;

enum class LoadSceneMode { Single, Additive };

struct Scene {
    int handle = 0;
    std::string name;
    std::vector<Sceno*> roots;
    bool isLoaded = false;
    /// The scene-wide values its file carried (SceneSettings), alive while the scene is.
    std::vector<Ref<Object>> settings;
};

/// Scene-wide values that a scene file carries beside its objects, under "settings", each a described
/// object of a type derived from this one (the light maps of a baked scene, say). They are applied once
/// the scene's objects are built, before Start and before the scene-loaded handlers, and removed when a
/// single load takes the scene away.
class SceneSettings : public Object {
public:
    /// `scene` has just been built; a scene built from text at once counts as an additive load.
    virtual void Apply(const Scene& scene, LoadSceneMode mode) = 0;
    /// The scene that carried these values is going.
    virtual void Remove() {}
};

/// A malformed scene or template: the message names the file and the place in it.
class SceneFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Scenes {
public:
    /// Supplies the text of a scene by name, or none when there is no such scene.
    using Reader = std::function<std::optional<std::string>(std::string_view name)>;
    static void SetReader(Reader reader);
    /// Supplies an asset for { "asset": path } references; without a resolver such references stay empty.
    using AssetResolver = std::function<Ref<Object>(std::string_view path, const TypeInfo& type)>;
    static void SetAssetResolver(AssetResolver resolver);
    /// Supplies the text of a template by path (for "template" keys), or none.
    static void SetTemplateReader(Reader reader);
    /// The resolver and template reader in use (an asset loader puts its own in place while it builds).
    static const AssetResolver& GetAssetResolver();
    static const Reader& GetTemplateReader();

    /// Loads a scene at the start of the next frame. A single load first destroys every root object
    /// that is not kept across loads. Throws when no reader knows the scene.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Reads and parses the scene off the main thread; builds it on the main thread on a later frame.
    static AsyncOperationRef LoadSceneAsync(std::string_view name,
                                            LoadSceneMode mode = LoadSceneMode::Single);
    /// Builds the loads that are due (frame loop only).
    static void ProcessLoads();

    /// Builds the objects of a scene text now into the active scene; `file` names it in errors.
    static std::vector<Sceno*> BuildFromText(std::string_view text, std::string_view file);
    /// Builds one template (an object tree) now; its root is returned, active as the file says.
    static Sceno* InstantiateTemplate(std::string_view text, std::string_view file, Sceno* parent = nullptr);

    /// Builds a described object that is neither a scene object nor a component (an asset such as a
    /// sprite atlas) from its JSON form { "type": "Name", "name": "...", field: value, ... }. A reference
    /// field may also hold such an object inline, { "type": "Sprite", ... }, made with it. Returns every
    /// object made, the top one first. Throws SceneFormatError naming the file and the place.
    static std::vector<Ref<Object>> BuildObjects(std::string_view text, std::string_view file);

    /// Keeps `object` (a root) across single scene loads.
    static void DontDestroyOnLoad(Sceno& object);

    static int ActiveSceneHandle();
    static const Scene* Active();
    static const Scene* Find(int handle);
    static const Scene* FindByName(std::string_view name);
    static int SceneCount();
    /// Handle of the scene that holds the objects kept across loads.
    static int KeptSceneHandle();

    /// Called after a scene has been built, with its handle and the mode.
    static int OnSceneLoaded(std::function<void(int handle, LoadSceneMode mode)> handler);
    static void RemoveSceneLoaded(int key);

    /// Bookkeeping of roots (the transform hierarchy calls these).
    static void AddRoot(Sceno& object, int sceneHandle);
    /// The scene that new root objects join: the active one, or the one being built.
    static int NewRootSceneHandle();
    static void RemoveRoot(Sceno& object);
    static void MoveRoot(Sceno& object, int index);
    static const std::vector<Sceno*>& Roots(int sceneHandle);
    /// All root objects of all loaded scenes, kept ones last.
    static std::vector<Sceno*> AllRoots();
};

/// Copies an object tree (the engine's instantiate): every component through its type description;
/// references into the copied tree are re-pointed to the copy. The copy is a root of the active scene,
/// or a child of `parent`; its name gets " (Clone)" when `cloneName` is set.
Sceno* Instantiate(const Sceno& original, Sceno* parent = nullptr, bool worldPositionStays = false,
                   bool cloneName = true);

}  // namespace kiln

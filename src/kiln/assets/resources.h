#pragma once
// The built-in resources folder: assets/resources/ of the app package, loaded by path without extension
// ("ui/Icons" is "assets/resources/ui/icons.png" or any other extension), ignoring case. And the sweep of
// unused assets, over everything that was loaded from bundles or from this folder.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/async_operation.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"

namespace kiln {

class TypeInfo;

/// An asynchronous load from the resources folder.
class ResourceRequest : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    /// The asset once done; null when there is none of the asked type or it is broken (logged).
    const Ref<Object>& asset() const { return result; }

private:
    friend class Resources;
    void Finish(Ref<Object> made);
    bool done = false;
    Ref<Object> result;
};

class Resources {
public:
    /// The asset at `path` (no extension), loaded once and kept while it lives, or with a `type` the
    /// first object of that type made from the file (a glTF model's mesh); null when the folder has no
    /// such file of `type` (null: any type). A broken file is logged as an error naming it, and
    /// null is returned. When several files share the path, the first of `type` in name order is taken.
    static Ref<Object> Load(std::string_view path, const TypeInfo* type = nullptr);
    template <class T>
    static Ref<T> Load(std::string_view path) {
        return Load(path, &Types::Of<T>()).template As<T>();
    }
    /// The same, read and decoded on the worker pool.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, const TypeInfo* type = nullptr);

    /// Destroys one asset loaded from bundles or from this folder; other objects are refused with
    /// std::invalid_argument.
    static void UnloadAsset(Object* asset);
    /// Destroys every loaded asset that no Ref outside the asset store holds, over as many frames as it
    /// takes for assets freed by destroyed assets (a material's textures) to go as well. The operation
    /// is done once a pass destroys nothing.
    static AsyncOperationRef UnloadUnusedAssets();

    /// Assets loaded from bundles or from this folder that are alive now.
    static std::size_t LoadedAssetCount();
};

}  // namespace kiln

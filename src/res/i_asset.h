#pragma once
// What a loaded object that must hear of its own load and unload implements: the loader calls OnLoaded
// right after the object is cached, and Unload in place of the plain unload of the object.

namespace hbr::res {

class IAsset {
public:
    virtual ~IAsset() = default;
    virtual void OnLoaded() = 0;
    virtual void Unload() = 0;
};

}  // namespace hbr::res

/*
 * Registers each resource type together with its base class, so that the engine's type system
 * knows them.
 */
#include "res/register_types.h"

#include "kiln/core/type.h"
#include "res/objects/asset_objects.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "res/objects/texture_collector.h"
#include "res/res_loader.h"
#include "res/scene/res_helper.h"

namespace hbr {

void RegisterResTypes() {
    using namespace res;
    // ResLoader::Ensure registers this type as well when it creates the runner, so the base class
    // named in both places must agree.
    kiln::Types::Register<ResLoader, kiln::ScriptComponent>();
    kiln::Types::Register<TextureCollector, kiln::Component>();
    kiln::Types::Register<UIAsset, kiln::Object>();
    kiln::Types::Register<AvatarRes, kiln::Object>();
    kiln::Types::Register<SpriteAtlasProxy, kiln::Object>();
    kiln::Types::Register<TexPackProxy, kiln::Object>();
    kiln::Types::Register<ResHelper, kiln::ScriptComponent>();
    kiln::Types::Register<DontDestroyOnLoad, kiln::ScriptComponent>();
}

}  // namespace hbr

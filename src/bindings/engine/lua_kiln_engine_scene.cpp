// Scenes and their loading, the named layers, and the component types above the object root: the
// engine's component and its script-component base, the parent of the game's own components.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/components.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/async_operation.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"

namespace hbr::bindings {
namespace {

using kiln::Layers;
using kiln::LoadSceneMode;
using kiln::Scene;
using kiln::Scenes;

// ---- scenes ----

void LoadScene(std::string_view name, std::optional<LoadSceneMode> mode) {
    // Without a mode the load is Single. LoadSceneAsync has the same default, and the two should
    // stay alike.
    Scenes::LoadScene(name, mode.value_or(LoadSceneMode::Single));
}
std::shared_ptr<kiln::AsyncOperation> LoadSceneAsync(std::string_view name,
                                                     std::optional<LoadSceneMode> mode) {
    // The script holds the operation through this shared pointer and can poll isDone and progress
    // on it.
    return Scenes::LoadSceneAsync(name, mode.value_or(LoadSceneMode::Single));
}
/// A scene crosses as a copy of its record; its roots are read from the live scene.
std::shared_ptr<Scene> Copy(const Scene* scene) {
    // A scene that the look-up did not find crosses as none, not as an empty record, so scripts
    // can test for it.
    if (!scene) return nullptr;
    auto copy = std::make_shared<Scene>();
    // The handle is the link back to the live scene: IsLoaded and Roots look the scene up by it.
    // The name and the flag stay as they were at the time of the copy.
    copy->handle = scene->handle;
    copy->name = scene->name;
    copy->isLoaded = scene->isLoaded;
    return copy;
}
std::shared_ptr<Scene> Active() {
    return Copy(Scenes::Active());
}
std::shared_ptr<Scene> FindScene(int handle) {
    return Copy(Scenes::Find(handle));
}
std::shared_ptr<Scene> FindByName(std::string_view name) {
    return Copy(Scenes::FindByName(name));
}

int Handle(Scene& self) {
    return self.handle;
}
const std::string& SceneName(Scene& self) {
    return self.name;
}
// Asks the live scene, as the copy's own flag is frozen: a scene taken while it was still loading
// would otherwise read as not loaded for good. A scene that Scenes no longer finds counts as not
// loaded.
bool IsLoaded(Scene& self) {
    const Scene* live = Scenes::Find(self.handle);
    return live && live->isLoaded;
}
std::vector<kiln::Sceno*> Roots(Scene& self) {
    return Scenes::Roots(self.handle);
}

bool IsDone(kiln::AsyncOperation& self) {
    return self.IsDone();
}
float Progress(kiln::AsyncOperation& self) {
    return self.Progress();
}

// ---- layers ----

/// The mask of the names given one by one, or in one list.
std::uint32_t GetMask(Varargs names) {
    lua_State* L = names.State();
    // GetMask("A", "B") and GetMask({"A", "B"}) pass the same list on. A lone string goes through
    // the loop below, and a call with no names leaves the list empty.
    if (names.Count() == 1 && lua_type(L, names.At(0)) == LUA_TTABLE)
        return Layers::GetMask(Value<std::vector<std::string>>::Read(L, names.At(0)));
    std::vector<std::string> list;
    for (int i = 0; i < names.Count(); ++i) list.push_back(Value<std::string>::Read(L, names.At(i)));
    return Layers::GetMask(list);
}
int LayerCount() {
    return Layers::Count;
}

void StopAllRoutines(kiln::ScriptComponent& self) {
    self.StopAllRoutines();
}

}  // namespace

void Lua_KilnEngine_AsyncOperation::reg(lua_State* L) {
    Type<kiln::AsyncOperation>(L, "KilnEngine.AsyncOperation")
        .ReadOnly<&IsDone>("isDone")
        .ReadOnly<&Progress>("progress")
        .Finish();
}

void Lua_KilnEngine_Scene::reg(lua_State* L) {
    Type<Scene>(L, "KilnEngine.Scene")
        .ReadOnly<&Handle>("handle")
        .ReadOnly<&SceneName>("name")
        .ReadOnly<&IsLoaded>("isLoaded")
        .ReadOnly<&Roots>("roots")
        .Finish();
}

void Lua_KilnEngine_Scenes::reg(lua_State* L) {
    // Active, Find and FindByName go through the wrappers above so that scripts get copies of
    // scenes; the functions that deal in handles and counts are bound directly.
    Type<Scenes>(L, "KilnEngine.Scenes")
        .Static<&LoadScene>("LoadScene")
        .Static<&LoadSceneAsync>("LoadSceneAsync")
        .Static<&Scenes::DontDestroyOnLoad>("DontDestroyOnLoad")
        .Static<&Scenes::ActiveSceneHandle>("ActiveSceneHandle")
        .Static<&Active>("Active")
        .Static<&FindScene>("Find")
        .Static<&FindByName>("FindByName")
        .Static<&Scenes::SceneCount>("SceneCount")
        .Static<&Scenes::KeptSceneHandle>("KeptSceneHandle")
        .Finish();
}

void Lua_KilnEngine_Layers::reg(lua_State* L) {
    Type<Layers>(L, "KilnEngine.Layers")
        .Static<&Layers::NameToLayer>("NameToLayer")
        .Static<&Layers::LayerToName>("LayerToName")
        .Static<&GetMask>("GetMask")
        .StaticProperty<&LayerCount>("Count")
        .Finish();
}

void Lua_KilnEngine_Component::reg(lua_State* L) {
    // The type is a named variable because AddMembers has to add the shared component members to
    // it before Finish closes the registration, with Object as the parent.
    Type<kiln::Component> type(L, "KilnEngine.Component");
    component::AddMembers(type);
    type.Finish<kiln::Object>();
}

void Lua_KilnEngine_ScriptComponent::reg(lua_State* L) {
    // With Behaviour as the parent, enabled and isActiveAndEnabled are declared there and not
    // repeated here.
    Type<kiln::ScriptComponent>(L, "KilnEngine.ScriptComponent")
        .Method<&StopAllRoutines>("StopAllRoutines")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings

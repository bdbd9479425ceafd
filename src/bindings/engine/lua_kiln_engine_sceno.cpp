// KilnEngine.Sceno: the scripts' whole scene-object interface. A scene object, its transform and its
// rect transform are one handle; members work on whichever of the three they name. Many members also
// have a flat form that takes and returns plain numbers, so that hot script paths make no vectors.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/components.h"
#include "bindings/engine/registrations.h"
#include "bindings/engine/sceno_ui_members.h"
#include "host/lua_bind_utils.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/ui/canvas.h"
#include "res/res_mgr.h"
#include "scene/effects/flash_effects.h"
#include "scene/effects/material_effect_mgr.h"
#include "services/lua_utils.h"

namespace hbr::bindings {
namespace {

using kiln::Quaternion;
using kiln::RectTransform;
using kiln::Sceno;
using kiln::Transform;
using kiln::Vector2;
using kiln::Vector3;
using XYZ = std::tuple<float, float, float>;
using XY = std::tuple<float, float>;

// The flat getters end here: Lua receives the tuple as separate numbers. The overload for Vector2
// gives two.
XYZ Flat(Vector3 v) {
    return {v.x, v.y, v.z};
}
XY Flat(Vector2 v) {
    return {v.x, v.y};
}

/// The child at `path`; a missing child fails the call as a null reference.
Transform& ChildAt(const Transform& parent, std::string_view path) {
    // Find answers null for a missing child, but the callers of this function go straight on to
    // use the child. Where a missing child is an ordinary answer, as in GetChildComponent and
    // FindChild, the code calls Find itself.
    Transform* child = parent.Find(path);
    if (!child) throw kiln::NullReference("no child at " + std::string(path));
    return *child;
}

// The object ends exactly on its parent, with no shift, turn or scaling of its own. The values are
// local, so a caller that wants this under a new parent must set the parent first, as Anchor does.
void ResetToOrigin(Transform& self) {
    self.SetLocalPosition(Vector3(0));
    self.SetLocalRotation(Quaternion(1, 0, 0, 0));
    self.SetLocalScale(Vector3(1));
}

// ---- static members ----

Sceno* Find(std::string_view name) {
    return Sceno::Find(name);
}
Sceno* FindWithTag(std::string_view tag) {
    return Sceno::FindWithTag(tag);
}
std::vector<Sceno*> FindScenosWithTag(std::string_view tag) {
    return Sceno::FindAllWithTag(tag);
}
Sceno* Create(std::string name) {
    return res::ResMgr::NewSceno(name, {}).Raw();
}

int Destroy(lua_State* L) {
    return Guarded(L, [&] {
        // Destroying nil does nothing, so a script need not test a field first. A value that is no
        // scene-object handle is reported with its type name.
        if (lua_isnoneornil(L, 1)) return 0;
        if (ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, 1))
            LuaBindUtils::DestroyScenoWrapper(L, *wrapper);
        else
            LuaAux::pluaL_error(L, "arg 1 is not type of ScenoWrapper with type {}", ShortTypeName(L, 1));
        return 0;
    });
}

int ChangeObjectWrapper(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_isnoneornil(L, 1)) return 0;
        ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, 1);
        if (!wrapper) {
            LuaAux::pluaL_error(L, "arg 1 is not type of ScenoWrapper with type {}", ShortTypeName(L, 1));
            // Ends the call after the report, since the lines below read through the wrapper.
            return 0;
        }
        // The object has to be taken out of the old handle before it is pushed, as the push
        // provides the value that the script goes on with.
        Sceno* object = LuaBindUtils::ReleaseScenoWrapper(L, *wrapper);
        CacheOf(L).push(L, object);
        return 1;
    });
}

/// Pairs (scene object, value) from a table; each pair is handled before the next is read, and each
/// value read leaves the stack before the next.
template <class Apply>
void ForEachPair(int count, const Varargs& rest, Apply&& apply) {
    lua_State* L = rest.State();
    const int table = rest.At(0);
    if (lua_type(L, table) != LUA_TTABLE) throw BindingError("the pairs are no table");
    // Pair i sits in the 1-based slots 2i + 1 and 2i + 2: i = 0 reads 1 and 2, i = 2 reads 5 and
    // 6. The count comes from the script and is not measured from the table; one that is too large
    // reads nil where a handle should be and throws at that pair.
    for (int i = 0; i < count; ++i) {
        lua_rawgeti(L, table, 2 * i + 1);
        ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, -1);
        // The handle can leave the stack at once, because the table still refers to it and so
        // keeps it from being collected.
        lua_pop(L, 1);
        // The message counts pairs from 1, as scripts do. The pairs before the bad one have been
        // applied by then and stay so.
        if (!wrapper || !wrapper->go)
            throw kiln::NullReference("pair " + std::to_string(i + 1) + " holds no live scene object");
        lua_rawgeti(L, table, 2 * i + 2);
        apply(*wrapper->go, L, lua_gettop(L));
        lua_pop(L, 1);
    }
}

void ApplyActive(int count, Varargs rest) {
    ForEachPair(count, rest, [](Sceno& object, lua_State* L, int value) {
        // Lua's own truth rule applies: nil and false switch the object off, while the number 0
        // counts as true and switches it on.
        object.SetActive(lua_toboolean(L, value) != 0);
    });
}

void ApplyLayer(int count, Varargs rest) {
    ForEachPair(count, rest, [](Sceno& object, lua_State* L, int value) {
        // A value that Lua cannot turn into an integer reads as 0, so the object lands on layer 0
        // without an error.
        object.SetLayer(static_cast<int>(lua_tointeger(L, value)));
    });
}

// ---- the object group ----

std::int32_t GetInstanceID(ScenoWrapper& self) {
    // Read from the handle's own record, without going to the scene object.
    return self.instID;
}

bool SameHandle(lua_State* L) {
    // Two handles are equal when they are the same userdata. The second test is needed because
    // lua_rawequal answers 0 for a missing argument, while nil and nothing should match here. A
    // handle whose object is gone does not equal nil, unlike in KilnEngine.Object, whose
    // comparison takes a dying object as null.
    return lua_rawequal(L, 1, 2) || (lua_isnoneornil(L, 1) && lua_isnoneornil(L, 2));
}
int Equality(lua_State* L) {
    lua_pushboolean(L, SameHandle(L));
    return 1;
}
int Inequality(lua_State* L) {
    lua_pushboolean(L, !SameHandle(L));
    return 1;
}

const std::string& Name(Sceno& self) {
    return self.Name();
}
void SetName(Sceno& self, std::string name) {
    self.SetName(std::move(name));
}

// ---- the scene-object group ----

kiln::Component* GetComponentInChildren(Sceno& self, TypeArg type, std::optional<bool> includeInactive) {
    // Inactive children are left out unless the script asks for them.
    return ComponentInChildren(self, type, includeInactive.value_or(false));
}
kiln::Component* GetComponentInParent(Sceno& self, TypeArg type) {
    return ComponentInParent(self, type);
}
std::vector<kiln::Component*> GetComponents(Sceno& self, TypeArg type) {
    return ComponentsOf(self, type);
}
/// The list form: fills the table given after the type.
void GetComponentsInto(Sceno& self, TypeArg type, Varargs list) {
    // Exactly one value, the list, must follow the type. With another count this is not the list
    // form, and NoMatchedOverride says that the arguments fit no overload.
    if (list.Count() != 1) throw NoMatchedOverride();
    FillList(list.State(), list.At(0), ComponentsOf(self, type));
}
std::vector<kiln::Component*> GetComponentsInChildren(Sceno& self, TypeArg type,
                                                      std::optional<bool> includeInactive) {
    return ComponentsInChildren(self, type, includeInactive.value_or(false));
}
bool CompareTag(Sceno& self, std::string_view tag) {
    return self.CompareTag(tag);
}
void SetTag(Sceno& self, std::string tag) {
    self.SetTag(std::move(tag));
}
Transform& TransformOf(Sceno& self) {
    return self.transform();
}

/// The components that the getter table knows by name, typed; the rest are found by type name.
kiln::Component* Typed(const Sceno& object, std::string_view name) {
    // transform() gives a reference, so this answer is not null; the two below are pointers, and a
    // caller has to test them.
    if (name == "Transform") return &object.transform();
    if (name == "RectTransform") return object.rectTransform();
    return object.GetComponent(name);
}

/// The component look-up by name through the handle's cache. A cached component that has since been
/// destroyed is still returned; callers treat it as missing.
kiln::Component* LookUp(ScenoWrapper& self, std::string_view name) {
    // The cache is tried first and its answer is final, even when the component it holds is dead.
    // Such an entry stays until GetOrAddComponent or AddOrGet writes over it.
    if (auto found = self.com_dict.find(std::string(name)); found != self.com_dict.end())
        return found->second.Raw();
    kiln::Component* component = Typed(*self.go, name);
    // A miss is not stored, so a component that is added later is found by the next look-up. One
    // that is already being destroyed is not stored either, as it would fill the name with a dead
    // entry.
    if (component && !component->IsDestroying()) self.com_dict.emplace(std::string(name), component);
    return component;
}

// A component that is being destroyed can still be reached by its pointer, so a null test alone
// would let it through.
bool Live(const kiln::Component* component) {
    return component && !component->IsDestroying();
}

kiln::Component* GetComponent(ScenoWrapper& self, std::string_view name) {
    kiln::Component* component = LookUp(self, name);
    // LookUp may pass on a dead component from the cache; scripts get none for it.
    return Live(component) ? component : nullptr;
}

/// The first texture coordinates, the normals and the tangents, which the game's UI shaders read.
constexpr std::uint32_t uiShaderChannels = 25;

kiln::Component* GetOrAddComponent(ScenoWrapper& self, std::string_view name) {
    // A live component is returned as it stands, so the canvas set-up below is not done for it.
    if (kiln::Component* component = LookUp(self, name); Live(component)) return component;
    kiln::Component* added = GetOrAddComponentNamed(*self.go, name);
    // insert_or_assign and not emplace: the name may still hold a destroyed component, and emplace
    // would leave that one in place.
    if (added) self.com_dict.insert_or_assign(std::string(name), added);
    // The canvas is recognised by its type and not by the name asked for; a component of another
    // type gives null here and is left alone. The mask 25 is 16 + 8 + 1, three bits for the three
    // vertex inputs listed at uiShaderChannels.
    if (auto* canvas = dynamic_cast<kiln::ui::Canvas*>(added))
        canvas->SetAdditionalShaderChannels(uiShaderChannels);
    return added;
}

/// The component of type T through the handle's look-up under its script name, added when missing.
template <class T>
T* AddOrGet(ScenoWrapper& self, const char* name) {
    // Three steps: the look-up by script name, then the object by C++ type, then a new component.
    // A component of another type makes the cast null, and Live answers false for null, so that
    // case goes on to the next step.
    if (auto* found = dynamic_cast<T*>(LookUp(self, name)); Live(found)) return found;
    T* added = self.go->GetComponent<T>();
    if (!Live(added)) added = self.go->AddComponent<T>();
    // Stored whether it was found or added, so that the next look-up of this name hits the cache.
    // An old dead entry is replaced.
    self.com_dict.insert_or_assign(name, added);
    return added;
}
R5MaterialEffectMgr* AddOrGetMaterialEffectMgr(ScenoWrapper& self) {
    return AddOrGet<R5MaterialEffectMgr>(self, "hbr.R5MaterialEffectMgr");
}
R5HitEffect* AddOrGetHitEffectMgr(ScenoWrapper& self) {
    return AddOrGet<R5HitEffect>(self, "hbr.R5HitEffect");
}

kiln::Component* GetChildComponent(Transform& self, std::string_view path, std::string_view name) {
    Transform* child = self.Find(path);
    // A missing child is an ordinary answer here, none, while a child without the component gets
    // one added. The work is done on the child's object and not on a handle, so nothing goes into
    // a handle's cache.
    if (!child) return nullptr;
    if (kiln::Component* found = Typed(*child->Owner(), name); Live(found)) return found;
    return GetOrAddComponentNamed(*child->Owner(), name);
}

void ClearAllChild(Transform& self) {
    // Runs from the last child down because detaching shortens the list: counting up would skip
    // every second child. Three children are taken as 2, 1, 0.
    for (int i = self.childCount() - 1; i >= 0; --i) {
        Transform& child = self.GetChild(i);
        // Detached before it is destroyed, so that self has lost the child at once and does not
        // depend on when the destruction is carried out.
        child.SetParent(nullptr);
        kiln::Destroy(child.Owner());
    }
}

void SetChildActive(Transform& self, std::string_view path, bool active) {
    ChildAt(self, path).Owner()->SetActive(active);
}

void SetActive(Sceno& self, bool active) {
    // Setting the state that the object already has is skipped, so scripts may call this again and
    // again. The test is on the object's own flag: an object that is hidden through its parent can
    // still have its flag changed.
    if (self.activeSelf() != active) self.SetActive(active);
}

std::string GetPath(Sceno& self) {
    std::vector<const Transform*> line;
    // Climbs from the object to the root, which has no parent, and then joins the names backwards.
    // A Button in a Panel in a Canvas gives Canvas/Panel/Button, with no slash in front.
    for (const Transform* at = &self.transform(); at; at = at->parent()) line.push_back(at);
    std::string path;
    for (auto at = line.rbegin(); at != line.rend(); ++at) {
        if (!path.empty()) path += '/';
        path += (*at)->Owner()->Name();
    }
    return path;
}

void SetLayer(Sceno& self, int layer) {
    self.SetLayer(layer);
}
int GetLayer(Sceno& self) {
    return self.layer();
}

/// The work stack of the recursive walks, shared by all of them and kept between walks so that a walk
/// allocates nothing once it has grown.
struct WalkStack {
    std::vector<Transform*> transforms;
};

/// Visits the start first, then its descendants depth first, last child first; stops when `visit`
/// answers true and returns that transform. `visit` starts no other walk.
template <class Visit>
Transform* Walk(Transform& start, Visit&& visit) {
    // The storage is shared, so it is cleared before use in case an earlier walk was cut short,
    // for instance by an exception from its visit. A visit that started a walk of its own would
    // wipe out the entries still waiting here.
    std::vector<Transform*>& stack = kiln::ProcessState<WalkStack>::Get().transforms;
    stack.clear();
    stack.push_back(&start);
    while (!stack.empty()) {
        Transform* at = stack.back();
        stack.pop_back();
        if (visit(*at)) {
            // Drops the transforms that were still waiting, so that no pointers to them lie in the
            // shared stack after the walk.
            stack.clear();
            return at;
        }
        // Children go on in order and come off from the back: of A, B and C, the visit takes C
        // with its whole subtree, then B, then A. They are read after the visit, so the walk sees
        // what visit changed.
        for (Transform* child : at->Children()) stack.push_back(child);
    }
    return nullptr;
}

void SetLayerRecursive(Transform& self, int layer) {
    Walk(self, [layer](Transform& at) {
        at.Owner()->SetLayer(layer);
        // Answering false keeps the walk going, so the layer reaches the whole subtree, the start
        // included.
        return false;
    });
}

Transform* FindChildRecursively(Transform& self, std::string_view name) {
    // Three tries in order: the object itself, what Find reaches, then the whole subtree. The
    // second matters because the walk goes last child first, and could meet a deeper match under a
    // later child before a direct child of the same name.
    if (self.Owner()->Name() == name) return &self;
    if (Transform* child = self.Find(name)) return child;
    return Walk(self, [name](Transform& at) { return at.Owner()->Name() == name; });
}

void AlignToChild(Transform& self, Transform& target, std::string_view path) {
    // The pose is borrowed through a short stay: self goes under the child, is reset onto it, and
    // is let go again with its world place kept. It ends as a root object where the child stands,
    // so a parent it had before is lost.
    self.SetParent(&ChildAt(target, path), true);
    ResetToOrigin(self);
    self.SetParent(nullptr, true);
}

/// The components of type T in the object and its descendants, depth first; those of inactive objects
/// only with `includeInactive`.
template <class T>
void CollectInChildren(const Sceno& object, bool includeInactive, std::vector<T*>& found) {
    // An inactive object ends the descent for its whole subtree, since its descendants cannot be
    // active in the hierarchy either.
    if (!includeInactive && !object.activeInHierarchy()) return;
    for (kiln::Component* component : object.Components())
        if (auto* match = dynamic_cast<T*>(component)) found.push_back(match);
    for (Transform* child : object.transform().Children())
        CollectInChildren(*child->Owner(), includeInactive, found);
}
template <class T>
std::vector<T*> InChildren(const Sceno& object, bool includeInactive) {
    std::vector<T*> found;
    CollectInChildren(object, includeInactive, found);
    return found;
}

std::vector<kiln::Collider*> GetAllCollidersInChildren(Sceno& self) {
    // Colliders on inactive objects are included, while SetSortingOrder and ApplyRenderOrder below
    // leave inactive objects out.
    return InChildren<kiln::Collider>(self, true);
}

void SetSortingOrder(Sceno& self, int sortingLayerID, int order) {
    // The renderers found get one and the same order, so steps between them are lost.
    // SetUIEffectLayer with relative keeps the steps.
    for (kiln::Renderer* renderer : InChildren<kiln::Renderer>(self, false)) {
        renderer->SetSortingLayerID(sortingLayerID);
        renderer->SetSortingOrder(order);
    }
}

void ApplyRenderOrder(Sceno& self, std::string_view sortingLayerName, int order) {
    for (kiln::Renderer* renderer : InChildren<kiln::Renderer>(self, false)) {
        renderer->SetSortingLayerName(sortingLayerName);
        renderer->SetSortingOrder(order);
    }
}

/// Puts every renderer of the object and its descendants on a sorting layer. With `relative`, the
/// orders keep their steps and the lowest becomes `order`; orders above `wrap` first wrap round it.
void SetUIEffectLayer(Sceno& self, std::string_view sortingLayerName, std::optional<int> order,
                      std::optional<bool> relative, std::optional<int> wrap) {
    // Inactive objects are taken in too, so a part of an effect that is switched on later is
    // already on its layer.
    const std::vector<kiln::Renderer*> renderers = InChildren<kiln::Renderer>(self, true);
    if (renderers.empty()) return;
    // -1 stands for no order: with it, or with none given, the layer is set and the orders are
    // left alone. The order -1 itself therefore cannot be set through this function.
    const int target = order.value_or(-1);
    if (!relative.value_or(false) || target == -1) {
        for (kiln::Renderer* renderer : renderers) {
            renderer->SetSortingLayerName(sortingLayerName);
            if (target != -1) renderer->SetSortingOrder(target);
        }
        return;
    }
    const int wrapAt = wrap.value_or(0);
    // Starts at the largest int, so the first renderer's order takes its place.
    int lowest = std::numeric_limits<int>::max();
    for (kiln::Renderer* renderer : renderers) {
        renderer->SetSortingLayerName(sortingLayerName);
        // With a wrap of 100, an order of 250 becomes 249 % 100 = 49, while 100 stays as it is.
        // This happens before the lowest order is taken, because the shift must be worked out from
        // the orders that the renderers end up with here. A wrap of 0, the default, turns it off
        // and keeps the remainder from dividing by 0.
        if (wrapAt > 0 && renderer->sortingOrder() > wrapAt)
            renderer->SetSortingOrder((renderer->sortingOrder() - 1) % wrapAt);
        lowest = std::min(lowest, renderer->sortingOrder());
    }
    // The renderers share one shift, which keeps the steps between them. With orders 5, 7 and 12
    // and a target of 100, the lowest is 5 and the shift 95, which gives 100, 102 and 107.
    if (const int shift = target - lowest; shift != 0)
        for (kiln::Renderer* renderer : renderers)
            renderer->SetSortingOrder(renderer->sortingOrder() + shift);
}

/// Sets a colour on each renderer's own material instances (made on first use), 0xRRGGBBAA.
void SetMaterialColor(Sceno& self, std::string_view property, std::uint32_t colour) {
    const kiln::Color value = LuaUtils::UintToColor(colour);
    for (kiln::Renderer* renderer : InChildren<kiln::Renderer>(self, false)) {
        // A renderer's list may hold empty slots, and these are passed over.
        for (const kiln::Ref<kiln::Material>& material : renderer->Materials())
            if (material) material->SetColor(property, value);
    }
}

/// Sets a float on the shared material of the child's renderer, which every user of it sees.
void SetChildMaterialParam(Transform& self, std::string_view path, std::string_view property, float value) {
    // A missing child, renderer or material each ends the call with a NullReference that tells
    // which of them it was, so a wrong path does not pass unnoticed.
    Sceno& child = *ChildAt(self, path).Owner();
    auto* renderer = child.GetComponent<kiln::Renderer>();
    if (!renderer) throw kiln::NullReference(child.Name() + " has no renderer");
    kiln::Material* material = renderer->sharedMaterial();
    if (!material) throw kiln::NullReference("the renderer of " + child.Name() + " has no material");
    material->SetFloat(property, value);
}

/// A copy of the object beside it: under the same parent, at the same local position and scale.
Sceno* Copy(Sceno& self) {
    return res::ResMgr::CopySceno(self).Raw();
}

void SetParentChild(Transform& self, Transform& target, std::string_view path) {
    // The parent comes first because the three local values set below are measured from it.
    self.SetParent(&ChildAt(target, path), true);
    // One, not the origin: scripts place effects by this.
    self.SetLocalPosition(Vector3(1));
    self.SetLocalRotation(Quaternion(1, 0, 0, 0));
    self.SetLocalScale(Vector3(1));
}

// ---- the transform group ----

void SetParent(Transform& self, Transform* parent, std::optional<bool> worldPositionStays) {
    // Without the flag the object keeps its world place, as it does when a script assigns the
    // parent property.
    self.SetParent(parent, worldPositionStays.value_or(true));
}
// Lets go of the last child until none is left. The children keep their world places and live on,
// whereas ClearAllChild destroys them.
void DetachChildren(Transform& self) {
    while (self.childCount() > 0) self.GetChild(self.childCount() - 1).SetParent(nullptr, true);
}
Transform* FindChild(Transform& self, std::string_view path) {
    // A missing child gives none here, where ChildAt would throw.
    return self.Find(path);
}
bool IsChildOf(Transform& self, Transform* parent) {
    // Without a parent to test against the answer is false, which also keeps the null pointer from
    // being read through.
    return parent && self.IsChildOf(*parent);
}
Transform& GetChild(Transform& self, int index) {
    return self.GetChild(index);
}
Transform* Parent(Transform& self) {
    return self.parent();
}
void SetParentKeepingPlace(Transform& self, Transform* parent) {
    self.SetParent(parent, true);
}
Sceno& ScenoOf(Transform& self) {
    return *self.Owner();
}
void SetPos(Transform& self, float x, float y, float z) {
    self.SetPosition({x, y, z});
}
void SetLocalPos(Transform& self, float x, float y, float z) {
    self.SetLocalPosition({x, y, z});
}
XYZ GetPos(Transform& self) {
    return Flat(self.position());
}
XYZ GetLocalPos(Transform& self) {
    return Flat(self.localPosition());
}
XYZ UnPackForward(Transform& self) {
    return Flat(self.forward());
}
XYZ UnPackRight(Transform& self) {
    return Flat(self.right());
}
std::tuple<float, float, float, float, float, float> UnpackPosAndForward(Transform& self) {
    // Position and direction come back from one call as six numbers, position first, which saves a
    // script a second call into C++.
    const Vector3 at = self.position(), forward = self.forward();
    return {at.x, at.y, at.z, forward.x, forward.y, forward.z};
}
void SetForward(Transform& self, float x, float y, float z) {
    self.SetForward({x, y, z});
}
void SetScale(Transform& self, float x, float y, float z) {
    self.SetLocalScale({x, y, z});
}
XYZ GetScale(Transform& self) {
    return Flat(self.localScale());
}
// These angles are local, although the eulerAngles property is in world space. GetEulerAngles is
// local as well, so the flat pair matches; the world form is SetEulerAnglesValue.
void SetEulerAngles(Transform& self, float x, float y, float z) {
    self.SetLocalEulerAngles({x, y, z});
}
// Also registered as SetLocalRotation, which therefore takes three angles in degrees. A script
// that has a rotation handle assigns it to the localRotation property.
void SetRotFromEuler(Transform& self, float x, float y, float z) {
    self.SetLocalRotation(kiln::math::Euler({x, y, z}));
}
XYZ GetEulerAngles(Transform& self) {
    return Flat(self.localEulerAngles());
}
// Sets world angles with x and z at 0, so a tilt that the object had is lost.
void SetRotWithYaw(Transform& self, float yaw) {
    self.SetEulerAngles({0, yaw, 0});
}
float GetYaw(Transform& self) {
    return self.eulerAngles().y;
}
void SetCutSceneCamRotation(Transform& self, float x, float y, float z) {
    // The right-hand factor acts first, so the object is turned about y, then z, then x. Changing
    // the order of the factors changes the resulting rotation whenever more than one angle is in
    // play.
    self.SetLocalRotation(kiln::math::AngleAxis(x, {1, 0, 0}) * kiln::math::AngleAxis(z, {0, 0, 1}) *
                          kiln::math::AngleAxis(y, {0, 1, 0}));
}
void Anchor(Transform& self, Transform& parent) {
    // Parent first, reset after. The other way round, the reset would put the object on its old
    // parent, and the change of parent would keep it there.
    self.SetParent(&parent, true);
    ResetToOrigin(self);
}
void AnchorChild(Transform& self, Transform& parent, std::string_view path) {
    self.SetParent(&ChildAt(parent, path), true);
    ResetToOrigin(self);
}

/// The offset table {px, py, pz, rx, ry, rz} at `index`; the origin and no turn without one.
std::array<float, 6> Offset(lua_State* L, int index) {
    // The braces set the six numbers to 0, which is the answer when there is no table. In a short
    // table the missing entries read as nil, which lua_tonumber turns into 0, so {1, 2, 3} is a
    // shift without a turn.
    std::array<float, 6> offset{};
    if (lua_type(L, index) != LUA_TTABLE) return offset;
    for (int i = 0; i < 6; ++i) {
        lua_rawgeti(L, index, i + 1);
        offset[static_cast<std::size_t>(i)] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return offset;
}

void SetPosAndRot(Transform& self, Varargs rest) {
    lua_State* L = rest.State();
    const std::array<float, 6> offset = Offset(L, rest.At(0));
    // A missing flag reads as false, so the offset is then taken in world space.
    const bool local = lua_toboolean(L, rest.At(1)) != 0;
    const Vector3 position(offset[0], offset[1], offset[2]);
    const Quaternion rotation = kiln::math::Euler({offset[3], offset[4], offset[5]});
    if (local) {
        self.SetLocalPosition(position);
        self.SetLocalRotation(rotation);
    } else {
        self.SetPosition(position);
        self.SetRotation(rotation);
    }
}

void AlignTo(Transform& self, Varargs rest) {
    lua_State* L = rest.State();
    ScenoWrapper* target = CacheOf(L).wrapperAt(L, rest.At(0));
    if (!target || !target->go) {
        LuaAux::pluaL_error(L, "AlignToObject must has Sceno as second param");
        // Leaves self untouched when there is no live target to read from.
        return;
    }
    const std::array<float, 6> offset = Offset(L, rest.At(1));
    const Transform& to = target->go->transform();
    // As the right-hand factor, the offset's turn is made about the target's own axes and not the
    // world's.
    self.SetRotation(to.rotation() * kiln::math::Euler({offset[3], offset[4], offset[5]}));
    // The offset goes through TransformPoint, so it is measured from the target and along its
    // axes: with the target at (10, 0, 0), unturned and unscaled, an offset of (1, 0, 0) lands at
    // (11, 0, 0).
    self.SetPosition(to.TransformPoint({offset[0], offset[1], offset[2]}));
}

void LookAtDir(Transform& self, float dx, float dy, float dz) {
    // LookAt wants a point, so the direction is laid off from the object's own position. (0, 0, 0)
    // would give the very point where the object stands, which names no direction.
    self.LookAt(self.position() + Vector3(dx, dy, dz));
}
void LookAtXZ(Transform& self, float x, float z) {
    // The object's own height is used for the target, which keeps the look level: from (0, 5, 0),
    // a call with 3 and 4 looks at (3, 5, 4).
    self.LookAt({x, self.position().y, z});
}
void LookAtXYZ(Transform& self, float x, float y, float z) {
    self.LookAt({x, y, z});
}
XYZ Transform3FTo3F(Transform& self, float x, float y, float z) {
    return Flat(self.TransformPoint({x, y, z}));
}
XYZ TransformDirectionXYZ(Transform& self, float x, float y, float z) {
    const Vector3 direction = self.TransformDirection({x, y, z});
    // The result is brought to length 1, which the TransformDirection member does not do here: (0,
    // 0, 5) on an unturned object gives (0, 0, 1). A vector of length 0 is returned as it is,
    // since dividing by 0 would give NaN.
    const float length = glm::length(direction);
    return Flat(length > 0 ? direction / length : direction);
}
XYZ TransformVectorXYZ(Transform& self, float x, float y, float z) {
    return Flat(self.TransformVector({x, y, z}));
}
XYZ World2LocalTransform(Transform& self, float x, float y, float z) {
    return Flat(self.InverseTransformPoint({x, y, z}));
}

// ---- the transform group: vectors ----

using Space = Transform::Space;

/// A move by a vector along the axes of `relativeTo`, or the world's when it is none.
void TranslateRelative(Transform& self, Vector3 translation, Transform* relativeTo) {
    // The vector is first turned into world axes and then applied in world space. relativeTo lends
    // its axes and nothing else; its position does not enter into the move.
    self.Translate(relativeTo ? relativeTo->TransformDirection(translation) : translation, Space::World);
}
void Translate(Transform& self, Vector3 translation) {
    self.Translate(translation);
}
void TranslateIn(Transform& self, Vector3 translation, Space space) {
    self.Translate(translation, space);
}
void TranslateXYZ(Transform& self, float x, float y, float z) {
    self.Translate({x, y, z});
}
void TranslateXYZIn(Transform& self, float x, float y, float z, Space space) {
    self.Translate({x, y, z}, space);
}
void TranslateXYZRelative(Transform& self, float x, float y, float z, Transform* relativeTo) {
    TranslateRelative(self, {x, y, z}, relativeTo);
}

/// A turn about an axis of this object's own (Self) or of the world.
void RotateAxisIn(Transform& self, Vector3 axis, float degrees, Space space) {
    // The new turn is multiplied on the left of the world rotation, where its axis is read as a
    // world axis, so an axis of the object's own has to be converted first.
    const Vector3 worldAxis = space == Space::Self ? self.TransformDirection(axis) : axis;
    self.SetRotation(kiln::math::AngleAxis(degrees, worldAxis) * self.rotation());
}
void RotateAxis(Transform& self, Vector3 axis, float degrees) {
    // When the script names no space, the axis is the object's own.
    RotateAxisIn(self, axis, degrees, Space::Self);
}
void Rotate(Transform& self, Vector3 eulerDegrees) {
    self.Rotate(eulerDegrees);
}
void RotateIn(Transform& self, Vector3 eulerDegrees, Space space) {
    self.Rotate(eulerDegrees, space);
}
void RotateXYZ(Transform& self, float x, float y, float z) {
    self.Rotate({x, y, z});
}
void RotateXYZIn(Transform& self, float x, float y, float z, Space space) {
    self.Rotate({x, y, z}, space);
}

void LookAtTarget(Transform& self, Transform& target) {
    // The target's position is read once, at the call; the object does not follow the target
    // afterwards.
    self.LookAt(target.position());
}
void LookAtPoint(Transform& self, Vector3 point) {
    self.LookAt(point);
}
void LookAtTargetUp(Transform& self, Transform& target, Vector3 up) {
    self.LookAt(target.position(), up);
}
void LookAtPointUp(Transform& self, Vector3 point, Vector3 up) {
    self.LookAt(point, up);
}

/// A transform member that maps one vector, in its vector form and its x, y, z form.
template <Vector3 (Transform::*Map)(Vector3) const>
Vector3 MapVector(Transform& self, Vector3 v) {
    // The Transform function is a template argument, so one body serves several of them. This and
    // MapXYZ are registered in pairs under one script name, for a vector and for three numbers.
    // Both return a vector, unlike the flat forms, whose results are plain numbers.
    return (self.*Map)(v);
}
template <Vector3 (Transform::*Map)(Vector3) const>
Vector3 MapXYZ(Transform& self, float x, float y, float z) {
    return (self.*Map)({x, y, z});
}

Vector3 TransformPoint(Transform& self, Vector3 point) {
    return self.TransformPoint(point);
}
// Takes three numbers and returns a vector. Transform3FTo3F has numbers on both sides, and
// TransformPointTo3F takes a vector and returns numbers.
Vector3 Transform3F(Transform& self, float x, float y, float z) {
    return self.TransformPoint({x, y, z});
}
XYZ TransformPointTo3F(Transform& self, Vector3 point) {
    return Flat(self.TransformPoint(point));
}

Vector3 Position(Transform& self) {
    return self.position();
}
void SetPosition(Transform& self, Vector3 value) {
    self.SetPosition(value);
}
Vector3 LocalPosition(Transform& self) {
    return self.localPosition();
}
void SetLocalPosition(Transform& self, Vector3 value) {
    self.SetLocalPosition(value);
}
Vector3 EulerAngles(Transform& self) {
    return self.eulerAngles();
}
void SetEulerAnglesValue(Transform& self, Vector3 value) {
    self.SetEulerAngles(value);
}
Vector3 LocalEulerAngles(Transform& self) {
    return self.localEulerAngles();
}
void SetLocalEulerAnglesValue(Transform& self, Vector3 value) {
    self.SetLocalEulerAngles(value);
}
Vector3 Right(Transform& self) {
    return self.right();
}
void SetRight(Transform& self, Vector3 direction) {
    // The rotation is replaced by one that carries the x axis onto the direction. The old rotation
    // does not enter into it, so an earlier roll about that direction is not kept. SetUp does the
    // same with the y axis.
    self.SetRotation(kiln::math::FromToRotation({1, 0, 0}, direction));
}
Vector3 Up(Transform& self) {
    return self.up();
}
void SetUp(Transform& self, Vector3 direction) {
    self.SetRotation(kiln::math::FromToRotation({0, 1, 0}, direction));
}
Vector3 Forward(Transform& self) {
    return self.forward();
}
void SetForwardValue(Transform& self, Vector3 direction) {
    self.SetForward(direction);
}
Quaternion Rotation(Transform& self) {
    return self.rotation();
}
void SetRotation(Transform& self, Quaternion rotation) {
    self.SetRotation(rotation);
}
Quaternion LocalRotation(Transform& self) {
    return self.localRotation();
}
void SetLocalRotationValue(Transform& self, Quaternion rotation) {
    self.SetLocalRotation(rotation);
}
Vector3 LocalScale(Transform& self) {
    return self.localScale();
}
void SetLocalScaleValue(Transform& self, Vector3 value) {
    self.SetLocalScale(value);
}
Vector3 LossyScale(Transform& self) {
    return self.lossyScale();
}

// ---- the rectangle group ----

/// Fills the script list at `list` with the four corners, 1-based, as vector values.
void FillCorners(const Varargs& list, const Vector3 (&corners)[4]) {
    lua_State* L = list.State();
    const int table = list.At(0);
    // Tested before the first write, so a call with a wrong argument changes nothing.
    if (list.Count() < 1 || lua_type(L, table) != LUA_TTABLE)
        throw BindingError("the corners' list is no table");
    // Corner i goes to slot i + 1. lua_rawseti pops the vector that was just pushed, so the stack
    // is level after each round. The table is the script's own, so one table can be reused from
    // call to call.
    for (int i = 0; i < 4; ++i) {
        vq::PushVector3(L, corners[i]);
        lua_rawseti(L, table, i + 1);
    }
}
void GetLocalCorners(RectTransform& self, Varargs list) {
    Vector3 corners[4];
    self.GetLocalCorners(corners);
    FillCorners(list, corners);
}
void GetWorldCorners(RectTransform& self, Varargs list) {
    Vector3 corners[4];
    self.GetWorldCorners(corners);
    FillCorners(list, corners);
}

kiln::Rect RectOf(RectTransform& self) {
    return self.rect();
}
/// A rectangle property of two components, read and written as a vector value.
template <Vector2 (RectTransform::*Get)() const>
Vector2 Read2(RectTransform& self) {
    // The getter is a template argument here, as the setter is in Write2, so a property such as
    // pivot needs no pair of functions of its own.
    return (self.*Get)();
}
template <void (RectTransform::*Set)(Vector2)>
void Write2(RectTransform& self, Vector2 value) {
    (self.*Set)(value);
}
Vector3 AnchoredPosition3D(RectTransform& self) {
    return self.anchoredPosition3D();
}
void SetAnchoredPosition3D(RectTransform& self, Vector3 value) {
    self.SetAnchoredPosition3D(value);
}

void SetInsetAndSizeFromParentEdge(RectTransform& self, int edge, float inset, float size) {
    // The number becomes the enumerator with the same value, with no test of its range, so a
    // script must pass the value of one of the edges. The same holds for the axis in
    // SetSizeWithCurrentAnchors.
    self.SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(edge), inset, size);
}
void SetSizeWithCurrentAnchors(RectTransform& self, int axis, float size) {
    self.SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}
std::tuple<float, float, float, float> GetRect(RectTransform& self) {
    // The rectangle is read once and then split, so that the four numbers belong together.
    const kiln::Rect rect = self.rect();
    return {rect.x, rect.y, rect.width, rect.height};
}
XY GetRectSize(RectTransform& self) {
    const kiln::Rect rect = self.rect();
    return {rect.width, rect.height};
}
float GetRectWidth(RectTransform& self) {
    return self.rect().width;
}
float GetRectHeight(RectTransform& self) {
    return self.rect().height;
}
void SetAnchoredPos(RectTransform& self, float x, float y, float z) {
    self.SetAnchoredPosition3D({x, y, z});
}
XYZ GetAnchoredPos(RectTransform& self) {
    return Flat(self.anchoredPosition3D());
}
void SetAnchoredPos2D(RectTransform& self, float x, float y) {
    self.SetAnchoredPosition({x, y});
}
XY GetAnchoredPos2D(RectTransform& self) {
    return Flat(self.anchoredPosition());
}
void SetSizeDelta(RectTransform& self, float w, float h) {
    self.SetSizeDelta({w, h});
}
XY GetSizeDelta(RectTransform& self) {
    return Flat(self.sizeDelta());
}
void SetAnchorMax(RectTransform& self, float x, float y) {
    self.SetAnchorMax({x, y});
}
void SetAnchorMin(RectTransform& self, float x, float y) {
    self.SetAnchorMin({x, y});
}
void SetOffsetMax(RectTransform& self, float x, float y) {
    self.SetOffsetMax({x, y});
}
void SetOffsetMin(RectTransform& self, float x, float y) {
    self.SetOffsetMin({x, y});
}
void SetPivot(RectTransform& self, float x, float y) {
    self.SetPivot({x, y});
}
XY GetPivot(RectTransform& self) {
    return Flat(self.pivot());
}
// Works on the rect transform, while SetScale in the transform group sets the local scale through
// the transform.
void SetLocalScale(RectTransform& self, float x, float y, float z) {
    self.SetLocalScale({x, y, z});
}

}  // namespace

void Lua_KilnEngine_Sceno::reg(lua_State* L) {
    // The type under registration is the handle, yet the bound functions take a ScenoWrapper,
    // Sceno, Transform or RectTransform as their first parameter, according to the part they work
    // on. It is kept in a variable so that AddScenoUiMembers can add to it between the groups.
    Type<ScenoWrapper> type(L, "KilnEngine.Sceno");
    // Static members.
    type.Static<&Find>("Find")
        .Static<&FindWithTag>("FindWithTag")
        .Static<&FindScenosWithTag>("FindScenosWithTag")
        .Static<&Create>("Create")
        .Raw("Destroy", &Destroy, false)
        .Raw("ChangeObjectWrapper", &ChangeObjectWrapper, false)
        .Static<&ApplyActive>("ApplyActive")
        .Static<&ApplyLayer>("ApplyLayer");
    // The object group.
    type.Method<&GetInstanceID>("GetInstanceID")
        .Raw("op_Equality", &Equality)
        .Raw("op_Inequality", &Inequality)
        .Property<&Name, &SetName>("name");
    // The scene-object group.
    type.Method<&GetComponentInChildren>("GetComponentInChildren")
        .Method<&GetComponentInParent>("GetComponentInParent")
        .Method<&GetComponents, &GetComponentsInto>("GetComponents")
        .Method<&GetComponentsInChildren>("GetComponentsInChildren")
        .Method<&CompareTag>("CompareTag")
        .Property<&GetLayer, &SetLayer>("layer")
        .ReadOnly<&TransformOf>("transform")
        .ReadOnly<&Sceno::activeSelf>("activeSelf")
        .ReadOnly<&Sceno::activeInHierarchy>("activeInHierarchy")
        .Property<&Sceno::tag, &SetTag>("tag")
        .Method<&GetComponent>("GetComponent")
        .Method<&GetOrAddComponent>("GetOrAddComponent")
        .Method<&AddOrGetMaterialEffectMgr>("AddOrGetMaterialEffectMgr")
        .Method<&AddOrGetHitEffectMgr>("AddOrGetHitEffectMgr")
        .Method<&GetChildComponent>("GetChildComponent")
        .Method<&ClearAllChild>("ClearAllChild")
        .Method<&SetChildActive>("SetChildActive")
        .Method<&SetActive>("SetActive")
        .Method<&GetPath>("GetPath")
        .Method<&SetLayer>("SetLayer")
        .Method<&GetLayer>("GetLayer")
        .Method<&SetLayerRecursive>("SetLayerRecursive")
        .Method<&FindChildRecursively>("FindChildRecursively")
        .Method<&Copy>("Copy")
        .Method<&AlignToChild>("AlignToChild")
        .Method<&SetParentChild>("SetParentChild");
    type.Method<&GetAllCollidersInChildren>("GetAllCollidersInChildren")
        .Method<&SetSortingOrder>("SetSortingOrder")
        .Method<&ApplyRenderOrder>("ApplyRenderOrder")
        .Method<&SetUIEffectLayer>("SetUIEffectLayer")
        .Method<&SetMaterialColor>("SetMaterialColor")
        .Method<&SetChildMaterialParam>("SetChildMaterialParam");
    AddScenoUiMembers(type);
    // The transform group: the engine-style functions, the hand-written ones, then the properties.
    type.Method<&SetParent>("SetParent")
        .Method<&Translate, &TranslateIn, &TranslateRelative, &TranslateXYZ, &TranslateXYZIn,
                &TranslateXYZRelative>("Translate")
        .Method<&Rotate, &RotateIn, &RotateAxis, &RotateAxisIn, &RotateXYZ, &RotateXYZIn>("Rotate")
        .Method<&Transform::RotateAround>("RotateAround")
        .Method<&LookAtTarget, &LookAtPoint, &LookAtTargetUp, &LookAtPointUp>("LookAt")
        .Method<&MapVector<&Transform::TransformDirection>, &MapXYZ<&Transform::TransformDirection>>(
            "TransformDirection")
        .Method<&MapVector<&Transform::InverseTransformDirection>,
                &MapXYZ<&Transform::InverseTransformDirection>>("InverseTransformDirection")
        .Method<&MapVector<&Transform::TransformVector>, &MapXYZ<&Transform::TransformVector>>(
            "TransformVector")
        .Method<&MapVector<&Transform::InverseTransformVector>, &MapXYZ<&Transform::InverseTransformVector>>(
            "InverseTransformVector")
        .Method<&MapVector<&Transform::InverseTransformPoint>, &MapXYZ<&Transform::InverseTransformPoint>>(
            "InverseTransformPoint")
        .Method<&DetachChildren>("DetachChildren")
        .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
        .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .Method<&FindChild>("Find")
        .Method<&FindChild>("FindChild")
        .Method<&IsChildOf>("IsChildOf")
        .Method<&GetChild>("GetChild");
    // Some functions are registered under two names: GetPos is also UnPackPos, GetLocalPos also
    // UnPackLocalPos, and SetRotFromEuler also SetLocalRotation. A change to one of these
    // functions reaches both names.
    type.Method<&SetPos>("SetPos")
        .Method<&SetLocalPos>("SetLocalPos")
        .Method<&GetPos>("GetPos")
        .Method<&GetLocalPos>("GetLocalPos")
        .Method<&GetPos>("UnPackPos")
        .Method<&GetLocalPos>("UnPackLocalPos")
        .Method<&UnPackForward>("UnPackForward")
        .Method<&UnPackRight>("UnPackRight")
        .Method<&UnpackPosAndForward>("UnpackPosAndForward")
        .Method<&SetForward>("SetForward")
        .Method<&SetScale>("SetScale")
        .Method<&GetScale>("GetScale")
        .Method<&SetEulerAngles>("SetEulerAngles")
        .Method<&SetRotFromEuler>("SetRotFromEuler")
        .Method<&SetRotFromEuler>("SetLocalRotation")
        .Method<&GetEulerAngles>("GetEulerAngles")
        .Method<&SetRotWithYaw>("SetRotWithYaw")
        .Method<&GetYaw>("GetYaw")
        .Method<&SetCutSceneCamRotation>("SetCutSceneCamRotation")
        .Method<&ResetToOrigin>("ResetToOrigin")
        .Method<&Anchor>("Anchor")
        .Method<&AnchorChild>("AnchorChild")
        .Method<&SetPosAndRot>("SetPosAndRot")
        .Method<&AlignTo>("AlignTo")
        .Method<&LookAtDir>("LookAtDir")
        .Method<&LookAtXZ>("LookAtXZ")
        .Method<&LookAtXYZ>("LookAtXYZ")
        .Method<&TransformPoint>("TransformPoint")
        .Method<&Transform3F>("Transform3F")
        .Method<&Transform3FTo3F>("Transform3FTo3F")
        .Method<&TransformPointTo3F>("TransformPointTo3F")
        .Method<&TransformDirectionXYZ>("TransformDirectionXYZ")
        .Method<&TransformVectorXYZ>("TransformVectorXYZ")
        .Method<&World2LocalTransform>("World2LocalTransform");
    // Assigning parent keeps the object's world place, unlike a call of SetParent with false.
    type.Property<&Position, &SetPosition>("position")
        .Property<&LocalPosition, &SetLocalPosition>("localPosition")
        .Property<&EulerAngles, &SetEulerAnglesValue>("eulerAngles")
        .Property<&LocalEulerAngles, &SetLocalEulerAnglesValue>("localEulerAngles")
        .Property<&Right, &SetRight>("right")
        .Property<&Up, &SetUp>("up")
        .Property<&Forward, &SetForwardValue>("forward")
        .Property<&Rotation, &SetRotation>("rotation")
        .Property<&LocalRotation, &SetLocalRotationValue>("localRotation")
        .Property<&LocalScale, &SetLocalScaleValue>("localScale")
        .ReadOnly<&Transform::childCount>("childCount")
        .ReadOnly<&LossyScale>("lossyScale")
        .ReadOnly<&ScenoOf>("sceno")
        .Property<&Parent, &SetParentKeepingPlace>("parent");
    // The rectangle group, in the same order.
    type.Method<&GetLocalCorners>("GetLocalCorners")
        .Method<&GetWorldCorners>("GetWorldCorners")
        .Method<&SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
        .Method<&SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors");
    type.Method<&GetRect>("GetRect")
        .Method<&GetRectSize>("GetRectSize")
        .Method<&GetRectWidth>("GetRectWidth")
        .Method<&GetRectHeight>("GetRectHeight")
        .Method<&SetAnchoredPos>("SetAnchoredPos")
        .Method<&GetAnchoredPos>("GetAnchoredPos")
        .Method<&SetAnchoredPos2D>("SetAnchoredPos2D")
        .Method<&GetAnchoredPos2D>("GetAnchoredPos2D")
        .Method<&SetSizeDelta>("SetSizeDelta")
        .Method<&GetSizeDelta>("GetSizeDelta")
        .Method<&SetAnchorMax>("SetAnchorMax")
        .Method<&SetAnchorMin>("SetAnchorMin")
        .Method<&SetOffsetMax>("SetOffsetMax")
        .Method<&SetOffsetMin>("SetOffsetMin")
        .Method<&SetPivot>("SetPivot")
        .Method<&GetPivot>("GetPivot")
        .Method<&SetLocalScale>("SetLocalScale");
    // The getter and the setter must name the same property. The compiler would not notice a
    // mix-up, since the setters share one signature and the getters another.
    type.ReadOnly<&RectOf>("rect")
        .Property<&Read2<&RectTransform::anchorMin>, &Write2<&RectTransform::SetAnchorMin>>("anchorMin")
        .Property<&Read2<&RectTransform::anchorMax>, &Write2<&RectTransform::SetAnchorMax>>("anchorMax")
        .Property<&AnchoredPosition3D, &SetAnchoredPosition3D>("anchoredPosition3D")
        .Property<&Read2<&RectTransform::anchoredPosition>, &Write2<&RectTransform::SetAnchoredPosition>>(
            "anchoredPosition")
        .Property<&Read2<&RectTransform::sizeDelta>, &Write2<&RectTransform::SetSizeDelta>>("sizeDelta")
        .Property<&Read2<&RectTransform::pivot>, &Write2<&RectTransform::SetPivot>>("pivot")
        .Property<&Read2<&RectTransform::offsetMin>, &Write2<&RectTransform::SetOffsetMin>>("offsetMin")
        .Property<&Read2<&RectTransform::offsetMax>, &Write2<&RectTransform::SetOffsetMax>>("offsetMax");
    // Comes after the last member has been added. No parent type is named, which is why name,
    // GetInstanceID and the two comparisons are registered here and not taken from
    // KilnEngine.Object.
    type.Finish();
}

}  // namespace hbr::bindings

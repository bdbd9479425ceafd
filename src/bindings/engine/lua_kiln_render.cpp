// The drawing types for the scripts: cameras, lights, renderers and mesh filters (components), and the
// assets they draw with: shaders, materials, textures, render textures and meshes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/components.h"
#include "bindings/engine/registrations.h"
#include "kiln/math/ray.h"
#include "kiln/render/camera.h"
#include "kiln/render/light.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "res/res_mgr.h"
#include "scene/camera/camera_capture_ctrl.h"
#include "scene/camera/camera_follow.h"

namespace hbr::bindings {
namespace {

/// Camera.ui: the UI camera; nothing when there is none.
int UiCamera(lua_State* L) {
    // With no UI camera the lambda reports 0 results, so the script gets no value back rather than
    // a pushed nil; SceneCapture below differs in that. Guarded's lambda returns the number of
    // values left on the Lua stack.
    return Guarded(L, [&] {
        kiln::Camera* camera = res::ResMgr::GetUICam().Raw();
        return camera ? Push(L, camera) : 0;
    });
}

/// Camera.capture: the camera on the follow camera's object; nothing without a follow camera.
int CaptureCamera(lua_State* L) {
    return Guarded(L, [&] {
        // Instance is tested before GetComponent because there may be no follow camera. The Camera
        // is looked up again on each read, so no pointer is kept here between calls that could
        // outlive its object.
        CameraFollow* follow = CameraFollow::Instance;
        kiln::Camera* camera = follow ? follow->GetComponent<kiln::Camera>() : nullptr;
        return camera ? Push(L, camera) : 0;
    });
}

/// Camera.scene_capture: the blurred capture's component; nil without one.
int SceneCapture(lua_State* L) {
    return Guarded(L, [&] {
        // Both paths leave exactly one value on the stack, the component or an explicit nil, and
        // report 1. Falling through to the nil without pushing it would make the reported count
        // wrong.
        if (CameraCaptureCtrl* capture = CameraCaptureCtrl::Instance) return Push(L, capture);
        lua_pushnil(L);
        return 1;
    });
}

using kiln::Camera;
using kiln::Color;
using kiln::Material;
using kiln::Mesh;
using kiln::RenderTexture;
using kiln::Shader;
using kiln::Texture;
using kiln::Texture2D;
using kiln::Vector2;
using kiln::Vector3;
using kiln::Vector4;

// ---- cameras ----

std::vector<Camera*> AllCameras() {
    return Camera::allCameras();
}
// The engine answers with a ray by value; make_shared gives it a home on the heap that the
// script's handle can share. It is a snapshot, so moving the camera afterwards does not change a
// ray already handed out.
std::shared_ptr<kiln::Ray> ViewportPointToRay(Camera& camera, Vector3 position) {
    return std::make_shared<kiln::Ray>(camera.ViewportPointToRay(position));
}
// The flat and two-dimensional forms written for the game.
Vector3 ScreenToViewportPoint2(Camera& camera, Vector2 position) {
    // The script supplies no depth, so z is fixed at 0: a point (100, 50) goes to the camera as
    // (100, 50, 0).
    return camera.ScreenToViewportPoint({position.x, position.y, 0});
}
// Registered to the scripts under the plain name ScreenPointToRay. It widens the point with z = 0
// as above and returns a ray of its own, as ViewportPointToRay does.
std::shared_ptr<kiln::Ray> ScreenPointToRay2(Camera& camera, Vector2 position) {
    return std::make_shared<kiln::Ray>(camera.ScreenPointToRay({position.x, position.y, 0}));
}
// Takes two plain numbers, so the caller need not build a vector first; the ray itself is still
// allocated per call. (10, 20) gives the same ray as ScreenPointToRay2 with the vector (10, 20).
std::shared_ptr<kiln::Ray> ScreenPointToRay2F(Camera& camera, float x, float y) {
    return std::make_shared<kiln::Ray>(camera.ScreenPointToRay({x, y, 0}));
}
// The tuple's order is x, y, z, and scripts depend on it, since the numbers come back without
// names. WorldToScreenPoint, registered beside it, returns a vector for the same question.
std::tuple<float, float, float> WorldToScreenPoint2(Camera& camera, float x, float y, float z) {
    const Vector3 screen = camera.WorldToScreenPoint({x, y, z});
    return {screen.x, screen.y, screen.z};
}
/// The component of the type named on the camera's object, added when there is none.
kiln::Component* GetOrAddComponent(Camera& camera, std::string_view name) {
    // The lookup works on the object that owns the camera, not on the camera, so a component found
    // or added here sits beside the camera and is shared by whatever else asks that object for it.
    return GetOrAddComponentNamed(camera.sceno(), name);
}
void SetRectWidth(Camera& camera, float width) {
    // The rect is rebuilt whole in the order x, y, width, height, with the other three parts
    // copied from the current one. A rect of (0, 0, 1, 1) given width 0.5 becomes (0, 0, 0.5, 1).
    // The value is not clamped.
    camera.rect = {camera.rect.x, camera.rect.y, width, camera.rect.height};
}
void SetRectHeight(Camera& camera, float height) {
    // The counterpart for height: x, y and width carry over, so calling SetRectWidth and then
    // SetRectHeight sets both, in either order.
    camera.rect = {camera.rect.x, camera.rect.y, camera.rect.width, height};
}
// The script receives a copy of the matrix as it stands at the time of the read. Writing into that
// copy does not reach the camera, and the property is registered as read-only, so it must be read
// again after the camera moves.
std::shared_ptr<kiln::Matrix4x4> WorldToCameraMatrix(Camera& camera) {
    return std::make_shared<kiln::Matrix4x4>(camera.worldToCameraMatrix());
}
// A copy as well, under the same rule as WorldToCameraMatrix: a matrix held by a script goes stale
// once the lens settings change.
std::shared_ptr<kiln::Matrix4x4> ProjectionMatrix(Camera& camera) {
    return std::make_shared<kiln::Matrix4x4>(camera.projectionMatrix());
}

RenderTexture* TargetTexture(Camera& camera) {
    // Unwraps the camera's reference to a bare pointer, which keeps nothing alive by itself; the
    // texture lives as long as its owners hold it.
    return camera.targetTexture.Raw();
}
void SetTargetTexture(Camera& camera, RenderTexture* texture) {
    // The pointer is assigned to the camera's field without a check, so a null one is passed on as
    // it is and replaces the texture set before.
    camera.targetTexture = texture;
}

// ---- renderers ----

std::vector<Material*> SharedMaterials(kiln::Renderer& renderer) {
    // The list is built afresh on each read. Altering it leaves the renderer as it was; a change
    // takes effect when the whole list is assigned back through SetSharedMaterials.
    std::vector<Material*> materials;
    for (const kiln::Ref<Material>& material : renderer.sharedMaterials())
        materials.push_back(material.Raw());
    return materials;
}
void SetSharedMaterials(kiln::Renderer& renderer, std::vector<Material*> materials) {
    // The iterator pair builds the argument in the type the renderer takes, keeping the order of
    // the list. Entries are not checked here, so a null one is passed along in its place.
    renderer.SetSharedMaterials({materials.begin(), materials.end()});
}
std::vector<Material*> Materials(kiln::Renderer& renderer) {
    std::vector<Material*> materials;
    // Asks Materials() where SharedMaterials asks sharedMaterials(), so the two script properties
    // are not interchangeable. The collected pointers own nothing; the materials must be kept
    // alive by whoever holds the references. There is no setter to pair with this one.
    for (const kiln::Ref<Material>& material : renderer.Materials()) materials.push_back(material.Raw());
    return materials;
}
std::shared_ptr<kiln::Bounds> RendererBounds(kiln::Renderer& renderer) {
    // Copies the bounds out, so the value a script holds does not follow the renderer; it has to
    // be read again after a move.
    return std::make_shared<kiln::Bounds>(renderer.bounds());
}
void SetSortingLayerName(kiln::Renderer& renderer, std::string_view name) {
    // The view does not own its characters, so the name has to be used or copied before this call
    // returns.
    renderer.SetSortingLayerName(name);
}

// ---- shaders ----

bool IsSupported(Shader& shader) {
    return shader.IsSupported();
}

// ---- textures ----

kiln::Ref<Texture2D> MakeTexture2D(int width, int height) {
    // This is the constructor behind Texture2D in the scripts, named in its FinishConstructedBy
    // below. It returns an owning reference, since a new texture has no other holder yet. Width
    // and height go to the engine unchecked.
    return kiln::New<Texture2D>(width, height);
}
std::string EncodeToJPG(Texture2D& texture, std::optional<int> quality) {
    // A script that leaves the quality out gets 75. A value it does give is passed through without
    // clamping here.
    return texture.EncodeToJPG(quality.value_or(75));
}
Texture2D* WhiteTexture() {
    // White() returns a reference, so the pointer is never null. The script gets the engine's own
    // texture, not a copy: painting on it would show wherever that same texture is used.
    return &Texture2D::White();
}
Texture2D* BlackTexture() {
    return &Texture2D::Black();
}
kiln::Ref<RenderTexture> MakeRenderTexture(int width, int height, std::optional<int> depth) {
    // Depth defaults to 24 here but to 0 in GetTemporary. A script that swaps one call for the
    // other and leaves the depth out therefore loses the depth buffer, or gains one it did not ask
    // for.
    return kiln::New<RenderTexture>(width, height, depth.value_or(24));
}
RenderTexture* GetTemporary(int width, int height, std::optional<int> depth) {
    // Depth defaults to 0, unlike the constructor's 24, so a script that needs depth must say so.
    // The result is a bare pointer, not an owning reference; ReleaseTemporary is registered
    // alongside for giving it back.
    return RenderTexture::GetTemporary(width, height, depth.value_or(0));
}

// ---- meshes ----

std::vector<Vector3> Vertices(Mesh& mesh) {
    // Returned by value, as are the normals, both UV sets and the colours below. Changing one
    // element of the result leaves the mesh alone: a script reads the list, edits it and assigns
    // the whole of it back to the property. Reading inside a loop copies the list each time round.
    return mesh.vertices();
}
std::vector<Vector3> Normals(Mesh& mesh) {
    return mesh.normals();
}
std::vector<Vector2> Uv(Mesh& mesh) {
    return mesh.uv();
}
std::vector<Vector2> Uv2(Mesh& mesh) {
    return mesh.uv2();
}
std::vector<Color> Colors(Mesh& mesh) {
    return mesh.colors();
}
void SetAllTriangles(Mesh& mesh, std::vector<int> triangles) {
    // Moving the list avoids a second copy, as this function already owns its argument. It serves
    // both the triangles property and the one-argument form of SetTriangles.
    mesh.SetTriangles(std::move(triangles));
}
void SetSubMeshTriangles(Mesh& mesh, std::vector<int> triangles, int subMesh) {
    // The two-argument form of SetTriangles. The sub-mesh index is handed on unchecked, so
    // subMeshCount should cover it beforehand.
    mesh.SetTriangles(std::move(triangles), subMesh);
}
std::vector<int> GetTriangles(Mesh& mesh, int subMesh) {
    return mesh.GetTriangles(subMesh);
}
std::shared_ptr<kiln::Bounds> MeshBounds(Mesh& mesh) {
    // A copy on the way out, so editing it changes nothing until it is assigned back through
    // SetMeshBounds.
    return std::make_shared<kiln::Bounds>(mesh.bounds());
}
void SetMeshBounds(Mesh& mesh, std::shared_ptr<kiln::Bounds> bounds) {
    // A null handle is ignored and the mesh keeps its present bounds; without the test the
    // dereference would be undefined behaviour.
    if (bounds) mesh.SetBounds(*bounds);
}
Mesh* CreatePrimitive(kiln::PrimitiveType type) {
    return Mesh::CreatePrimitive(type).Raw();
}

// Each value is cast from the engine's own enumerator, so the numbers scripts see follow the
// engine if it renumbers them. A new enumerator, though, stays unknown to scripts until it is
// added here.
void BindRenderEnums(lua_State* L) {
    using kiln::CameraClearFlags;
    Enum(L, "KilnEngine.CameraClearFlags")
        .Value("Skybox", static_cast<lua_Integer>(CameraClearFlags::Skybox))
        .Value("SolidColor", static_cast<lua_Integer>(CameraClearFlags::SolidColor))
        .Value("Depth", static_cast<lua_Integer>(CameraClearFlags::Depth))
        .Value("Nothing", static_cast<lua_Integer>(CameraClearFlags::Nothing));
    using kiln::LightType;
    Enum(L, "KilnEngine.LightType")
        .Value("Spot", static_cast<lua_Integer>(LightType::Spot))
        .Value("Directional", static_cast<lua_Integer>(LightType::Directional))
        .Value("Point", static_cast<lua_Integer>(LightType::Point));
    using kiln::ShadowCastingMode;
    Enum(L, "KilnEngine.Rendering.ShadowCastingMode")
        .Value("Off", static_cast<lua_Integer>(ShadowCastingMode::Off))
        .Value("On", static_cast<lua_Integer>(ShadowCastingMode::On))
        .Value("TwoSided", static_cast<lua_Integer>(ShadowCastingMode::TwoSided))
        .Value("ShadowsOnly", static_cast<lua_Integer>(ShadowCastingMode::ShadowsOnly));
}

// PrimitiveType is registered along with the texture enumerations because BindRenderAssets, which
// calls this, also registers Mesh.CreatePrimitive, the function that takes it.
void BindTextureEnums(lua_State* L) {
    using kiln::FilterMode;
    Enum(L, "KilnEngine.FilterMode")
        .Value("Point", static_cast<lua_Integer>(FilterMode::Point))
        .Value("Bilinear", static_cast<lua_Integer>(FilterMode::Bilinear))
        .Value("Trilinear", static_cast<lua_Integer>(FilterMode::Trilinear));
    using kiln::TextureWrapMode;
    Enum(L, "KilnEngine.TextureWrapMode")
        .Value("Repeat", static_cast<lua_Integer>(TextureWrapMode::Repeat))
        .Value("Clamp", static_cast<lua_Integer>(TextureWrapMode::Clamp))
        .Value("Mirror", static_cast<lua_Integer>(TextureWrapMode::Mirror));
    using kiln::PrimitiveType;
    Enum(L, "KilnEngine.PrimitiveType")
        .Value("Sphere", static_cast<lua_Integer>(PrimitiveType::Sphere))
        .Value("Cube", static_cast<lua_Integer>(PrimitiveType::Cube))
        .Value("Plane", static_cast<lua_Integer>(PrimitiveType::Plane))
        .Value("Quad", static_cast<lua_Integer>(PrimitiveType::Quad));
}

}  // namespace

void BindRender(lua_State* L) {
    using kiln::Renderer;
    // Finish names the parent type, and parents are registered before the types that name them:
    // Renderer comes before MeshRenderer. Properties with a getter and setter pair go through
    // both; ReadOnly entries give scripts no way to assign.
    Type<Renderer>(L, "KilnEngine.Renderer")
        .Property<&Renderer::material, &Renderer::SetMaterial>("material")
        .Property<&Renderer::sharedMaterial, &Renderer::SetSharedMaterial>("sharedMaterial")
        .Property<&SharedMaterials, &SetSharedMaterials>("sharedMaterials")
        .ReadOnly<&Materials>("materials")
        .Property<&Renderer::sortingLayerID, &Renderer::SetSortingLayerID>("sortingLayerID")
        .Property<&Renderer::sortingLayerName, &SetSortingLayerName>("sortingLayerName")
        .Property<&Renderer::sortingOrder, &Renderer::SetSortingOrder>("sortingOrder")
        .ReadOnly<&Renderer::isVisible>("isVisible")
        .ReadOnly<&RendererBounds>("bounds")
        .Property<&Renderer::shadowCastingMode>("shadowCastingMode")
        .Property<&Renderer::receiveShadows>("receiveShadows")
        .Property<&Renderer::lightmapIndex>("lightmapIndex")
        .Property<&Renderer::lightmapScaleOffset>("lightmapScaleOffset")
        .Finish<kiln::Behaviour>();
    // Adds no members of its own: what a script can do with a MeshRenderer comes from Renderer.
    Type<kiln::MeshRenderer>(L, "KilnEngine.MeshRenderer").Finish<Renderer>();
    using kiln::MeshFilter;
    // The parent is Component, not Behaviour as for Renderer, so members registered on Behaviour
    // are not inherited here.
    Type<MeshFilter>(L, "KilnEngine.MeshFilter")
        .Property<&MeshFilter::mesh, &MeshFilter::SetMesh>("mesh")
        .Property<&MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh>("sharedMesh")
        .Finish<kiln::Component>();

    // The game's own forms take the names of the engine's screen-point functions: a screen point is
    // two-dimensional, and the flat forms answer in plain numbers. The properties come last, so the
    // engine's main camera is Camera.main.
    Type<Camera>(L, "KilnEngine.Camera")
        .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
        .Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint")
        .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Method<&Camera::ViewportToScreenPoint>("ViewportToScreenPoint")
        .Method<&ViewportPointToRay>("ViewportPointToRay")
        .Method<&Camera::Render>("Render")
        .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Method<&ScreenToViewportPoint2>("ScreenToViewportPoint")
        .Method<&ScreenPointToRay2>("ScreenPointToRay")
        .Method<&ScreenPointToRay2F>("ScreenPointToRay2F")
        .Method<&WorldToScreenPoint2>("WorldToScreenPoint2")
        .Method<&GetOrAddComponent>("GetOrAddComponent")
        .Method<&SetRectWidth>("SetRectWidth")
        .Method<&SetRectHeight>("SetRectHeight")
        .StaticProperty<&Camera::main>("main")
        .RawProperty("ui", &UiCamera, nullptr, false)
        .RawProperty("capture", &CaptureCamera, nullptr, false)
        .RawProperty("scene_capture", &SceneCapture, nullptr, false)
        .StaticProperty<&AllCameras>("allCameras")
        .StaticProperty<&Camera::allCamerasCount>("allCamerasCount")
        .Property<&Camera::depth>("depth")
        .Property<&Camera::clearFlags>("clearFlags")
        .Property<&Camera::backgroundColor>("backgroundColor")
        .Property<&Camera::cullingMask>("cullingMask")
        .Property<&Camera::rect>("rect")
        .Property<&Camera::orthographic>("orthographic")
        .Property<&Camera::orthographicSize>("orthographicSize")
        .Property<&Camera::fieldOfView>("fieldOfView")
        .Property<&Camera::nearClipPlane>("nearClipPlane")
        .Property<&Camera::farClipPlane>("farClipPlane")
        .Property<&TargetTexture, &SetTargetTexture>("targetTexture")
        .ReadOnly<&Camera::pixelRect>("pixelRect")
        .ReadOnly<&Camera::pixelWidth>("pixelWidth")
        .ReadOnly<&Camera::pixelHeight>("pixelHeight")
        .ReadOnly<&Camera::aspect>("aspect")
        .ReadOnly<&WorldToCameraMatrix>("worldToCameraMatrix")
        .ReadOnly<&ProjectionMatrix>("projectionMatrix")
        .Finish<kiln::Behaviour>();

    using kiln::Light;
    // Nothing here goes through a wrapper: the three properties are bound straight to the engine
    // type.
    Type<Light>(L, "KilnEngine.Light")
        .Property<&Light::type>("type")
        .Property<&Light::color>("color")
        .Property<&Light::intensity>("intensity")
        .Finish<kiln::Behaviour>();
    // Registered with no parent and only a static property, so scripts use it through the type's
    // name and not through an instance.
    Type<kiln::RenderSettings>(L, "KilnEngine.RenderSettings")
        .StaticProperty<&kiln::RenderSettings::ambientLight, &kiln::RenderSettings::SetAmbientLight>(
            "ambientLight")
        .Finish();
    BindRenderEnums(L);
}

void BindRenderAssets(lua_State* L) {
    // PropertyToID comes from ShaderProperty, not from Shader, and changes its name from ToID on
    // the way. The global setters and getters are static: they affect shared shader state rather
    // than one shader. There is a setter for textures but no matching getter.
    Type<Shader>(L, "KilnEngine.Shader")
        .Static<&Shader::Find>("Find")
        .Static<&Shader::SetGlobalColor>("SetGlobalColor")
        .Static<&Shader::SetGlobalFloat>("SetGlobalFloat")
        .Static<&Shader::SetGlobalVector>("SetGlobalVector")
        .Static<&Shader::SetGlobalTexture>("SetGlobalTexture")
        .Static<&Shader::GetGlobalColor>("GetGlobalColor")
        .Static<&Shader::GetGlobalFloat>("GetGlobalFloat")
        .Static<&Shader::GetGlobalVector>("GetGlobalVector")
        .Static<&kiln::ShaderProperty::ToID>("PropertyToID")
        .ReadOnly<&Shader::name>("name")
        .ReadOnly<&Shader::renderQueue>("renderQueue")
        .ReadOnly<&Shader::passCount>("passCount")
        .ReadOnly<&IsSupported>("isSupported")
        .Finish<kiln::Object>();
    BindMaterial(L);

    BindTextureEnums(L);
    // Registered ahead of Texture2D and RenderTexture, which both name it as their parent. Width
    // and height are read-only at this level; a Texture2D changes size through its own Resize.
    Type<Texture>(L, "KilnEngine.Texture")
        .ReadOnly<&Texture::width>("width")
        .ReadOnly<&Texture::height>("height")
        .Property<&Texture::filterMode, &Texture::SetFilterMode>("filterMode")
        .Property<&Texture::wrapMode, &Texture::SetWrapMode>("wrapMode")
        .Finish<kiln::Object>();
    // FinishConstructedBy takes the function that builds an instance and then the parent type, so
    // a script's constructor call ends up in MakeTexture2D with a width and a height.
    Type<Texture2D>(L, "KilnEngine.Texture2D")
        .StaticProperty<&WhiteTexture>("whiteTexture")
        .StaticProperty<&BlackTexture>("blackTexture")
        .Method<&Texture2D::LoadImage>("LoadImage")
        .Method<&Texture2D::EncodeToPNG>("EncodeToPNG")
        .Method<&EncodeToJPG>("EncodeToJPG")
        .Method<&Texture2D::GetPixel>("GetPixel")
        .Method<&Texture2D::GetPixelBilinear>("GetPixelBilinear")
        .Method<&Texture2D::SetPixel>("SetPixel")
        .Method<&Texture2D::Resize>("Resize")
        .Method<&Texture2D::Apply>("Apply")
        .Method<&Texture2D::ReadPixels>("ReadPixels")
        .FinishConstructedBy<&MakeTexture2D, Texture>();
    // Constructed through MakeRenderTexture with a width, a height and an optional depth. The
    // depth is read-only afterwards, so it has to be chosen at that point.
    Type<RenderTexture>(L, "KilnEngine.RenderTexture")
        .ReadOnly<&RenderTexture::depth>("depth")
        .Method<&RenderTexture::Create>("Create")
        .Method<&RenderTexture::Release>("Release")
        .Method<&RenderTexture::IsCreated>("IsCreated")
        .Static<&GetTemporary>("GetTemporary")
        .Static<&RenderTexture::ReleaseTemporary>("ReleaseTemporary")
        .StaticProperty<&RenderTexture::active, &RenderTexture::SetActive>("active")
        .FinishConstructedBy<&MakeRenderTexture, Texture>();

    // SetTriangles has two forms told apart by their arguments: a list alone goes to
    // SetAllTriangles, a list with an index to SetSubMeshTriangles. GetTriangles has one form and
    // needs the index. Constructor::Default lets a script start from an empty mesh.
    Type<Mesh>(L, "KilnEngine.Mesh")
        .Property<&Vertices, &Mesh::SetVertices>("vertices")
        .Property<&Normals, &Mesh::SetNormals>("normals")
        .Property<&Uv, &Mesh::SetUV>("uv")
        .Property<&Uv2, &Mesh::SetUV2>("uv2")
        .Property<&Colors, &Mesh::SetColors>("colors")
        .Property<&Mesh::triangles, &SetAllTriangles>("triangles")
        .ReadOnly<&Mesh::vertexCount>("vertexCount")
        .Property<&Mesh::subMeshCount, &Mesh::SetSubMeshCount>("subMeshCount")
        .Property<&MeshBounds, &SetMeshBounds>("bounds")
        .Method<&GetTriangles>("GetTriangles")
        .Method<&SetAllTriangles, &SetSubMeshTriangles>("SetTriangles")
        .Method<&Mesh::RecalculateBounds>("RecalculateBounds")
        .Method<&Mesh::RecalculateNormals>("RecalculateNormals")
        .Method<&Mesh::Clear>("Clear")
        .Static<&CreatePrimitive>("CreatePrimitive")
        .Finish<kiln::Object>(Constructor::Default);
}

}  // namespace hbr::bindings

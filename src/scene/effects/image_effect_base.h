#pragma once
// The base of full-screen post effects on a camera: a check of what the device supports and of two
// player preferences ("QuinodeTA.AllowImageEffect" for every effect, "QuinodeTA.AllowDepth" for those
// that need a depth texture; integers, 1 unless set, 0 switches off), the effect's material made from
// its shader, and switches by named tags.
//
// An effect runs where its checks pass and switches itself off where one fails; no device is left out
// by name. Before its first frame it checks its resources (CheckResources) and starts the tag watch
// (InitEffect), which from then on keeps the effect on exactly while no tag holds false.

#include <map>
#include <string>

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace hbr::QuinodeTA {

class ImageEffectBase : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<ImageEffectBase>& type);

    std::map<std::string, bool> _ieEnabled;  ///< Enable tags.
    bool supportHDRTextures = true;          ///< Half-float colour render textures can be drawn into.
    bool supportDX11 = false;                ///< Compute shaders run (OpenGL ES 3.1 and later).
    bool isSupported = true;                 ///< The result of the last support check.

    /// Checks the device and the preferences for this effect; false, and the effect off, when one fails.
    virtual bool CheckResources() = 0;
    /// Starts the tag watch.
    virtual void InitEffect();

    /// Stores `enabled` under `tag`; the watch applies it from the next frame.
    void SetImageEffectEnabled(bool enabled, const std::string& tag);
    bool Dx11Support() const { return supportDX11; }
    /// Switches the effect off, unsupported.
    void NotSupported();
    void ReportAutoDisable() {}
    /// A one-pixel frame along the four edges of `dest`, drawn once per pass of `material`.
    static void DrawBorder(kiln::RenderTexture* dest, kiln::Material& material);

    void OnEnable() override;
    void Start() override;

protected:
    /// Whether the device and the preferences allow this effect. With `needDepth` the camera on this
    /// object is set to render a depth texture too, once the rest has passed.
    bool CheckSupport(bool needDepth, bool needHdr);
    /// `m2Create` while it is of `s`, else a new material of `s`; none, and the effect off, when `s` is
    /// missing or cannot run here.
    kiln::Ref<kiln::Material> CheckShaderAndCreateMaterial(kiln::Shader* s, kiln::Material* m2Create);

private:
    bool TagsAllow() const;
    static kiln::Routine WatchTags(kiln::Ref<ImageEffectBase> self);
};

}  // namespace hbr::QuinodeTA

#pragma once
// How a character is drawn under effects. Every character model carries one R5MaterialEffectMgr on its
// root object. It binds the renderers below, keeps their materials, shaders and property blocks, and
// changes the look on request of the scripts and of the effect components on the same object:
//
//   - transient looks through property blocks only, so no material is copied: the stacked effects (hit
//     and super-armour flashes), the fade's "_Alpha", the death alpha, SetColor and SetFloat;
//   - persistent looks that swap materials or shaders: a replacement last slot, effect-material lists,
//     the fade, death and UI outline shaders, colours written into the working materials and, for the
//     player's own character, an extra x-ray slot in front of the body and head renderers' materials.
//
// Calling order: BindRender, then Init, then anything else; what needs the tables does nothing before
// Init. Materials: the working lists are the renderers' own instances, so a change never reaches other
// characters. The manager destroys what it made: the born lists (those instances and the x-ray copies) in
// ClearRes, the replacements of SetMaterial and SetAllMaterial in ReInit and ClearTmpRes, the copies in
// the effect-material lists in ClearTmpRes. Materials of the resource manager are never destroyed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"

namespace hbr {

class R5MaterialEffectMgr;

/// An effect that a manager stacks: the top one alone is drawn, one block write per renderer a frame.
class R5MaterialEffect : public kiln::ScriptComponent {
public:
    /// Writes this effect's values for one renderer into `block`, reading start values from `start`.
    virtual void SetProperty(const kiln::MaterialPropertyBlock& start, kiln::MaterialPropertyBlock& block);
    /// Puts this effect on top of its manager's stack; nothing without a manager.
    virtual void Show();
    /// Takes this effect off its manager's stack; nothing without a manager.
    virtual void Stop();

    kiln::Ref<R5MaterialEffectMgr> emgr;  ///< The manager on the same object, set by the subclass's Init.
};

class R5MaterialEffectMgr : public kiln::ScriptComponent {
public:
    using MaterialList = std::vector<kiln::Ref<kiln::Material>>;
    using ShaderList = std::vector<kiln::Ref<kiln::Shader>>;

    bool IsReady() const { return is_init; }
    /// Binds the active mesh renderers under the object (itself included), then the active skinned mesh
    /// renderers; once only.
    void BindRender();
    /// Takes the renderers' working lists and blocks. For the player (`isMe`) the body and head renderers
    /// get the x-ray material's copy as an extra first slot, and their materials the shader variants
    /// named with `meShaderSuffix`; none does when one of them has several materials.
    void Init(bool isMe, std::string_view meShaderSuffix, std::string_view xRayMtlName);
    /// Back to the working lists, their shaders and the start blocks.
    void Reset();
    /// Back to the born lists, destroying the replacement instances.
    void ReInit();
    /// A colour (0xRRGGBBAA) or a float for every renderer's start and working block.
    void SetColor(std::string_view name, std::uint32_t color);
    void SetFloat(std::string_view name, float value);
    /// Replaces the last material slot of the renderer on the object `name` with a copy of a material.
    void SetMaterial(std::string_view name, std::string_view materialPath);
    /// The same for every renderer, each with a copy of its own.
    void SetAllMaterial(std::string_view materialPath);
    /// Shows lists of copies of an effect material, each with the main texture of the slot it covers.
    void SetMatEffect(std::string_view matName);
    /// Shows, on one renderer, copies of several materials under a key of the caller's.
    void SetMatEffectWithSlot(std::string_view key, std::string_view name,
                              const std::vector<std::string>& matNames);
    /// Writes a colour (0xRRGGBBAA) into every working material.
    void SetColorParam(std::string_view name, std::uint32_t color);
    /// Draws the character with a preloaded shader while "_Alpha" falls from 1 to 0 over `needTime`.
    void FadeOut(float needTime, std::string_view shaderName);
    /// Draws the character with a preloaded death shader at "_Alpha" 0.5; its lights ("Guang") go off.
    void Death(std::string_view shaderName);
    /// Empties the effect stack; the renderers keep what they show.
    void ClearEffect() { effects.clear(); }
    /// Reset, then the effect on top.
    void StartEffect(R5MaterialEffect* effect);
    /// Takes the effect off (resetting first when it is on top).
    void StopEffect(R5MaterialEffect* effect);
    /// Reset, ReInit and ClearRes once initialised; also when the component is destroyed.
    void OnDestroy() override;
    /// ClearTmpRes, then destroys the born lists.
    void ClearRes();
    /// Destroys the effect-material and replacement instances and drops the working lists.
    void ClearTmpRes();
    bool IsInMaterialEffect() const { return isInMaterialEffect; }
    /// The UI outline shader on every working material.
    void ApplyUIMask();
    /// Puts the x-ray slot back on; the follow camera calls it when it zooms out.
    void ApplyXRayEffect();
    /// Takes the x-ray slot off; the follow camera calls it when it zooms in.
    void RestoreXRayEffect();

    /// The shader suffix and the x-ray material's path of the last Init for the player, shared by all.
    static const std::string& meShaderSuffix();
    static const std::string& xRayMtlName();

    // The state, per renderer where it is a list; a list of no entries stands for one not made.
    std::vector<kiln::Ref<kiln::Renderer>> renderers;          ///< Fixed once bound.
    std::vector<MaterialList> initMaterial;                    ///< Working lists: shown outside swaps.
    std::vector<ShaderList> initShaders;                       ///< Per working slot, what Reset puts back.
    std::vector<std::optional<MaterialList>> originMaterials;  ///< Player: lists without the x-ray slot.
    std::vector<std::optional<ShaderList>> originShader;       ///< Their shaders before the suffix.
    std::vector<kiln::MaterialPropertyBlock> blocks;           ///< Working blocks, written by effects.
    std::vector<kiln::MaterialPropertyBlock> startBlocks;      ///< Init's blocks plus SetColor, SetFloat.
    std::vector<MaterialList> bornMaterial;                    ///< The lists as Init left them.
    std::vector<kiln::Ref<R5MaterialEffect>> effects;          ///< The stack; the last is on top.
    std::unordered_map<std::string, int> name2Idx;             ///< Renderer object name to index.
    /// Effect-material lists by material path or caller's key, per renderer, made on first use.
    std::unordered_map<std::string, std::vector<std::optional<MaterialList>>> matEffect;
    bool is_init = false;
    bool isInMaterialEffect = false;
    bool in_fade_out = false;
    float fadeOut = 0;          ///< Seconds since the fade began.
    float fadeOutNeedTime = 0;  ///< Seconds the fade takes.
    bool hasxRay = false;       ///< Some renderer received the x-ray slot at the last Init.
    bool isMultMtl = false;     ///< A body or head renderer of the player has several materials.
    bool inXRayEffect = false;  ///< The x-ray slot is on the renderers now.
    bool canApplyXRayEffect = false;
    bool bound = false;  ///< BindRender has run.

private:
    void LateUpdate() override;
    /// Which renderers Init, Reset and the rest may touch: bound, with tables, not destroyed.
    kiln::Renderer* Live(std::size_t i) const;
    void TakeOffXRaySlot();
    /// Writes a value into every renderer's blocks (see SetColor) and shows them.
    template <class Write>
    void WriteBlocks(const Write& write);
    void ReplaceLastSlot(std::size_t i, const kiln::Material& material);
    bool InEffectList(std::size_t i, const kiln::Material* material) const;
    /// Gives every working material of every live renderer `shader` and shows the working lists.
    void ShowWorkingWith(kiln::Shader& shader);
};

/// Whether a renderer's object is part of a body or head ("Body", "Head", case as written).
bool IsBodyOrHead(std::string_view objectName);
/// A material's main texture: "_MainTex", else "_BassRGB"; a material with neither is reported.
kiln::Texture* MainTextureOf(const kiln::Material* material);

}  // namespace hbr

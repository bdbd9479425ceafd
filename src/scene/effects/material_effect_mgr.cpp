/*
 * Lays temporary looks over a character's renderers and takes them off again. BindRender gathers
 * the renderers and Init then records their state in lists that run parallel, index i standing for
 * the same renderer in all of them. bornMaterial keeps the materials as Init left them,
 * initMaterial the working ones and matEffect the cached swaps, while startBlocks and blocks split
 * the property values in the same way. Effects go on a stack whose top writes the blocks in
 * LateUpdate. Reset returns to the working look, ReInit to the born materials, and ClearRes
 * destroys what the manager holds.
 */
#include "scene/effects/material_effect_mgr.h"

#include <algorithm>
#include <string>

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/skinned_mesh.h"
#include "scene/effects/effect_assets.h"
#include "services/log.h"
#include "services/lua_utils.h"

namespace hbr {
namespace {

/// Shared by every manager: set by the last Init for the player.
struct PlayerLook {
    std::string meShaderSuffix;
    std::string xRayMtlName;
};

PlayerLook& Look() {
    return kiln::ProcessState<PlayerLook>::Get();
}

constexpr std::string_view errorPath = "HAHAHhHhHhH注意了！！！！Error path -----------------";
constexpr std::string_view errorMaterialPath =
    "HAHAHhHhHhH注意了！！！！Error materialPath -----------------";
constexpr std::string_view uiMaskShaderPath = "jw/role_outline_ui";
constexpr std::string_view uiMaskShaderName = "JW/Role/Role_Outline_UI";

void Warn(std::string_view head, std::string_view tail) {
    std::string line(head);
    line += tail;
    Log::KilnWarning(line);
}

void Fail(std::string_view head, std::string_view tail) {
    std::string line(head);
    line += tail;
    Log::KilnError(line);
}

// Keeps a null entry for a missing material, so that index j means the same slot in the shader
// list and in the material list.
R5MaterialEffectMgr::ShaderList ShadersOf(const R5MaterialEffectMgr::MaterialList& materials) {
    R5MaterialEffectMgr::ShaderList shaders;
    shaders.reserve(materials.size());
    for (const kiln::Ref<kiln::Material>& material : materials)
        shaders.emplace_back(material ? material->shader() : nullptr);
    return shaders;
}

// A missing material or shader gives an empty name, so Init can compare two names without testing
// for null first.
std::string_view ShaderName(const kiln::Material* material) {
    return material && material->shader() ? std::string_view(material->shader()->name()) : std::string_view();
}

bool Holds(const R5MaterialEffectMgr::MaterialList& list, const kiln::Material* material) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.Raw() == material; });
}

/// The material in slot `j` of a list, or null past its end.
kiln::Material* SlotOf(const std::vector<R5MaterialEffectMgr::MaterialList>& lists, std::size_t i,
                       std::size_t j) {
    if (i >= lists.size() || j >= lists[i].size()) return nullptr;
    return lists[i][j].Raw();
}

void DestroyMaterial(const kiln::Ref<kiln::Material>& material) {
    if (material) kiln::Destroy(material.Raw());
}

}  // namespace

// ---- the effect base ----

void R5MaterialEffect::SetProperty(const kiln::MaterialPropertyBlock&, kiln::MaterialPropertyBlock&) {}

void R5MaterialEffect::Show() {
    if (R5MaterialEffectMgr* manager = emgr.Raw()) manager->StartEffect(this);
}

void R5MaterialEffect::Stop() {
    if (R5MaterialEffectMgr* manager = emgr.Raw()) manager->StopEffect(this);
}

// ---- helpers ----

bool IsBodyOrHead(std::string_view objectName) {
    // The match is a case-sensitive search anywhere in the name: "Role_Body01" counts, "body" does
    // not.
    return objectName.find("Body") != std::string_view::npos ||
           objectName.find("Head") != std::string_view::npos;
}

kiln::Texture* MainTextureOf(const kiln::Material* material) {
    // _MainTex wins where a material has both properties. Callers use the result to carry a
    // character's picture over to a material or shader that replaces its own.
    if (!material) return nullptr;
    const int mainTex = kiln::ShaderProperty::ToID("_MainTex");
    const int bassRGB = kiln::ShaderProperty::ToID("_BassRGB");
    if (material->HasProperty(mainTex)) return material->GetTexture(mainTex);
    if (material->HasProperty(bassRGB)) return material->GetTexture(bassRGB);
    Warn(material->Name(), " No MainTex !!!!");
    return material->GetTexture(mainTex);
}

const std::string& R5MaterialEffectMgr::meShaderSuffix() {
    return Look().meShaderSuffix;
}

const std::string& R5MaterialEffectMgr::xRayMtlName() {
    return Look().xRayMtlName;
}

kiln::Renderer* R5MaterialEffectMgr::Live(std::size_t i) const {
    // Also null while initMaterial is empty, which is so before Init and after ClearTmpRes. A
    // caller that gets a renderer may therefore index initMaterial[i] without a check of its own.
    return i < renderers.size() && i < initMaterial.size() ? renderers[i].Raw() : nullptr;
}

// ---- binding and Init ----

void R5MaterialEffectMgr::BindRender() {
    // The renderers are gathered once, since their order gives the index that the other lists
    // share; gathering again would append them a second time. Children added later are not picked
    // up. ClearTmpRes and ClearRes do nothing until this has run.
    if (bound) return;
    bound = true;
    for (kiln::MeshRenderer* renderer : sceno().GetComponentsInChildren<kiln::MeshRenderer>())
        renderers.emplace_back(renderer);
    for (kiln::SkinnedMeshRenderer* renderer : sceno().GetComponentsInChildren<kiln::SkinnedMeshRenderer>())
        renderers.emplace_back(renderer);
}

void R5MaterialEffectMgr::Init(bool isMe, std::string_view suffix, std::string_view xRayPath) {
    is_init = true;
    // Goes first because it tells temporary materials from born ones by comparing against the
    // lists of the previous Init, which are emptied further down.
    ClearTmpRes();
    const std::size_t count = renderers.size();
    blocks.assign(count, {});
    startBlocks.assign(count, {});
    // This needs originShader from the previous Init, so it must come before the assigns below.
    // With the old slot still in front, the lists read from the renderers would take it for one of
    // the character's own materials.
    if (inXRayEffect) TakeOffXRaySlot();
    canApplyXRayEffect = false;
    // The x-ray copies of an earlier Init that the renderers no longer show are ours to destroy.
    std::vector<MaterialList> previousBorn = std::move(bornMaterial);
    initMaterial.assign(count, {});
    initShaders.assign(count, {});
    bornMaterial.assign(count, {});
    originMaterials.assign(count, std::nullopt);
    originShader.assign(count, std::nullopt);
    hasxRay = false;
    isMultMtl = false;

    kiln::Material* xRay = nullptr;
    if (isMe) {
        Look().meShaderSuffix = suffix;
        Look().xRayMtlName = xRayPath;
        // The slot is all or nothing: a single Body or Head renderer with two or more materials
        // sets isMultMtl, and then no renderer of the character gets one.
        bool anySlot = false;
        for (const kiln::Ref<kiln::Renderer>& renderer : renderers) {
            if (!renderer || !IsBodyOrHead(renderer->Name())) continue;
            anySlot = true;
            if (renderer->sharedMaterials().size() > 1) {
                isMultMtl = true;
                break;
            }
        }
        if (anySlot && !isMultMtl) {
            xRay = EffectAssets::GetMaterial(xRayPath);
            // Without its material the character is drawn as it is, without the slot.
            if (!xRay) Fail("error xray material path ", xRayPath);
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        kiln::Renderer* renderer = renderers[i].Raw();
        if (!renderer) continue;
        // Both blocks start with the renderer's present values. startBlocks keeps the values to
        // return to, while blocks is what the effects write into.
        renderer->GetPropertyBlock(blocks[i]);
        renderer->GetPropertyBlock(startBlocks[i]);
        initMaterial[i] = renderer->Materials();
        if (xRay && IsBodyOrHead(renderer->Name())) {
            hasxRay = true;
            MaterialList& working = initMaterial[i];
            // Saved before the slot goes in and the shaders change. The variants are set on these
            // same material objects, so the list alone could not bring back the old look; the
            // shaders have to be kept beside it.
            originMaterials[i] = working;
            originShader[i] = ShadersOf(working);
            // A list whose first material already has the x-ray shader gets no second slot.
            // Otherwise {A} becomes {slot, A}: the copy goes in front, so the character's own
            // material stays last, where the swaps below look for it.
            if (!working.empty() && ShaderName(working[0].Raw()) != ShaderName(xRay)) {
                MaterialList withSlot;
                withSlot.reserve(working.size() + 1);
                kiln::Ref<kiln::Material> slot = EffectAssets::InstanceObject(*xRay);
                if (slot->shader()) slot->SetRenderQueue(slot->shader()->renderQueue());
                withSlot.push_back(slot);
                const std::string& variantSuffix = Look().meShaderSuffix;
                // With a suffix of "_Me", a shader named "Role" is looked up as "Role_Me", and one
                // already ending in "_Me" is left alone. Where no variant is found the material
                // keeps its shader, and its queue is still taken from that shader.
                for (const kiln::Ref<kiln::Material>& material : working) {
                    if (material && material->shader() &&
                        !material->shader()->name().ends_with(variantSuffix)) {
                        if (kiln::Shader* variant =
                                EffectAssets::FindShader(material->shader()->name() + variantSuffix))
                            material->SetShader(variant);
                        material->SetRenderQueue(material->shader()->renderQueue());
                    }
                    withSlot.push_back(material);
                }
                working = std::move(withSlot);
                renderer->SetSharedMaterials(working);
            }
            inXRayEffect = true;
            canApplyXRayEffect = true;
        }
        // Taken after the slot and the variants are in place, so Reset and ReInit come back to the
        // look with them.
        bornMaterial[i] = initMaterial[i];
        initShaders[i] = ShadersOf(initMaterial[i]);
        // Of two renderers with the same name the later one wins, and the operations that take a
        // name reach that one alone.
        name2Idx[renderer->Name()] = static_cast<int>(i);
    }

    // Runs last because the new lists must be complete: a material that the renderer handed back
    // again is now in bornMaterial[i] and has to survive.
    for (std::size_t i = 0; i < previousBorn.size(); ++i)
        for (const kiln::Ref<kiln::Material>& material : previousBorn[i])
            if (material && (i >= bornMaterial.size() || !Holds(bornMaterial[i], material.Raw())))
                DestroyMaterial(material);
}

// ---- the stack and the frame ----

void R5MaterialEffectMgr::StartEffect(R5MaterialEffect* effect) {
    if (!effect) return;
    // Clears what the previous top wrote, and ends a running fade as well. The push does not look
    // for duplicates, so an effect started twice holds two entries and needs two stops.
    Reset();
    effects.emplace_back(effect);
}

void R5MaterialEffectMgr::StopEffect(R5MaterialEffect* effect) {
    const auto at = std::find(effects.begin(), effects.end(), effect);
    if (at == effects.end()) return;
    // Only the top one has written to the renderers, so removing a lower entry changes nothing on
    // screen. Reset leaves the stack alone, which keeps the iterator valid for the erase; the
    // effect below takes over in the next LateUpdate.
    if (at + 1 == effects.end()) Reset();
    effects.erase(at);
}

void R5MaterialEffectMgr::LateUpdate() {
    if (!is_init) return;
    // An effect destroyed while shown leaves the stack as if it had stopped.
    while (!effects.empty() && !effects.back()) {
        effects.pop_back();
        Reset();
    }
    if (in_fade_out) fadeOut += kiln::Time::deltaTime();
    // A fade of no length (or less) is over at once: never 0 / 0.
    const float alpha = fadeOutNeedTime > 0 ? std::max(0.0f, 1.0f - fadeOut / fadeOutNeedTime) : 0.0f;
    const int alphaId = kiln::ShaderProperty::ToID("_Alpha");
    R5MaterialEffect* top = effects.empty() ? nullptr : effects.back().Raw();
    if (top || in_fade_out) {
        for (std::size_t i = 0; i < renderers.size() && i < blocks.size(); ++i) {
            kiln::Renderer* renderer = renderers[i].Raw();
            if (!renderer) continue;
            // The effect gets the start block as its base and writes into the working one. The
            // fade's alpha follows, so it wins over an effect that writes _Alpha too. After 0.5 s
            // of a 2 s fade it is 0.75.
            if (top) top->SetProperty(startBlocks[i], blocks[i]);
            if (in_fade_out) blocks[i].SetFloat(alphaId, alpha);
            renderer->SetPropertyBlock(blocks[i]);
        }
    }
    // Tested after the blocks are sent, so the frame that reaches the full time still writes alpha
    // 0. That value stays on the renderers until something replaces their blocks.
    if (in_fade_out && !(fadeOut < fadeOutNeedTime)) in_fade_out = false;
}

// ---- Reset and ReInit ----

void R5MaterialEffectMgr::Reset() {
    if (!is_init) return;
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        kiln::Renderer* renderer = Live(i);
        if (!renderer) continue;
        // Brings back the renderers that Death has hidden.
        renderer->SetEnabled(true);
        // With the slot built but taken off, the lists without it come back.
        const bool withoutSlot = canApplyXRayEffect && !inXRayEffect && i < originMaterials.size() &&
                                 originMaterials[i] && i < originShader.size() && originShader[i];
        const MaterialList& list = withoutSlot ? *originMaterials[i] : initMaterial[i];
        const ShaderList& shaders = withoutSlot ? *originShader[i] : initShaders[i];
        // FadeOut, Death and ApplyUIMask change the shader on the working materials themselves, so
        // putting the list back would not be enough; each slot gets its recorded shader too.
        for (std::size_t j = 0; j < list.size() && j < shaders.size(); ++j)
            if (list[j]) list[j]->SetShader(shaders[j].Raw());
        if (i < startBlocks.size()) {
            // The working block starts over too, so that an effect below the top leaves no values behind.
            if (i < blocks.size()) blocks[i] = startBlocks[i];
            renderer->SetPropertyBlock(startBlocks[i]);
        }
        renderer->SetSharedMaterials(list);
    }
    isInMaterialEffect = false;
    in_fade_out = false;
}

void R5MaterialEffectMgr::ReInit() {
    // Undoes SetMaterial and SetAllMaterial. With working {slot, M2} and born {slot, M1}, the
    // renderer gets the born list first, then the shader entry of slot 1 is taken from M1 and M2
    // is destroyed. Slot 0 is the same object in both lists and is skipped.
    if (!is_init) return;
    for (std::size_t i = 0; i < initMaterial.size() && i < bornMaterial.size(); ++i) {
        MaterialList& working = initMaterial[i];
        const MaterialList& born = bornMaterial[i];
        if (working == born) continue;
        if (kiln::Renderer* renderer = i < renderers.size() ? renderers[i].Raw() : nullptr)
            renderer->SetSharedMaterials(born);
        initShaders[i].resize(born.size());
        for (std::size_t j = 0; j < working.size(); ++j) {
            kiln::Material* bornHere = j < born.size() ? born[j].Raw() : nullptr;
            if (working[j].Raw() == bornHere) continue;
            if (j < born.size()) initShaders[i][j] = bornHere ? bornHere->shader() : nullptr;
            DestroyMaterial(working[j]);
        }
        working = born;
    }
    isInMaterialEffect = false;
}

// ---- block values ----

template <class Write>
void R5MaterialEffectMgr::WriteBlocks(const Write& write) {
    // After Init the value joins the start blocks, so that it outlives Reset.
    if (is_init) {
        for (std::size_t i = 0; i < startBlocks.size() && i < blocks.size(); ++i) {
            // Both blocks get the value, so a running effect keeps it as well. The renderer is
            // handed the start block here; the values of an effect on top return when LateUpdate
            // sends blocks[i].
            write(startBlocks[i]);
            write(blocks[i]);
            if (kiln::Renderer* renderer = i < renderers.size() ? renderers[i].Raw() : nullptr)
                renderer->SetPropertyBlock(startBlocks[i]);
        }
        return;
    }
    // Before Init there are no blocks to keep, so the value is merged into what the renderer has.
    // Init reads that block later and takes the value into the start block.
    for (const kiln::Ref<kiln::Renderer>& renderer : renderers) {
        if (!renderer) continue;
        kiln::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        write(block);
        renderer->SetPropertyBlock(block);
    }
}

void R5MaterialEffectMgr::SetColor(std::string_view name, std::uint32_t color) {
    const kiln::Color value = LuaUtils::UintToColor(color);
    WriteBlocks([&](kiln::MaterialPropertyBlock& block) { block.SetColor(name, value); });
}

void R5MaterialEffectMgr::SetFloat(std::string_view name, float value) {
    WriteBlocks([&](kiln::MaterialPropertyBlock& block) { block.SetFloat(name, value); });
}

// ---- material swaps ----

bool R5MaterialEffectMgr::InEffectList(std::size_t i, const kiln::Material* material) const {
    // Swap lists can share working materials: with the x-ray slot, SetMatEffectWithSlot puts
    // working[0] in its list, and that is also the last slot when the renderer has a single
    // material. Destroying it on replacement would leave a dead entry in the cached list.
    for (const auto& [key, table] : matEffect)
        if (i < table.size() && table[i] && Holds(*table[i], material)) return true;
    return false;
}

void R5MaterialEffectMgr::ReplaceLastSlot(std::size_t i, const kiln::Material& material) {
    if (i >= initMaterial.size() || i >= bornMaterial.size()) return;
    const std::size_t n = initMaterial[i].size();
    if (n == 0) return;
    // Starts from the born materials and changes just the last slot, the character's own behind an
    // x-ray copy: {slot, A} becomes {slot, copy}. The copy belongs to this renderer alone, so
    // ReInit and ClearTmpRes can destroy it.
    MaterialList list(n);
    for (std::size_t j = 0; j + 1 < n; ++j)
        list[j] = j < bornMaterial[i].size() ? bornMaterial[i][j] : nullptr;
    list[n - 1] = EffectAssets::InstanceObject(material);
    // A replacement that this one replaces is ours and shown nowhere else.
    const kiln::Ref<kiln::Material>& previous = initMaterial[i][n - 1];
    if (previous && previous.Raw() != SlotOf(bornMaterial, i, n - 1) && !InEffectList(i, previous.Raw()))
        DestroyMaterial(previous);
    initMaterial[i] = std::move(list);
    initShaders[i].resize(n);
    // Reset sets the recorded shaders on the working list, so without this entry the new material
    // would get the shader of the one it replaced.
    initShaders[i][n - 1] = initMaterial[i][n - 1]->shader();
    if (kiln::Renderer* renderer = renderers[i].Raw()) renderer->SetSharedMaterials(initMaterial[i]);
}

void R5MaterialEffectMgr::SetMaterial(std::string_view name, std::string_view materialPath) {
    const auto found = name2Idx.find(std::string(name));
    if (found == name2Idx.end()) return Warn(errorPath, name);
    kiln::Material* material = EffectAssets::GetMaterial(materialPath);
    if (!material) return Warn(errorMaterialPath, materialPath);
    ReplaceLastSlot(static_cast<std::size_t>(found->second), *material);
}

void R5MaterialEffectMgr::SetAllMaterial(std::string_view materialPath) {
    kiln::Material* material = EffectAssets::GetMaterial(materialPath);
    if (!material) return Warn(errorMaterialPath, materialPath);
    for (std::size_t i = 0; i < renderers.size(); ++i) ReplaceLastSlot(i, *material);
}

void R5MaterialEffectMgr::SetMatEffect(std::string_view matName) {
    if (!is_init) return;
    kiln::Material* effect = EffectAssets::GetMaterial(matName);
    if (!effect) return Warn(matName, " Effect error !!!!");
    isInMaterialEffect = true;
    auto& table = matEffect[std::string(matName)];
    table.resize(renderers.size());
    for (std::size_t i = 0; i < renderers.size() && i < initMaterial.size(); ++i) {
        // A list is built once per effect name and renderer, and shown again from the cache until
        // ClearTmpRes. With hasxRay, {slot, A} gives {slot, copy}; without it, {A, B} gives two
        // copies. Each copy takes the main texture of the material it stands for. initMaterial is
        // not touched, so Reset takes the swap off.
        if (!table[i]) {
            const MaterialList& working = initMaterial[i];
            MaterialList list(working.size());
            for (std::size_t j = 0; j < working.size(); ++j) {
                if (hasxRay && j + 1 != working.size()) {
                    list[j] = working[j];
                    continue;
                }
                list[j] = EffectAssets::InstanceObject(*effect);
                list[j]->SetMainTexture(MainTextureOf(working[j].Raw()));
            }
            table[i] = std::move(list);
        }
        if (kiln::Renderer* renderer = Live(i)) renderer->SetSharedMaterials(*table[i]);
    }
}

void R5MaterialEffectMgr::SetMatEffectWithSlot(std::string_view key, std::string_view name,
                                               const std::vector<std::string>& matNames) {
    const auto found = name2Idx.find(std::string(name));
    if (found == name2Idx.end()) return;
    // All paths are resolved before anything changes, so a single bad one leaves both the shown
    // look and the cache as they were.
    std::vector<kiln::Material*> materials;
    materials.reserve(matNames.size());
    for (const std::string& path : matNames) {
        kiln::Material* material = EffectAssets::GetMaterial(path);
        if (!material) return Warn(errorMaterialPath, path);
        materials.push_back(material);
    }
    const auto i = static_cast<std::size_t>(found->second);
    if (i >= initMaterial.size()) return;
    isInMaterialEffect = true;
    // The cache goes by key and renderer and does not compare matNames: the same key with other
    // materials shows the first list again. SetMatEffect files its lists in the same map under the
    // material's name, so an equal string would share a table.
    auto& table = matEffect[std::string(key)];
    table.resize(renderers.size());
    if (!table[i]) {
        const MaterialList& working = initMaterial[i];
        // The last working material is the character's own, and its picture goes on all the
        // copies. Two names with the x-ray slot give {slot, copy1, copy2}, which may be longer
        // than the working list.
        kiln::Texture* texture = working.empty() ? nullptr : MainTextureOf(working.back().Raw());
        MaterialList list;
        list.reserve(materials.size() + 1);
        if (hasxRay) list.push_back(working.empty() ? nullptr : working[0]);
        for (kiln::Material* material : materials) {
            kiln::Ref<kiln::Material> copy = EffectAssets::InstanceObject(*material);
            copy->SetMainTexture(texture);
            list.push_back(std::move(copy));
        }
        table[i] = std::move(list);
    }
    if (kiln::Renderer* renderer = Live(i)) renderer->SetSharedMaterials(*table[i]);
}

void R5MaterialEffectMgr::ClearTmpRes() {
    if (!bound) return;
    for (auto& [key, table] : matEffect) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!table[i]) continue;
            const MaterialList& list = *table[i];
            for (std::size_t j = 0; j < list.size(); ++j) {
                // Entries shared with the born or working list at the same slot are spared. For a
                // swap {slot, copy} over {slot, A}, slot 0 matches and stays, while the copy is
                // destroyed. Past the end of the born list there are just copies.
                const bool bornSlot = i < bornMaterial.size() && j < bornMaterial[i].size();
                const kiln::Material* material = list[j].Raw();
                if (!bornSlot ||
                    (material != SlotOf(bornMaterial, i, j) && material != SlotOf(initMaterial, i, j)))
                    DestroyMaterial(list[j]);
            }
        }
    }
    matEffect.clear();
    // The replacements made by SetMaterial go second, because the loop above still compares
    // against initMaterial.
    for (std::size_t i = 0; i < initMaterial.size(); ++i) {
        const MaterialList& working = initMaterial[i];
        if (i < bornMaterial.size() && working == bornMaterial[i]) continue;
        for (std::size_t j = 0; j < working.size(); ++j)
            if (working[j].Raw() != SlotOf(bornMaterial, i, j)) DestroyMaterial(working[j]);
    }
    // From here Live returns null, so the material operations pass over every renderer until Init
    // fills the list again. bornMaterial stays for Init or ClearRes to deal with.
    initMaterial.clear();
}

void R5MaterialEffectMgr::ClearRes() {
    if (!bound) return;
    // Must run while bornMaterial is still filled, since it spares the shared materials by
    // comparing with it; the loop below then destroys those.
    ClearTmpRes();
    for (const MaterialList& list : bornMaterial)
        for (const kiln::Ref<kiln::Material>& material : list) DestroyMaterial(material);
    bornMaterial.clear();
}

void R5MaterialEffectMgr::OnDestroy() {
    if (!is_init) return;
    // Each step relies on the one before: Reset takes swaps and shaders off the renderers, ReInit
    // puts the born lists back and destroys the replacements, and ClearRes destroys the remaining
    // materials.
    Reset();
    ReInit();
    ClearRes();
}

// ---- shader looks ----

void R5MaterialEffectMgr::SetColorParam(std::string_view name, std::uint32_t color) {
    const kiln::Color value = LuaUtils::UintToColor(color);
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        kiln::Renderer* renderer = Live(i);
        if (!renderer) continue;
        // Writes into the materials and not into the blocks, so unlike SetColor the value is not
        // undone by Reset. Showing the working list also takes a swapped list off the renderer.
        for (const kiln::Ref<kiln::Material>& material : initMaterial[i])
            if (material) material->SetColor(name, value);
        renderer->SetSharedMaterials(initMaterial[i]);
    }
}

void R5MaterialEffectMgr::ShowWorkingWith(kiln::Shader& shader) {
    // initShaders is left as it is on purpose: it is the record from which Reset brings the former
    // shaders back.
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        kiln::Renderer* renderer = Live(i);
        if (!renderer) continue;
        for (const kiln::Ref<kiln::Material>& material : initMaterial[i])
            if (material) material->SetShader(&shader);
        renderer->SetSharedMaterials(initMaterial[i]);
    }
}

void R5MaterialEffectMgr::FadeOut(float needTime, std::string_view shaderName) {
    // The effects are not told that they left the stack. A later Stop from one of them finds no
    // entry in StopEffect and returns without a Reset, so it cannot disturb the fade.
    effects.clear();
    kiln::Shader* shader = EffectAssets::FindShader(shaderName);
    if (!shader) return Fail("error fadeout shader path ", shaderName);
    // Has to come before the fade fields are set, because Reset clears in_fade_out.
    Reset();
    fadeOut = 0;
    in_fade_out = true;
    fadeOutNeedTime = needTime;
    ShowWorkingWith(*shader);
}

void R5MaterialEffectMgr::Death(std::string_view shaderName) {
    effects.clear();
    kiln::Shader* shader = EffectAssets::FindShader(shaderName);
    if (!shader) return Fail("error death shader path ", shaderName);
    Reset();
    const int bassRGB = kiln::ShaderProperty::ToID("_BassRGB");
    const int alphaId = kiln::ShaderProperty::ToID("_Alpha");
    // Parts that match are hidden instead of getting the death shader, until Reset enables them.
    // The prefix includes the space: "Quad 1" matches, "Quad" does not.
    const auto lightsUp = [](const kiln::Renderer& renderer) {
        const std::string& name = renderer.Name();
        return renderer.CompareTag("Guang") || name.starts_with("guang") || name.starts_with("Quad ");
    };
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        kiln::Renderer* renderer = Live(i);
        if (!renderer) continue;
        if (lightsUp(*renderer)) {
            renderer->SetEnabled(false);
            continue;
        }
        for (const kiln::Ref<kiln::Material>& material : initMaterial[i]) {
            if (!material) continue;
            // Read before the shader changes, because MainTextureOf picks the property by asking
            // the material which ones it has. The picture then goes to _BassRGB, whichever
            // property it came from.
            kiln::Texture* texture = MainTextureOf(material.Raw());
            material->SetShader(shader);
            material->SetTexture(bassRGB, texture);
        }
        renderer->SetSharedMaterials(initMaterial[i]);
    }
    for (std::size_t i = 0; i < renderers.size() && i < blocks.size(); ++i) {
        kiln::Renderer* renderer = Live(i);
        if (!renderer || lightsUp(*renderer)) continue;
        // The half alpha goes into the working block alone, so the next Reset drops it along with
        // the shader.
        blocks[i].SetFloat(alphaId, 0.5f);
        renderer->SetPropertyBlock(blocks[i]);
    }
}

void R5MaterialEffectMgr::ApplyUIMask() {
    kiln::Shader* shader = EffectAssets::GetShader(uiMaskShaderPath, uiMaskShaderName);
    // Without the shader the look stays as it is rather than losing every material's shader.
    if (!shader) return Fail("error ui mask shader path ", uiMaskShaderPath);
    // There is no Reset first, unlike in FadeOut and Death, so the effect stack and the blocks
    // carry on under the new shader.
    ShowWorkingWith(*shader);
}

// ---- the x-ray slot ----

void R5MaterialEffectMgr::TakeOffXRaySlot() {
    for (std::size_t i = 0; i < renderers.size() && i < originShader.size(); ++i) {
        kiln::Renderer* renderer = renderers[i].Raw();
        if (!renderer || !originShader[i]) continue;
        const ShaderList& shaders = *originShader[i];
        // Works on what the renderer shows now. For {slot, A} with one recorded shader the result
        // is {A}, and A gets the shader it had before its variant. initMaterial keeps the slot,
        // which is how ApplyXRayEffect can show it again.
        const MaterialList& current = renderer->sharedMaterials();
        // Only a list with a slot in front has one to drop.
        if (current.size() <= shaders.size()) continue;
        MaterialList list(current.begin() + 1,
                          current.begin() + 1 + static_cast<std::ptrdiff_t>(shaders.size()));
        for (std::size_t j = 0; j < list.size(); ++j)
            if (list[j]) list[j]->SetShader(shaders[j].Raw());
        renderer->SetSharedMaterials(std::move(list));
    }
    inXRayEffect = false;
}

void R5MaterialEffectMgr::RestoreXRayEffect() {
    if (!canApplyXRayEffect || !inXRayEffect) return;
    TakeOffXRaySlot();
}

void R5MaterialEffectMgr::ApplyXRayEffect() {
    if (!canApplyXRayEffect || inXRayEffect) return;
    // Asked again so that the resource manager counts the path in use; the copy is already on the lists.
    EffectAssets::GetMaterial(Look().xRayMtlName);
    for (std::size_t i = 0; i < renderers.size(); ++i)
        if (kiln::Renderer* renderer = Live(i)) renderer->SetSharedMaterials(initMaterial[i]);
    // The flag also steers Reset: while it is set, Reset shows initMaterial with the slot; once it
    // is cleared, the origin lists without it.
    inXRayEffect = true;
}

}  // namespace hbr

#include "host/res_restart.h"

#include "boot/check_res2.h"
#include "boot/lang_mgr.h"
#include "boot/res_progress.h"
#include "host/error_handler.h"
#include "input/pathfind/p9_path_finder.h"
#include "kiln/assets/resources.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/text/font.h"
#include "kiln/ui/text.h"
#include "res/audio/audio_mgr.h"
#include "res/loaders/empty_loader.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "res/sprites/sprite_atlas.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/effects/effect_proxy.h"
#include "services/events/event_center.h"

namespace hbr::res::ResMgr {
namespace {

/// The label of the error panel, when there is a panel.
kiln::ui::Text* ErrorLabel() {
    ErrorHandler* handler = ErrorHandler::Inst();
    if (!handler) return nullptr;
    kiln::Transform* label = handler->transform().Find("Panel/ErrInfo/Text");
    return label ? label->Owner()->GetComponent<kiln::ui::Text>() : nullptr;
}

/// The loading screen, when the start scene had one.
ResProgress* ProgressScreen() {
    return GetProgressUI().As<ResProgress>().Raw();
}

/// The loading screen's status line "Panel/Text", when it has one.
kiln::ui::Text* StatusLine(ResProgress& progress) {
    kiln::Transform* status = progress.transform().Find("Panel/Text");
    return status ? status->Owner()->GetComponent<kiln::ui::Text>() : nullptr;
}

kiln::Routine Restart(bool update) {
    while (ResLoader::HasLoadTask()) {
        ResLoader::DiagnoseJobQueue();
        co_yield nullptr;
    }
    ReallyClearAll();
    SetLoader(std::make_shared<EmptyLoader>());
    Get().unloadUnuseCnt = 0;
    kiln::Scenes::LoadScene("GameOver");
    kiln::AsyncOperationRef sweep = kiln::Resources::UnloadUnusedAssets();
    co_yield sweep;
    if (update) {
        EventCenter::Clear();
        // The restart scene's start component takes the boot chain up again from its next step.
        CheckRes2::StartUpdate();
        co_return;
    }
    kiln::Scenes::LoadScene("StageMgr");
    EventCenter::Clear();
}

}  // namespace

void ClearAll() {
    State& state = Get();
    for (auto& [name, object] : state.preloadedRes) kiln::Destroy(object);
    state.preloadedRes.clear();
    if (AudioListenerCtrl* listener = AudioListenerCtrl::Inst()) kiln::Destroy(listener);
    for (const kiln::Ref<kiln::Sceno>& object : state.immortalObjects) kiln::Destroy(object);
    state.immortalObjects.clear();
}

void ReallyClearAll() {
    ResLoader::CloseAllJob();
    ClearBooks();
    State& state = Get();
    if (state.loader) state.loader->ClearAll();
    AudioMgr::Clear();
    SpriteAtlas::Clear();
    // The loads under way were dropped with the loader's queue: their atlases are asked for afresh.
    state.LoadingSprAtlas.clear();
    EffectProxy::Clear();
    Misc::P9PathFinder::Clear();
    state.unloadUnuseCnt = 0;
    state.Inited = false;
}

void RestartGame(bool update) {
    // A font that needs no bundle, for the panels that stay up while the bundles go.
    const kiln::Ref<kiln::Font> font = kiln::Font::Load(kiln::ui::Text::defaultFontPath);
    if (ResProgress* progress = ProgressScreen()) {
        progress->ApplyFont(font.Raw());
        progress->SetEnable(true);
        if (kiln::Transform* status = progress->transform().Find("Panel/Text"))
            status->Owner()->SetActive(true);
        if (kiln::ui::Text* text = StatusLine(*progress)) {
            text->SetFont(font);
            text->SetText(LangMgr::GetLang(LangMgr::LangTable::RestartGame));
        }
    }
    if (kiln::ui::Text* label = ErrorLabel()) label->SetFont(font);
    ResLoader::StartUnloadRes(Restart(update), "ResMgr.RestartGame");
}

void ApplyInitFont() {
    kiln::Ref<kiln::Font> font = GetFont();
    if (!font) return;
    if (ResProgress* progress = ProgressScreen()) {
        // The font the status line had (the built-in one after a restart) goes with the next sweep of
        // unused assets once nothing holds it; the built-in font itself stays for every other text.
        if (kiln::ui::Text* status = StatusLine(*progress)) status->SetFont(font);
        progress->ApplyFont(font.Raw());
    }
    if (kiln::ui::Text* label = ErrorLabel()) label->SetFont(font);
}

}  // namespace hbr::res::ResMgr

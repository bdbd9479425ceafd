/*
 * Drives the bar, the moving effect and the texts of the loading screen. Start finds the children
 * and measures the track; SetProgress then either jumps to a percent or starts a routine that
 * walks there, and both ways draw through _SetProgress. One walk runs at a time, since each
 * accepted call stops the former first. A missing child is skipped, so the rest still works.
 */
#include "boot/res_progress.h"

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/text/font.h"
#include "kiln/ui/text.h"
#include "ui/controls/k_progress_bar.h"

namespace hbr::res {
namespace {

kiln::Sceno* Child(const kiln::Component& owner, std::string_view path) {
    kiln::Transform* found = owner.transform().Find(path);
    return found ? found->Owner() : nullptr;
}

kiln::RectTransform* ChildRect(const kiln::Component& owner, std::string_view path) {
    kiln::Sceno* child = Child(owner, path);
    return child ? child->rectTransform() : nullptr;
}

kiln::ui::Text* ChildText(const kiln::Component& owner, std::string_view path) {
    kiln::Sceno* child = Child(owner, path);
    return child ? child->GetComponent<kiln::ui::Text>() : nullptr;
}

}  // namespace

void ResProgress::Describe(kiln::TypeBuilder<ResProgress>&) {}

void ResProgress::Start() {
    ali = ChildRect(*this, "Panel/Container_LoadingEffect");
    startPoint = ChildRect(*this, "Panel/Container_Start");
    endPoint = ChildRect(*this, "Panel/Container_End");
    msgTitle = ChildText(*this, "Panel/MsgTitle");
    msgContent = ChildText(*this, "Panel/MsgContent");
    progressBarGo = Child(*this, "Panel/ProgressBar_lol");
    if (progressBarGo) progressBar = progressBarGo->GetComponent<ui::KProgressBar>();
    if (ali) targetY = ali->anchoredPosition().y;
    startX = startPoint ? startPoint->anchoredPosition().x : 0;
    // Without an end point the length is 0 and the effect rests at startX for every percent.
    totalLength = (endPoint ? endPoint->anchoredPosition().x : startX) - startX;
    currentProgress = targetProgress = 0;
    _init = true;
}

void ResProgress::OnDestroy() {
    StopAllRoutines();
}

void ResProgress::_SetProgress(std::int32_t progress) {
    if (progressBar) progressBar->SetPercent(progress);
    // The cast comes before the division, so fractions survive: with startX -300 and totalLength
    // 600, 25 percent gives -150.
    targetX = static_cast<float>(progress) / 100 * totalLength + startX;
    if (ali) ali->SetAnchoredPosition({targetX, targetY});
}

void ResProgress::SetProgress(std::int32_t target, bool instant) {
    // Start zeroes both progress values, so a target taken earlier would be lost.
    if (!_init) return;
    if (progressBarGo && !progressBarGo->activeSelf()) progressBarGo->SetActive(true);
    StopAllRoutines();
    _routine = 0;
    if (instant) {
        currentProgress = targetProgress = target;
        _SetProgress(target);
        return;
    }
    // A walk cut short is completed at once: if 12 is showing on the way to 40 and 60 is asked
    // for, the bar jumps to 40 and steps on from there.
    const std::int32_t previous = targetProgress;
    _SetProgress(previous);
    currentProgress = previous;
    targetProgress = target;
    _routine = StartRoutine(SetProgressRoutine(kiln::Ref<ResProgress>(this), previous, target));
}

kiln::Routine ResProgress::SetProgressRoutine(kiln::Ref<ResProgress> rp, std::int32_t cur, std::int32_t tar) {
    // Works in both directions. From 40 to 42 it draws 40, 41 and 42 and yields twice; equal ends
    // draw once and finish.
    const std::int32_t step = tar < cur ? -1 : 1;
    for (;;) {
        if (cur == tar) {
            rp->_SetProgress(tar);
            co_return;
        }
        rp->_SetProgress(cur);
        cur += step;
        co_yield nullptr;
    }
}

// Texts that the screen lacks (or that it has not found yet, before it started) are passed over: the
// restart gives the screen its font whatever the screen holds.
void ResProgress::SetTipsContent(std::string_view title, std::string_view content) {
    if (msgTitle) msgTitle->SetText(title);
    if (msgContent) msgContent->SetText(content);
}

void ResProgress::ApplyFont(kiln::Font* font) {
    if (msgTitle) msgTitle->SetFont(font);
    if (msgContent) msgContent->SetFont(font);
}

void ResProgress::SetEnable(bool enable) {
    sceno().SetActive(enable);
}

}  // namespace hbr::res

#include "res/audio/audio_mgr.h"

#include <algorithm>
#include <stdexcept>

#include "kiln/audio/audio.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "res/res_mgr.h"
#include "services/unique_string.h"

namespace hbr::res::AudioMgr {
namespace {

std::string Lower(std::string_view path) {
    return UniqueString::ToLower(path);
}

void CheckSlot(std::int32_t idx) {
    if (idx < 0 || idx >= MAX_BGM_CNT)
        throw std::out_of_range("AudioMgr: music slot " + std::to_string(idx) + " is outside 0 to " +
                                std::to_string(MAX_BGM_CNT - 1));
}

/// The first `count` paths of the batch go back to ResMgr.
void HandBack(State& state, int count) {
    if (count > 0) ResMgr::UnloadAssets(PathList(state.unloadTmp.data(), count), count, false);
}

void HandBackOne(State& state, const std::string& path) {
    state.unloadTmp[0] = path;
    HandBack(state, 1);
}

/// Slots, this one included, whose music is `path`.
int SlotsPlaying(const State& state, const std::string& path) {
    return static_cast<int>(std::count(state.bgms.begin(), state.bgms.end(), path));
}

/// Hands back every path of the table in batches, then empties it.
void HandBackAll(State& state, CueAges& cues) {
    int batch = 0;
    for (const auto& [path, frame] : cues) {
        state.unloadTmp[batch++] = path;
        if (batch == MAX_CUE_CNT) {
            HandBack(state, batch);
            batch = 0;
        }
    }
    HandBack(state, batch);
    cues.clear();
}

void DoPlayBGM(kiln::AudioSource& src, const std::string& path, std::int32_t idx) {
    State& state = Get();
    const std::string old = state.bgms[idx];
    if (kiln::AudioSource* oldSrc = state.bgmSrcs[idx].Raw(); oldSrc && oldSrc != &src) oldSrc->Stop();
    src.SetClip(ResMgr::GetAudioClip(path));
    src.Play();
    // The slot's own music played again stays in use.
    if (!old.empty() && old != path && SlotsPlaying(state, old) <= 1) HandBackOne(state, old);
    state.bgms[idx] = path;
    state.bgmSrcs[idx] = kiln::Ref<kiln::AudioSource>(&src);
}

void OnBGMLoaded(const std::string& path) {
    State& state = Get();
    const auto found = state.bgmQueue.find(path);
    if (found == state.bgmQueue.end()) return;
    // Taken out before it plays: a second load of the same path must not start the music again.
    const BGMPlayJob job = std::move(found->second);
    state.bgmQueue.erase(found);
    if (kiln::AudioSource* src = job.src.Raw()) DoPlayBGM(*src, path, job.idx);
}

void DoPlayOneShot(kiln::AudioSource* src, const std::string& path, float vol) {
    State& state = Get();
    kiln::Ref<kiln::AudioClip> clip = ResMgr::GetAudioClip(path);
    if (src && !src->IsDestroying()) src->PlayOneShot(clip, vol);
    state.cueHot[path] = kiln::Time::frameCount();
    state.cueCold.erase(path);
    if (static_cast<int>(state.cueHot.size()) > MAX_CUE_CNT) AudioGc();
}

void OnCueLoaded(const std::string& path) {
    State& state = Get();
    const auto found = state.cueQueue.find(path);
    if (found == state.cueQueue.end()) return;
    const CuePlayJob job = std::move(found->second);
    state.cueQueue.erase(found);
    DoPlayOneShot(job.src.Raw(), path, job.vol);
}

}  // namespace

State& Get() {
    return kiln::ProcessState<State>::Get();
}

void PlayBGM(kiln::AudioSource& src, std::string_view path, std::int32_t idx) {
    CheckSlot(idx);
    const std::string key = Lower(path);
    if (ResMgr::IsAssetLoaded(key)) {
        DoPlayBGM(src, key, idx);
        return;
    }
    Get().bgmQueue[key] = BGMPlayJob{kiln::Ref<kiln::AudioSource>(&src), idx};
    ResMgr::LoadAssetWithCallback(key, &OnBGMLoaded);
}

void Stop(kiln::AudioSource& src, std::int32_t idx) {
    CheckSlot(idx);
    State& state = Get();
    std::erase_if(state.bgmQueue, [idx](const auto& entry) { return entry.second.idx == idx; });
    const std::string old = state.bgms[idx];
    if (!old.empty() && SlotsPlaying(state, old) <= 1) {
        HandBackOne(state, old);
        src.Stop();
    }
    state.bgms[idx].clear();
    state.bgmSrcs[idx] = nullptr;
}

void PlayOneShot(kiln::AudioSource* src, std::string_view path, float vol) {
    State& state = Get();
    if (state.muted || !src || src->IsDestroying() || !src->enabled()) return;
    const std::string key = Lower(path);
    if (ResMgr::IsAssetLoaded(key)) {
        DoPlayOneShot(src, key, vol);
        return;
    }
    if (state.cueQueue.contains(key)) return;
    state.cueQueue.emplace(key, CuePlayJob{kiln::Ref<kiln::AudioSource>(src), vol});
    ResMgr::LoadAssetWithCallback(key, &OnCueLoaded);
}

void Mute(bool flag) {
    Get().muted = flag;
}

void Clear() {
    State& state = Get();
    state.bgmQueue.clear();
    state.cueQueue.clear();
    state.cueHot.clear();
    state.cueCold.clear();
    state.muted = false;
    for (kiln::Ref<kiln::AudioSource>& src : state.bgmSrcs) {
        if (!src || !src->isPlaying()) continue;
        src->Stop();
        src = nullptr;
    }
}

void ClearUnused() {
    State& state = Get();
    state.cueQueue.clear();
    HandBackAll(state, state.cueCold);
    HandBackAll(state, state.cueHot);
}

void AudioGc() {
    State& state = Get();
    const std::int64_t now = kiln::Time::frameCount();
    int batch = 0;
    for (const auto& [path, frame] : state.cueCold) {
        if (now - frame < CUE_COLD_FRAMES) {
            state.cueHot.emplace(path, frame);
            continue;
        }
        state.unloadTmp[batch++] = path;
        if (batch == MAX_CUE_CNT) {
            HandBack(state, batch);
            batch = 0;
        }
    }
    HandBack(state, batch);
    state.cueCold.clear();
    std::swap(state.cueHot, state.cueCold);
}

}  // namespace hbr::res::AudioMgr

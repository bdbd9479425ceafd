#pragma once
// AudioMgr: sound from the clips of the asset bundles. Music plays on five numbered slots, each holding
// one clip path and the audio source that plays it; cues play once over any source at a volume. A clip
// that is not in memory is loaded through ResMgr first and played when it arrives.
//
// Clips go back to ResMgr for unloading: music as soon as no slot holds its path; cues by their age,
// two generations of them: once more than MAX_CUE_CNT cues have played since the last change of
// generation, the older generation's cues that last played 100 or more frames ago are handed back and
// the rest join the younger one; and all at once from ResMgr's full sweep (ClearUnused).
//
// Paths are lower-cased on entry, so every table is keyed by the lower-case path. Main thread; load
// callbacks come from the loader's per-frame work.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kiln/core/object.h"

namespace kiln {
class AudioSource;
}

namespace hbr::res::AudioMgr {

inline constexpr int MAX_BGM_CNT = 5;   ///< Music slots 0 to 4.
inline constexpr int MAX_CUE_CNT = 20;  ///< Paths of one hand-back, and the young cues before a change.
inline constexpr std::int64_t CUE_COLD_FRAMES = 100;  ///< Age at which an old cue is handed back.

/// Music waiting for its clip.
struct BGMPlayJob {
    kiln::Ref<kiln::AudioSource> src;
    std::int32_t idx = 0;
};
/// A cue waiting for its clip.
struct CuePlayJob {
    kiln::Ref<kiln::AudioSource> src;
    float vol = 1;
};

using CueAges = std::unordered_map<std::string, std::int64_t>;  ///< Path → frame it last played.

struct State {
    std::array<std::string, MAX_CUE_CNT> unloadTmp;  ///< The reused hand-back batch.
    std::unordered_map<std::string, BGMPlayJob> bgmQueue;
    std::array<std::string, MAX_BGM_CNT> bgms;  ///< Each slot's path; empty for an empty slot.
    std::array<kiln::Ref<kiln::AudioSource>, MAX_BGM_CNT> bgmSrcs;
    std::unordered_map<std::string, CuePlayJob> cueQueue;
    CueAges cueCold;  ///< The older generation.
    CueAges cueHot;   ///< Cues played since the last change of generation.
    bool muted = false;
};

State& Get();

/// Plays the clip as the slot's music, now or once it is loaded; a later start of the same path replaces
/// a waiting one. A slot outside 0 to 4 is an error (std::out_of_range).
void PlayBGM(kiln::AudioSource& src, std::string_view path, std::int32_t idx);
/// Empties the slot and cancels a start waiting for it. `src` is stopped, and the slot's clip handed back,
/// unless another slot holds the same path. A slot outside 0 to 4 is an error (std::out_of_range).
void Stop(kiln::AudioSource& src, std::int32_t idx);
/// Plays the clip once over the source at `vol` times its volume, now or once it is loaded; nothing
/// while muted or for a missing or disabled source. While a cue waits for its clip, later starts of it
/// are dropped.
void PlayOneShot(kiln::AudioSource* src, std::string_view path, float vol);
/// Silences new cues; music plays on.
void Mute(bool flag);
/// Forgets the waiting starts and both cue generations, unmutes, and stops the playing music sources
/// (the slots keep their paths). The restart's.
void Clear();
/// Drops the waiting cues and hands back every known cue clip. ResMgr's full sweep.
void ClearUnused();
/// The change of generation of the cues.
void AudioGc();

}  // namespace hbr::res::AudioMgr

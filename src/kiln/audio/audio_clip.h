#pragma once
// Sound clips: decoded WAV (PCM of 8, 16, 24 or 32 bits, or 32-bit float) and Ogg Vorbis, held as float
// samples, and a small loader that reads them from the app package by path.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kiln/audio/mixer.h"
#include "kiln/core/object.h"

namespace kiln {

class TypeInfo;

/// A sound that cannot be decoded; the text names the file.
class AudioFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip : public Object {
public:
    /// An empty clip: no samples, one channel.
    AudioClip();
    AudioClip(std::string name, std::shared_ptr<const ClipData> data);

    /// Decodes WAV or Ogg Vorbis bytes, told apart by their first bytes; `name` names the clip and
    /// the file in errors. Throws AudioFormatError.
    static Ref<AudioClip> Decode(std::string_view bytes, std::string name);
    /// The samples alone, safe on any thread. Throws AudioFormatError.
    static std::shared_ptr<const ClipData> DecodeData(std::string_view bytes, const std::string& name);
    /// A clip of ready samples (interleaved).
    static Ref<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);

    /// Seconds.
    float length() const;
    /// Frames: samples per channel.
    int samples() const;
    int channels() const { return data->channels; }
    /// Frames a second.
    int frequency() const { return data->frequency; }

    const std::shared_ptr<const ClipData>& Data() const { return data; }

private:
    std::shared_ptr<const ClipData> data;
};

/// Clips read from the app package by path, until the resource manager takes this over. A clip is kept
/// once loaded, so a second load of the same path is the same clip.
class AudioClips {
public:
    /// Supplies a file's bytes by path, or none when there is no such file.
    using Reader = std::function<std::optional<std::string>(std::string_view path)>;
    static void SetReader(Reader reader);

    /// The clip at `path`, or null: a missing or broken file is logged as an error naming it, and the
    /// caller goes on.
    static Ref<AudioClip> Load(std::string_view path);

    /// For the scene asset resolver: the clip at `path` when `type` is the clip type (or a base of it),
    /// else null.
    static Ref<Object> Resolve(std::string_view path, const TypeInfo& type);
};

/// Registers AudioClip, AudioSource and AudioListener.
void RegisterAudioTypes();

}  // namespace kiln

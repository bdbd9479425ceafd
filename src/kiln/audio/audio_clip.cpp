/*
 * Turns the bytes of a sound file into interleaved float samples and keeps clips loaded by path.
 * DecodeData picks the decoder by the first four bytes: the WAV side walks the file's chunks, the
 * Vorbis side collects what stb_vorbis decodes block by block. Both refuse input by throwing
 * through Fail; Decode lets that reach its caller, while Load logs it and returns null. Decoding
 * shares no state between calls, but the reader and the table of loaded clips are one process-wide
 * Loaded, used without a lock. Until SetReader has supplied a reader, Load finds no new file.
 */
#include "kiln/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/type.h"

namespace kiln {
namespace {

constexpr int MaxChannels = 8;
// Also keeps the unsigned rates read from files small enough for the cast to ClipData's int.
constexpr std::uint32_t MaxFrequency = 384000;

[[noreturn]] void Fail(std::string_view name, std::string_view why) {
    throw AudioFormatError("Cannot decode the sound '" + std::string(name) + "': " + std::string(why));
}

// Builds the value from the last byte down, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 gives 0xAC44, 44100. `count` is at most 4.
std::uint32_t Little(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// ---- WAV ----

struct WavFormat {
    int encoding = 0;  ///< 1 PCM, 3 float.
    int channels = 0;
    std::uint32_t frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

WavFormat ReadFormat(const unsigned char* chunk, std::size_t size, std::string_view name) {
    if (size < 16) Fail(name, "the format chunk is too short");
    WavFormat format;
    format.encoding = static_cast<int>(Little(chunk, 2));
    format.channels = static_cast<int>(Little(chunk + 2, 2));
    format.frequency = Little(chunk + 4, 4);
    // The byte rate at offset 8 is skipped, since nothing here depends on it.
    format.blockAlign = static_cast<int>(Little(chunk + 12, 2));
    format.bits = static_cast<int>(Little(chunk + 14, 2));
    if (format.encoding == 0xFFFE) {  // Extensible: the real encoding opens the sub-format id.
        // The sub-format id takes the 16 bytes from offset 24, hence 40.
        if (size < 40) Fail(name, "the extensible format chunk is too short");
        format.encoding = static_cast<int>(Little(chunk + 24, 2));
    }
    if (format.encoding != 1 && format.encoding != 3) Fail(name, "only PCM and float WAV can be played");
    if (format.channels < 1 || format.channels > MaxChannels) Fail(name, "unsupported channel count");
    if (format.frequency < 1 || format.frequency > MaxFrequency) Fail(name, "unsupported sample rate");
    const bool pcm = format.encoding == 1;
    if (pcm ? (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32)
            : format.bits != 32)
        Fail(name, "unsupported sample size");
    // Two channels of 16 bits need exactly 4. This refuses samples padded into wider slots, so
    // DecodeWav can step by bits / 8, and it keeps the block size it divides by above zero.
    if (format.blockAlign != format.channels * format.bits / 8) Fail(name, "the block size does not fit");
    return format;
}

float Sample(const unsigned char* at, const WavFormat& format) {
    switch (format.bits) {
        // 0 becomes -1, 128 becomes 0 and 255 about 0.992.
        case 8: return (static_cast<float>(at[0]) - 128.0f) / 128.0f;  // Unsigned.
        case 16: return static_cast<float>(static_cast<std::int16_t>(Little(at, 2))) / 32768.0f;
        case 24: {
            // Shifting up puts the sample's sign bit at bit 31, and shifting back copies it down:
            // FF FF FF becomes -1, not 16777215.
            const auto value = static_cast<std::int32_t>(Little(at, 3) << 8) >> 8;
            return static_cast<float>(value) / 8388608.0f;
        }
        default:
            if (format.encoding == 3) {
                float value;
                const std::uint32_t bits = Little(at, 4);
                std::memcpy(&value, &bits, sizeof value);
                // Only float files can hold values outside the range. A NaN would pass through
                // clamp and spoil every sum it is mixed into, so it becomes silence.
                return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
            }
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Little(at, 4))) /
                                      2147483648.0);
    }
}

// Expects the "RIFF" mark to have been checked by DecodeData. The first data chunk ends the walk,
// so whatever follows it is ignored; chunks of other kinds are stepped over.
std::shared_ptr<ClipData> DecodeWav(std::string_view bytes, std::string_view name) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) Fail(name, "not a WAV file");
    std::optional<WavFormat> format;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const std::size_t chunkSize = Little(chunk + 4, 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= size, so the subtraction cannot wrap, whereas
        // adding an untrusted size to `body` could where size_t has 32 bits.
        if (chunkSize > size - body) Fail(name, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            format = ReadFormat(data + body, chunkSize, name);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) Fail(name, "the samples come before their format");
            auto clip = std::make_shared<ClipData>();
            clip->channels = format->channels;
            clip->frequency = static_cast<int>(format->frequency);
            // Rounds down, dropping an incomplete last frame: 10 bytes in blocks of 4 give 2
            // frames. An empty data chunk gives a clip without samples, not an error.
            const std::size_t frames = chunkSize / static_cast<std::size_t>(format->blockAlign);
            const int width = format->bits / 8;
            clip->samples.resize(frames * static_cast<std::size_t>(format->channels));
            const unsigned char* sample = data + body;
            for (float& value : clip->samples) {
                value = Sample(sample, *format);
                sample += width;
            }
            return clip;
        }
        // A chunk of 5 bytes is followed by one pad byte. If the file ends without it, `at` lands
        // past the end and the loop stops.
        at = body + chunkSize + (chunkSize & 1);  // Chunks are padded to an even size.
    }
    Fail(name, format ? "there are no samples" : "there is no format chunk");
}

// ---- Ogg Vorbis ----

std::shared_ptr<ClipData> DecodeVorbis(std::string_view bytes, std::string_view name) {
    // stb_vorbis takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) Fail(name, "the file is too large");
    // The decoder works in memory of ours: its own allocations are not all given back when a damaged
    // stream fails to open. A stream that needs more memory than offered is opened again with more.
    int error = 0;
    std::vector<char> arena;
    stb_vorbis* stream = nullptr;
    // Tries 256 KiB, 1 MiB, 4 MiB and at last 16 MiB.
    for (std::size_t size = 256u << 10; !stream && size <= (16u << 20); size *= 4) {
        arena.assign(size, 0);
        stb_vorbis_alloc memory{arena.data(), static_cast<int>(arena.size())};
        stream = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &error, &memory);
        // Any other error would come back the same with more memory.
        if (!stream && error != VORBIS_outofmem) break;
    }
    if (!stream) Fail(name, "not a readable Ogg Vorbis stream (error " + std::to_string(error) + ")");
    // Closes the stream on the throwing paths too. It is declared after `arena` and so destroyed
    // before it, which matters because the stream lives inside that memory.
    struct Closer {
        stb_vorbis* stream;
        ~Closer() { stb_vorbis_close(stream); }
    } closer{stream};
    const stb_vorbis_info info = stb_vorbis_get_info(stream);
    if (info.channels < 1 || info.channels > MaxChannels) Fail(name, "unsupported channel count");
    if (info.sample_rate < 1 || info.sample_rate > MaxFrequency) Fail(name, "unsupported sample rate");
    auto clip = std::make_shared<ClipData>();
    clip->channels = info.channels;
    clip->frequency = static_cast<int>(info.sample_rate);
    // The stated length is a hint only: a damaged stream may state anything.
    const unsigned int stated = stb_vorbis_stream_length_in_samples(stream);
    // The cap of 16777216 frames limits a stereo reservation to 128 MiB; a longer sound still
    // fits, as insert grows the vector.
    clip->samples.reserve(std::min<std::size_t>(stated, 1u << 24) * static_cast<std::size_t>(info.channels));
    constexpr int Chunk = 4096;
    std::vector<float> block(static_cast<std::size_t>(Chunk) * info.channels);
    for (;;) {
        // The last argument counts floats over all channels, while the result counts frames, here
        // at most 4096.
        const int frames = stb_vorbis_get_samples_float_interleaved(stream, info.channels, block.data(),
                                                                    static_cast<int>(block.size()));
        if (frames <= 0) break;
        clip->samples.insert(clip->samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(frames) * info.channels);
    }
    // Reading the error also clears it, so it is kept in a variable. An unexpected end is
    // accepted: a file cut short plays as far as it could be decoded.
    if (const int failed = stb_vorbis_get_error(stream);
        failed != VORBIS__no_error && failed != VORBIS_unexpected_eof)
        Fail(name, "the stream is damaged (error " + std::to_string(failed) + ")");
    if (clip->samples.empty()) Fail(name, "there are no samples");
    // Decoded Vorbis can overshoot full scale, while ClipData promises samples within [-1, 1].
    for (float& value : clip->samples) value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    return clip;
}

// ---- the loader ----

struct Loaded {
    AudioClips::Reader reader;
    std::unordered_map<std::string, Ref<AudioClip>> clips;
};

}  // namespace

// `data` is not left null here or in the constructor below, because the accessors dereference it
// unchecked.
AudioClip::AudioClip() : data(std::make_shared<ClipData>()) {}

AudioClip::AudioClip(std::string name, std::shared_ptr<const ClipData> clip)
    : data(clip ? std::move(clip) : std::make_shared<ClipData>()) {
    SetName(std::move(name));
}

Ref<AudioClip> AudioClip::Decode(std::string_view bytes, std::string name) {
    std::shared_ptr<const ClipData> data = DecodeData(bytes, name);
    return New<AudioClip>(std::move(name), std::move(data));
}

std::shared_ptr<const ClipData> AudioClip::DecodeData(std::string_view bytes, const std::string& name) {
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return DecodeWav(bytes, name);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return DecodeVorbis(bytes, name);
    Fail(name, "neither WAV nor Ogg Vorbis");
}

Ref<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
    // Also guards the divisions by `channels` below and by the rate in length().
    if (channels < 1 || channels > MaxChannels || frequency < 1 || frequency > static_cast<int>(MaxFrequency))
        throw std::invalid_argument("a clip has 1 to 8 channels and a rate of 1 to 384000 frames a second");
    auto data = std::make_shared<ClipData>();
    data->samples = std::move(samples);
    // Cuts an incomplete last frame: 7 samples in 2 channels become 6.
    data->samples.resize(data->samples.size() / channels * channels);
    data->channels = channels;
    data->frequency = frequency;
    return New<AudioClip>(std::move(name), std::move(data));
}

float AudioClip::length() const {
    // Divides in double and rounds once: 66150 frames at 44100 are 1.5 seconds.
    return static_cast<float>(static_cast<double>(data->Frames()) / data->frequency);
}

int AudioClip::samples() const {
    return static_cast<int>(data->Frames());
}

void AudioClips::SetReader(Reader reader) {
    // Clips already loaded stay in the table, so a new reader affects only paths not found there.
    ProcessState<Loaded>::Get().reader = std::move(reader);
}

// Failures are not remembered: a path that gave null is read again at the next call.
Ref<AudioClip> AudioClips::Load(std::string_view path) {
    Loaded& loaded = ProcessState<Loaded>::Get();
    const std::string key(path);
    if (auto found = loaded.clips.find(key); found != loaded.clips.end() && found->second)
        return found->second;
    try {
        std::optional<std::string> bytes = loaded.reader ? loaded.reader(path) : std::nullopt;
        if (!bytes) {
            debug::Error("No sound file '" + key + "'");
            return nullptr;
        }
        // Decoded under the full path so that an error names it; the short name is set afterwards.
        Ref<AudioClip> clip = AudioClip::Decode(*bytes, key);
        // Named as the file, without its folders and extension.
        std::string name = key.substr(key.find_last_of('/') + 1);
        // "music/rain.ogg" becomes "rain". Without a slash npos + 1 is 0, and without a dot the
        // length is npos, so the whole text is kept in both cases.
        clip->SetName(name.substr(0, name.find_last_of('.')));
        loaded.clips[key] = clip;
        return clip;
    } catch (const std::exception& error) {
        debug::Error(error.what());
        return nullptr;
    }
}

Ref<Object> AudioClips::Resolve(std::string_view path, const TypeInfo& type) {
    // Tested before loading, so a request for an unrelated type neither reads a file nor logs an
    // error.
    if (!Types::Of<AudioClip>().IsA(type)) return nullptr;
    return Load(path);
}

}  // namespace kiln

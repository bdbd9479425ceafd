#pragma once
// Curves of one float over time: keys with in and out tangents, evaluated as cubic Hermite segments.
// Times are seconds; a tangent is value per second. An infinite tangent holds the key's value until the
// next key (a step).

#include <vector>

namespace kiln {

template <class T>
class TypeBuilder;

/// How time runs outside a curve's keys, or a clip's length. The numbers are stored and seen by scripts.
enum class WrapMode : int {
    Default = 0,  ///< The clip's own mode (for a curve: clamp).
    Once = 1,     ///< To the end, then stop (for a curve: clamp).
    Clamp = 1,
    Loop = 2,          ///< From the start again.
    PingPong = 4,      ///< Back and forth.
    ClampForever = 8,  ///< To the end, then hold the last frame while still playing.
};

struct Keyframe {
    static void Describe(TypeBuilder<Keyframe>& type);

    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< Slope arriving at the key.
    float outTangent = 0;  ///< Slope leaving the key.
};

class AnimationCurve {
public:
    static void Describe(TypeBuilder<AnimationCurve>& type);

    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    /// Adds a key, keeping the keys in time order; returns its index, or -1 when a key already sits at
    /// that time.
    int AddKey(Keyframe key);
    int AddKey(float time, float value);
    /// Throws std::out_of_range for a bad index.
    void RemoveKey(int index);
    const std::vector<Keyframe>& keys() const { return keyList; }
    int length() const { return static_cast<int>(keyList.size()); }
    /// Throws std::out_of_range for a bad index.
    const Keyframe& operator[](int index) const;

    /// Time of the last key (0 without keys).
    float EndTime() const { return keyList.empty() ? 0 : keyList.back().time; }

    WrapMode preWrapMode = WrapMode::Clamp;   ///< Before the first key.
    WrapMode postWrapMode = WrapMode::Clamp;  ///< After the last key.

private:
    void Sort();
    std::vector<Keyframe> keyList;
};

/// Where `time` falls inside [0, length] under a wrap mode (Default, Once and ClampForever clamp).
float WrapTime(float time, float length, WrapMode mode);

}  // namespace kiln

#pragma once
// The engine's value types. Space is left-handed, y up, z forward; angles are in degrees and an Euler
// rotation is applied about z, then x, then y. Screen and texture coordinates start at the bottom left.

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kiln {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

/// Linear colour with components 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// Colour with 8-bit components.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

/// Axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
    bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
};

/// Axis-aligned box by centre and half size.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& other);
    bool Intersects(const Bounds& other) const;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

namespace math {

constexpr float Deg2Rad = 0.017453292519943295f;
constexpr float Rad2Deg = 57.29577951308232f;

/// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quaternion Euler(Vector3 degrees);
/// The Euler angles (degrees, each 0 to 360) of a rotation, the inverse of Euler().
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose forward (z) axis looks along `forward` with `up` as near to y as it can be.
Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
Quaternion AngleAxis(float degrees, Vector3 axis);
/// The shortest turn that takes direction `from` to direction `to`; none when either is zero.
Quaternion FromToRotation(Vector3 from, Vector3 to);
/// Translation, rotation and scale in one matrix.
Matrix4x4 TRS(Vector3 position, const Quaternion& rotation, Vector3 scale);
Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 p);
Vector3 MultiplyVector(const Matrix4x4& m, Vector3 v);

float Clamp(float value, float low, float high);
float Clamp01(float value);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
/// Shortest signed difference between two angles in degrees.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
/// Critically damped spring towards target; velocity carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = INFINITY);
Color Lerp(const Color& a, const Color& b, float t);
/// Rounds halves to even, as label layout expects.
int RoundToInt(float value);
bool Approximately(float a, float b);

}  // namespace math
}  // namespace kiln

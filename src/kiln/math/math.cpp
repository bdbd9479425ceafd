/*
 * Implements the colour, box, rotation, matrix and interpolation helpers of the engine's value
 * types. Angles come in and go out in degrees and are turned into radians only around the glm and
 * trigonometric calls. Degenerate rotation input, such as a zero axis or direction, yields the
 * identity rather than a division by zero. Nothing is kept between calls; SmoothDamp carries its
 * velocity in a variable of the caller's.
 */
#include "kiln/math/math.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace kiln {

Color32 ToColor32(const Color& c) {
    // Clamping first keeps the narrowing cast from wrapping. Halves round away from zero: 0.5
    // gives 127.5, stored as 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color ToColor(const Color32& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

bool Bounds::Contains(Vector3 p) const {
    const Vector3 low = min(), high = max();
    // Both borders count as inside, unlike Rect::Contains, which leaves out the upper ones.
    return p.x >= low.x && p.y >= low.y && p.z >= low.z && p.x <= high.x && p.y <= high.y && p.z <= high.z;
}

// Growing a box of centre 0 and extents 1 by (3, 0, 0) gives centre (1, 0, 0) and extents (2, 1,
// 1). A default box is a point at the origin, so start from a real point unless the origin belongs
// in it.
void Bounds::Encapsulate(Vector3 p) {
    const Vector3 low = glm::min(min(), p), high = glm::max(max(), p);
    center = (low + high) * 0.5f;
    extents = (high - low) * 0.5f;
}

void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.min());
    Encapsulate(other.max());
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
    // Boxes that merely touch intersect.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

namespace math {

Quaternion AngleAxis(float degrees, Vector3 axis) {
    const float length = glm::length(axis);
    if (length == 0.0f) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    const float fromLength = glm::length(from), toLength = glm::length(to);
    if (fromLength == 0 || toLength == 0) return Quaternion(1, 0, 0, 0);
    from /= fromLength;
    to /= toLength;
    const float cosine = glm::dot(from, to);
    // Here 1 + cosine and the cross product both approach zero, so the general formula below would
    // have nothing to normalise.
    if (cosine < -0.999999f) {
        // Opposite directions: half a turn about any axis across them.
        Vector3 axis = glm::cross(Vector3(1, 0, 0), from);
        // `from` lies along x itself, so y serves as the helper.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vector3(0, 1, 0), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vector3 axis = glm::cross(from, to);
    // The parts 1 + cos and sin of the full angle are in the ratio of cos and sin of its half, so
    // normalising yields the half-angle quaternion without trigonometry.
    return glm::normalize(Quaternion(1 + cosine, axis.x, axis.y, axis.z));
}

Quaternion Euler(Vector3 degrees) {
    // The rightmost factor acts first: z, then x, then y.
    return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) *
           AngleAxis(degrees.z, {0, 0, 1});
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of R = Ry * Rx * Rz: m[2][1] (row 1, column 2 in glm's column-major storage) is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the entry just past 1, where asin returns not a number.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX), y, z;
    if (std::abs(sinX) < 0.9999f) {
        // Both arguments carry the factor cos(x), which cancels; near x = ±90 degrees it vanishes,
        // hence the other branch.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // Gimbal lock: fold the z rotation into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // Brings -30 to 330.
    auto wrap = [](float radians) { return Repeat(radians * Rad2Deg, 360.0f); };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    if (glm::length(forward) < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 z = glm::normalize(forward);
    Vector3 x = glm::cross(up, z);
    // `up` is zero or parallel to `forward`, so another axis that is not parallel stands in.
    if (glm::length(x) < 1e-6f)
        x = glm::cross(std::abs(z.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), z);
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

Matrix4x4 TRS(Vector3 position, const Quaternion& rotation, Vector3 scale) {
    Matrix4x4 m = glm::mat4_cast(rotation);
    // Scaling the columns applies the scale before the rotation; the translation comes last.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1);
    return m;
}

Vector3 MultiplyPoint(const Matrix4x4& m, Vector3 p) {
    const Vector4 r = m * Vector4(p, 1);
    // The division matters for projective matrices; a w of 0 is left undivided.
    return r.w != 0.0f && r.w != 1.0f ? Vector3(r) / r.w : Vector3(r);
}

Vector3 MultiplyVector(const Matrix4x4& m, Vector3 v) {
    // A w of 0 leaves out the translation; scale still applies.
    return Vector3(m * Vector4(v, 0));
}

float Clamp(float value, float low, float high) {
    return value < low ? low : value > high ? high : value;
}
float Clamp01(float value) {
    return Clamp(value, 0, 1);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float InverseLerp(float a, float b, float value) {
    // Equal ends give 0 instead of a division by zero. Reversed ends work: from 10 to 0, the value
    // 2.5 gives 0.75.
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents jitter around it.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
    // floor makes negative input wrap upwards: -30 over 360 gives 330. Rounding can make the
    // result equal `length`, which must not be 0.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 this gives 20; from 10 to 350 it gives 340, turned into -20 below.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; `goal` then stands in for a target too far away.
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = goal + (change + temp) * decay;
    if ((target - current > 0.0f) == (result > target)) {  // Never overshoot.
        result = target;
        // Landing leaves a velocity of 0; the test keeps a zero time step from computing 0/0.
        velocity = deltaTime > 0 ? (result - target) / deltaTime : 0.0f;
    }
    return result;
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    Vector3 result;
    // Axes are independent, so maxSpeed limits each one and not the length of the movement.
    for (int i = 0; i < 3; ++i)
        result[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
    return result;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

int RoundToInt(float value) {
    // Beyond int's range the nearest int is its end; not a number rounds to 0.
    const float rounded = std::nearbyint(value);
    if (!(rounded == rounded)) return 0;
    // The largest int has no exact float, so the bound is 2^31 itself with >=. The smallest one is
    // exact and may be cast, hence the strict < below.
    if (rounded >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (rounded < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000; the epsilon term takes over
    // near zero, where a relative one would shrink to nothing.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace math
}  // namespace kiln

#pragma once
// Colour arithmetic and conversions: component-wise operators (nothing is clamped), the named colours,
// HSV and the sRGB transfer curve.

#include "kiln/math/math.h"

namespace kiln {

constexpr Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
constexpr Color operator-(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
constexpr Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
constexpr Color operator*(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
constexpr Color operator*(float k, const Color& c) {
    return c * k;
}
constexpr Color operator/(const Color& c, float k) {
    return {c.r / k, c.g / k, c.b / k, c.a / k};
}

namespace colors {
constexpr Color red{1, 0, 0, 1};
constexpr Color green{0, 1, 0, 1};
constexpr Color blue{0, 0, 1, 1};
constexpr Color white{1, 1, 1, 1};
constexpr Color black{0, 0, 0, 1};
/// Warmer than pure yellow, so that it reads as yellow on screen.
constexpr Color yellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color cyan{0, 1, 1, 1};
constexpr Color magenta{1, 0, 1, 1};
constexpr Color gray{0.5f, 0.5f, 0.5f, 1};
constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

namespace math {

/// Component `index` (0 r, 1 g, 2 b, 3 a); throws std::out_of_range for any other index.
float& Component(Color& c, int index);
float Component(const Color& c, int index);

/// Equal to within rounding: the squared distance of the two as 4-vectors is below 1e-10.
bool Approximately(const Color& a, const Color& b);
Color LerpUnclamped(const Color& a, const Color& b, float t);

/// Perceived brightness, 0.299 r + 0.587 g + 0.114 b.
float Grayscale(const Color& c);
/// The largest of r, g and b.
float MaxColorComponent(const Color& c);
/// Through the sRGB curve, from gamma to linear and back; alpha stays.
Color GammaToLinear(const Color& c);
Color LinearToGamma(const Color& c);

/// Hue, saturation and value, each 0 to 1 (a hue of 1 is red again).
struct Hsv {
    float h = 0, s = 0, v = 0;
};
Hsv RGBToHSV(const Color& c);
/// Opaque. Without `hdr`, components above 1 (from a value above 1) are clamped to 1.
Color HSVToRGB(float h, float s, float v, bool hdr = true);

/// From 0xRRGGBBAA.
Color FromPacked(std::uint32_t rgba);

}  // namespace math
}  // namespace kiln

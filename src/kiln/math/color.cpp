/*
 * Converts colours between gamma and linear, RGB and HSV, and packed and float form, next to a few
 * component helpers. The functions share no state and return new values, except the Component
 * overload that hands out a reference for writing.
 */
#include "kiln/math/color.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kiln::math {
namespace {

// Values at or below the threshold, negative ones included, take the straight part, so pow never
// gets a negative base. An input of 0.5 gives about 0.214.
float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ToGamma(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

}  // namespace

float& Component(Color& c, int index) {
    switch (index) {
        case 0: return c.r;
        case 1: return c.g;
        case 2: return c.b;
        case 3: return c.a;
        default: throw std::out_of_range("Invalid Color index(" + std::to_string(index) + ")!");
    }
}

float Component(const Color& c, int index) {
    // The cast only reuses the other overload's switch; the component is copied out and nothing is
    // written.
    return Component(const_cast<Color&>(c), index);
}

bool Approximately(const Color& a, const Color& b) {
    const Color d = a - b;
    // Squared 1e-5, which saves a square root. One 8-bit step, 1/255, is far outside it.
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

Color LerpUnclamped(const Color& a, const Color& b, float t) {
    // Alpha is mixed too, and a t outside 0 to 1 extrapolates.
    return a + (b - a) * t;
}

float Grayscale(const Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

float MaxColorComponent(const Color& c) {
    return std::max({c.r, c.g, c.b});
}

Color GammaToLinear(const Color& c) {
    return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a};
}

Color LinearToGamma(const Color& c) {
    return {ToGamma(c.r), ToGamma(c.g), ToGamma(c.b), c.a};
}

Hsv RGBToHSV(const Color& c) {
    const float high = MaxColorComponent(c), low = std::min({c.r, c.g, c.b});
    const float range = high - low;
    Hsv hsv{0, high > 0 ? range / high : 0, high};
    // Greys have no hue; leaving with 0 also avoids dividing by a zero range below.
    if (range <= 0) return hsv;
    // Sixths of the circle from the strongest component.
    float h = 0;
    // For (0.2, 0.4, 0.8) blue is strongest and the range is 0.6, so h = 4 - 0.333 = 3.667, a hue
    // of 0.611 with saturation 0.75.
    if (high == c.r)
        h = (c.g - c.b) / range;
    else if (high == c.g)
        h = 2 + (c.b - c.r) / range;
    else
        h = 4 + (c.r - c.g) / range;
    h /= 6;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.083, which becomes 0.917.
    hsv.h = h < 0 ? h + 1 : h;
    return hsv;
}

Color HSVToRGB(float h, float s, float v, bool hdr) {
    Color out{v, v, v, 1};
    if (s > 0) {
        // A hue that is not a number (or infinite) reads as red rather than as an undefined sector.
        const float sixth = std::isfinite(h) ? (h - std::floor(h)) * 6 : 0;
        // A tiny negative hue can round to exactly 6 sixths; the remainder brings it back to
        // sector 0, red.
        const int sector = static_cast<int>(sixth) % 6;
        const float f = sixth - std::floor(sixth);
        // p is the weakest component, q falls and t rises across the sector. Hue 0.611, saturation
        // 0.75 and value 0.8 give sector 3 and (0.2, 0.4, 0.8).
        const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (sector) {
            case 0: out = {v, t, p, 1}; break;
            case 1: out = {q, v, p, 1}; break;
            case 2: out = {p, v, t, 1}; break;
            case 3: out = {p, q, v, 1}; break;
            case 4: out = {t, p, v, 1}; break;
            default: out = {v, p, q, 1}; break;
        }
    }
    if (!hdr) {
        out.r = Clamp01(out.r);
        out.g = Clamp01(out.g);
        out.b = Clamp01(out.b);
    }
    return out;
}

Color FromPacked(std::uint32_t rgba) {
    // 0xFF8000FF gives red 1, green 128/255, blue 0 and alpha 1.
    const auto byte = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xffu) / 255.0f; };
    return {byte(24), byte(16), byte(8), byte(0)};
}

}  // namespace kiln::math

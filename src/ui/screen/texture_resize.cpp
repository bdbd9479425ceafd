/*
 * Resamples a texture into a new colour array, row by row, with one bilinear sample for each
 * target pixel.
 */
#include "ui/screen/texture_resize.h"

#include <cstddef>

namespace hbr::Utils {

std::vector<kiln::Color32> ResizeTexture(const kiln::Texture2D& source, int width, int height) {
    std::vector<kiln::Color32> pixels;
    if (width <= 0 || height <= 0) return pixels;
    // Both sizes are widened before the product, which could overflow an int.
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i) {
        // For a height of 4 the rows sample 0, 0.25, 0.5 and 0.75; 1 is never reached.
        const float v = static_cast<float>(i) / static_cast<float>(height);
        for (int j = 0; j < width; ++j)
            pixels.push_back(kiln::ToColor32(
                source.GetPixelBilinear(static_cast<float>(j) / static_cast<float>(width), v)));
    }
    return pixels;
}

}  // namespace hbr::Utils

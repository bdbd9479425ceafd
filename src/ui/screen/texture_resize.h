#pragma once
// Resampling a picture to another size on the CPU, for thumbnails of captured frames.

#include <vector>

#include "kiln/math/math.h"
#include "kiln/render/texture.h"

namespace hbr::Utils {

/// width * height colours, bottom row first: element i * width + j is the source's bilinear sample at
/// texture coordinates (j / width, i / height), which follows the source's wrap mode at its edges.
/// Empty when either size is not above 0.
std::vector<kiln::Color32> ResizeTexture(const kiln::Texture2D& source, int width, int height);

}  // namespace hbr::Utils

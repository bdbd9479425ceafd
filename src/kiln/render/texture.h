#pragma once
// Textures: pictures kept on the CPU and uploaded on Apply(), and render textures that cameras and
// blits draw into. Pixel (0, 0) is the bottom-left one; texture coordinates run from 0 to 1.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {

template <class T>
class TypeBuilder;

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
/// The colour buffer of a render texture. RGB565 halves the memory of ARGB32 where alpha is not needed;
/// ARGBHalf (16-bit floats) is drawable only where Graphics::SupportsRenderTextureFormat says so.
enum class RenderTextureFormat : std::int32_t { ARGB32 = 0, RGB565 = 1, ARGBHalf = 2 };

/// A picture that cannot be decoded, or an unusable texture; the text names the file.
class TextureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Texture : public Object {
public:
    ~Texture() override;
    int width() const { return widthValue; }
    int height() const { return heightValue; }
    FilterMode filterMode() const { return filter; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return wrap; }
    void SetWrapMode(TextureWrapMode mode);

    /// The GL texture name, made on first use; 0 without a graphics device.
    virtual std::uint32_t NativeHandle() = 0;
    /// Forgets GPU objects without deleting them (the context that owned them is gone).
    virtual void LoseDevice() { glTexture = 0; }

    /// How many top levels of detail the pictures loaded from files drop on the GPU: at 1 they go up at
    /// half their width and height, at 2 at a quarter, never below one pixel. Textures made by code
    /// (fonts, atlases, captures, render targets) keep their size, and the CPU pixels never change. 0 at
    /// start; a negative limit counts as 0. A change goes up with each picture's next use.
    static void SetMasterTextureLimit(int limit);
    static int masterTextureLimit();

protected:
    void ApplySampling();
    /// The GL texture of CPU pixels (RGBA, width * height), made when missing and loaded again while
    /// `dirty`, which it clears; 0 without a device.
    std::uint32_t UploadPixels(const std::vector<Color32>& pixels, bool& dirty);
    /// The same with pixels of another size than the texture's.
    std::uint32_t UploadPixels(const std::vector<Color32>& pixels, int width, int height, bool& dirty);
    int widthValue = 0;
    int heightValue = 0;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    std::uint32_t glTexture = 0;
};

/// Pixels of a decoded picture, bottom row first; made without an engine object, so on any thread.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

/// A texture whose pixels live on the CPU (RGBA, 8 bits a channel).
class Texture2D : public Texture {
public:
    Texture2D() : Texture2D(2, 2) {}
    Texture2D(int width, int height);

    /// Decodes a PNG or JPEG. Throws TextureError naming `file`.
    static Ref<Texture2D> Decode(std::string_view bytes, std::string_view file);
    /// The same without the texture, safe on any thread. Throws TextureError naming `file`.
    static DecodedPicture DecodePixels(std::string_view bytes, std::string_view file);
    /// A texture of decoded pixels, named `name` and applied.
    static Ref<Texture2D> FromPixels(DecodedPicture picture, std::string name);
    /// Replaces size and pixels with those of a PNG or JPEG and applies them; false for a broken picture.
    bool LoadImage(std::string_view bytes);

    std::string EncodeToPNG() const;
    /// PNG bytes of pixels (bottom row first, width * height of them), safe on any thread. Throws
    /// TextureError.
    static std::string EncodePNG(const std::vector<Color32>& pixels, int width, int height);
    /// Quality 1 to 100.
    std::string EncodeToJPG(int quality = 75) const;

    /// Pixels outside the texture follow the wrap mode.
    Color GetPixel(int x, int y) const;
    /// The filtered colour at texture coordinates (u, v), as a bilinear sampler reads it.
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, const Color& color);
    /// Bottom row first; the size must be width * height.
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> colors);
    const std::vector<Color32>& GetPixels32() const { return pixels; }
    void SetPixels32(std::span<const Color32> colors);
    void Resize(int width, int height);
    /// Uploads the pixels changed since the last upload to the GPU (when there is a device): the box
    /// around the pixels set one by one, or all of them after a change of the whole picture.
    void Apply();
    /// Copies a rectangle of the current render target (the screen, or RenderTexture::active) to
    /// (destX, destY). Throws GraphicsUnavailable without a device.
    void ReadPixels(const Rect& source, int destX, int destY);

    std::uint32_t NativeHandle() override;

    /// Shared 1x1 textures for properties that name none.
    static Texture2D& White();
    static Texture2D& Black();

private:
    void Touch(int x, int y, int w, int h);
    friend class Texture;

    std::vector<Color32> pixels;
    bool dirty = true;      ///< Every pixel goes up on the next upload.
    bool fromFile = false;  ///< A decoded picture, which the master texture limit reduces.
    // The box of pixels changed since the last upload, [x0, x1) x [y0, y1); empty when x1 <= x0.
    int changedX0 = 0, changedY0 = 0, changedX1 = 0, changedY1 = 0;
};

class RenderTexture;

/// The depth buffer of a render texture made with sampled depth, as a texture that shaders read: values
/// from 0 at the near plane to 1 at the far one, as the depth test keeps them. Read it with point
/// filtering and a highp sampler.
class RenderDepthTexture : public Texture {
public:
    std::uint32_t NativeHandle() override;

private:
    friend class RenderTexture;
    RenderTexture* owner = nullptr;
};

/// A texture that cameras and blits draw into.
class RenderTexture : public Texture {
public:
    RenderTexture() : RenderTexture(256, 256, 24) {}
    /// `depth` is 0 (no depth buffer), 16 or 24 bits; a depth buffer of 24 bits that is not sampled has an
    /// 8-bit stencil buffer too. With `sampledDepth` (and a depth buffer) the depth buffer is a texture
    /// that shaders can read (depthTexture()).
    RenderTexture(int width, int height, int depth, bool sampledDepth = false,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;

    int depth() const { return depthBits; }
    RenderTextureFormat format() const { return colorFormat; }
    bool sampledDepth() const { return static_cast<bool>(depthView); }
    /// The depth buffer as a texture; null unless made with sampled depth.
    Texture* depthTexture() const { return depthView.Raw(); }
    /// Makes the GPU objects now (they are otherwise made on first use); false without a device.
    bool Create();
    void Release();
    bool IsCreated() const { return framebuffer != 0; }

    /// A render texture from the pool: one released earlier with the same size, depth and format, or a
    /// new one.
    static RenderTexture* GetTemporary(int width, int height, int depth = 0, bool sampledDepth = false,
                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    /// Gives a temporary back to the pool; it is deleted when unused for a few frames.
    static void ReleaseTemporary(RenderTexture* texture);
    /// Drops temporaries unused for some frames (the frame loop's end of frame).
    static void TrimPool();
    /// Temporaries in the pool, in use and free (for tests).
    static std::size_t PoolSize();

    /// Where drawing and ReadPixels go when no camera target is given; null for the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

    std::uint32_t NativeHandle() override;
    /// The framebuffer, made on first use; 0 without a device.
    std::uint32_t Framebuffer();
    void LoseDevice() override;

private:
    int depthBits = 24;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    std::uint32_t framebuffer = 0;
    std::uint32_t depthBuffer = 0;
    Ref<RenderDepthTexture> depthView;
};

}  // namespace kiln

/*
 * Keeps pictures in memory with the bottom row first, copies them to the GPU when their handle is
 * asked for, and makes render targets. Edits to a Texture2D only mark what changed, either the
 * whole picture or one box, and NativeHandle uploads what is marked. A RenderTexture has no pixels
 * in memory; Framebuffer creates its GL objects on first use and Release gives them up. The shared
 * RenderState holds the texture list, the size limit for file pictures, the active target and the
 * pool of temporaries.
 */
#include "kiln/render/texture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <GLES3/gl3.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "kiln/core/time.h"
#include "kiln/render/graphics.h"
#include "kiln/render/render_state.h"

namespace kiln {

namespace {

// Brings a texel index into 0 to size - 1. The remainder of a negative number is negative in C++,
// hence the corrections. For size 4, index -1 becomes 0 with Clamp, 3 with Repeat and 0 with
// Mirror, and index 5 becomes 2 with Mirror.
int Wrap(int at, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(at, 0, size - 1);
        case TextureWrapMode::Mirror: {
            const int period = 2 * size;
            int m = at % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::Repeat:
        default: {
            const int m = at % size;
            return m < 0 ? m + size : m;
        }
    }
}

// Callback for the stb writers. The output may arrive in several pieces, so each is appended to
// the string passed as context.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// At this limit a square picture of four bytes a pixel takes 2^30 bytes, which still fits an int.
constexpr int maxSide = 16384;

}  // namespace

// Peek is used because the shared state may be gone already. Leaving the list matters, as
// SetMasterTextureLimit walks its raw pointers. A RenderTexture has set its name to 0 in Release
// by this point, so it is not deleted twice.
Texture::~Texture() {
    if (RenderState* state = RenderState::Peek()) {
        EraseValue(state->textures, this);
        if (glTexture && state->open) glDeleteTextures(1, &glTexture);
    }
}

// Without a GL texture the mode is only stored; it is applied when the texture is created.
void Texture::SetFilterMode(FilterMode mode) {
    filter = mode;
    if (glTexture) ApplySampling();
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    wrap = mode;
    if (glTexture) ApplySampling();
}

// Leaves the texture bound, which Framebuffer relies on for the storage call that follows. Neither
// minifying filter reads mipmaps, so level 0 alone is enough for sampling.
void Texture::ApplySampling() {
    glBindTexture(GL_TEXTURE_2D, glTexture);
    const GLint glFilter = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
    const GLint glWrap = wrap == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                         : wrap == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                           : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap);
}

std::uint32_t Texture::UploadPixels(const std::vector<Color32>& pixels, bool& dirty) {
    return UploadPixels(pixels, widthValue, heightValue, dirty);
}

// The size is passed in because a reduced picture is smaller than the texture's own width and
// height. Returns 0 without a device and leaves `dirty` set, so the upload is made up for later.
std::uint32_t Texture::UploadPixels(const std::vector<Color32>& pixels, int width, int height, bool& dirty) {
    if (!Graphics::Available()) return 0;
    if (!glTexture) {
        glGenTextures(1, &glTexture);
        ApplySampling();
        // A new texture has no storage yet, so the whole picture has to go up whatever was marked
        // before.
        dirty = true;
    }
    if (dirty) {
        glBindTexture(GL_TEXTURE_2D, glTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        dirty = false;
    }
    return glTexture;
}

void Texture::SetMasterTextureLimit(int limit) {
    RenderState& state = RenderState::Get();
    // The limit is used as a shift count in Reduced, so it has to stay below the width of an int.
    limit = std::clamp(limit, 0, 30);
    if (limit == state.masterTextureLimit) return;
    state.masterTextureLimit = limit;
    // Only pictures that came from encoded image data are affected. They are just marked here, and
    // each is uploaded at its new size when its handle is next asked for.
    for (Texture* texture : state.textures)
        if (auto* picture = dynamic_cast<Texture2D*>(texture); picture && picture->fromFile)
            picture->dirty = true;
}

int Texture::masterTextureLimit() {
    return RenderState::Get().masterTextureLimit;
}

namespace {

/// The pixels at 1 / 2^levels of their size (at least one pixel a side), each the mean of its block.
std::vector<Color32> Reduced(const std::vector<Color32>& pixels, int width, int height, int levels,
                             int& outWidth, int& outHeight) {
    // A side does not shrink below one pixel: 300 x 1 at two levels becomes 75 x 1.
    outWidth = std::max(1, width >> levels);
    outHeight = std::max(1, height >> levels);
    std::vector<Color32> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    for (int y = 0; y < outHeight; ++y) {
        // Block edges are found by proportion, so no source row is skipped when the sizes do not
        // divide evenly: 5 rows reduced to 2 give the blocks 0 to 2 and 2 to 5, ends excluded. The
        // max keeps a block from being empty, which would divide by 0 below.
        const int y0 = y * height / outHeight, y1 = std::max(y0 + 1, (y + 1) * height / outHeight);
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = x * width / outWidth, x1 = std::max(x0 + 1, (x + 1) * width / outWidth);
            std::uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const Color32& p = pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(sx)];
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                }
            const std::uint64_t count =
                static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives 2,
            // not 1.
            const auto mean = [&](int c) { return static_cast<std::uint8_t>((sum[c] + count / 2) / count); };
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) +
                static_cast<std::size_t>(x)] = Color32{mean(0), mean(1), mean(2), mean(3)};
        }
    }
    return out;
}

}  // namespace

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height) {
    // Resize throws for a size that cannot be made, before the texture joins the shared list.
    Resize(width, height);
    RenderState::Get().textures.push_back(this);
}

// Throws before changing anything when a side is below 1 or above maxSide. Otherwise the old
// pixels are lost and the picture becomes opaque black, marked for a whole upload.
void Texture2D::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        throw TextureError("a texture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels cannot be made");
    widthValue = width;
    heightValue = height;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{0, 0, 0, 255});
    dirty = true;
}

// The work is split in two: DecodePixels needs no graphics device, while FromPixels makes the
// texture object and uploads it if a device is there.
Ref<Texture2D> Texture2D::Decode(std::string_view bytes, std::string_view file) {
    return FromPixels(DecodePixels(bytes, file), std::string(file));
}

namespace {

/// Pixels of a PNG or JPEG, bottom row first; none for bytes that are no picture of a usable size.
std::optional<DecodedPicture> DecodeImage(std::string_view bytes, std::string* failure) {
    // stb takes the length as an int, so larger input is refused. No failure text is set here, and
    // the caller's default stands.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, c = 0;
    // The header is read first, so a picture that is too large is refused before memory is spent
    // on decoding it.
    if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &c) || w <= 0 || h <= 0 ||
        w > maxSide || h > maxSide) {
        if (failure) *failure = w > maxSide || h > maxSide ? "too large" : "unknown format";
        return std::nullopt;
    }
    DecodedPicture picture;
    int channels = 0;
    // The last argument asks for four channels whatever the data holds; a picture without alpha
    // comes out opaque.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &picture.width,
                                             &picture.height, &channels, 4);
    if (!decoded) {
        if (failure) *failure = "damaged picture data";
        return std::nullopt;
    }
    const auto width = static_cast<std::size_t>(picture.width);
    const auto height = static_cast<std::size_t>(picture.height);
    picture.pixels.resize(width * height);
    // Decoded rows run top down; ours start at the bottom.
    for (std::size_t y = 0; y < height; ++y) {
        // Row 0 of ours is the last decoded one: with a height of 3 it reads row 2.
        const stbi_uc* row = decoded + (height - 1 - y) * width * 4;
        for (std::size_t x = 0; x < width; ++x)
            picture.pixels[y * width + x] =
                Color32{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    stbi_image_free(decoded);
    return picture;
}

}  // namespace

DecodedPicture Texture2D::DecodePixels(std::string_view bytes, std::string_view file) {
    // Stands as the reason when DecodeImage gives up without setting one, as it does for empty
    // input.
    std::string failure = "unknown format";
    std::optional<DecodedPicture> picture = DecodeImage(bytes, &failure);
    if (!picture)
        throw TextureError(std::string(file) + " is not a picture that can be read (" + failure + ")");
    return std::move(*picture);
}

// Starts from a 1 x 1 texture and swaps in the size and pixels directly, which saves filling a
// full-size picture first. The picture must hold exactly width * height pixels, as later reads and
// uploads count on it.
Ref<Texture2D> Texture2D::FromPixels(DecodedPicture picture, std::string name) {
    Ref<Texture2D> texture = New<Texture2D>(1, 1);
    texture->widthValue = picture.width;
    texture->heightValue = picture.height;
    texture->pixels = std::move(picture.pixels);
    texture->dirty = true;
    // Puts the texture under the master texture limit.
    texture->fromFile = true;
    texture->Apply();
    texture->SetName(std::move(name));
    return texture;
}

// Bytes that cannot be decoded leave the texture as it was. Otherwise it takes the new picture's
// size, and from then on it follows the master texture limit.
bool Texture2D::LoadImage(std::string_view bytes) {
    std::optional<DecodedPicture> picture = DecodeImage(bytes, nullptr);
    if (!picture) return false;
    Resize(picture->width, picture->height);
    pixels = std::move(picture->pixels);
    fromFile = true;
    Apply();
    return true;
}

namespace {

/// Rows top down, as the encoders want them.
std::vector<std::uint8_t> TopDown(const std::vector<Color32>& pixels, int width, int height, int channels) {
    // With 3 channels the alpha is dropped, so the buffer holds exactly what the loop below
    // writes.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(channels));
    std::size_t at = 0;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Color32& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(x)];
            out[at++] = p.r;
            out[at++] = p.g;
            out[at++] = p.b;
            if (channels == 4) out[at++] = p.a;
        }
    return out;
}

}  // namespace

std::string Texture2D::EncodeToPNG() const {
    return EncodePNG(pixels, widthValue, heightValue);
}

std::string Texture2D::EncodePNG(const std::vector<Color32>& pixels, int width, int height) {
    // TopDown indexes by width and height alone, so a list of another length must be stopped here.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw TextureError("the pixels do not fill a picture that can be written as PNG");
    const std::vector<std::uint8_t> rows = TopDown(pixels, width, height, 4);
    std::string out;
    // The last argument is the length of a row in bytes.
    if (!stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rows.data(), width * 4))
        throw TextureError("the texture cannot be written as PNG");
    return out;
}

std::string Texture2D::EncodeToJPG(int quality) const {
    // JPEG has no alpha, so three channels are written and transparency is lost.
    const std::vector<std::uint8_t> rows = TopDown(pixels, widthValue, heightValue, 3);
    std::string out;
    if (!stbi_write_jpg_to_func(&AppendBytes, &out, widthValue, heightValue, 3, rows.data(),
                                std::clamp(quality, 1, 100)))
        throw TextureError("the texture cannot be written as JPEG");
    return out;
}

// Positions outside the picture follow the wrap mode, whereas SetPixel ignores them.
Color Texture2D::GetPixel(int x, int y) const {
    x = Wrap(x, widthValue, wrap);
    y = Wrap(y, heightValue, wrap);
    return ToColor(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthValue) +
                          static_cast<std::size_t>(x)]);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Texel centres sit at (i + 0.5) / size, as a GPU sampler places them.
    const float fx = u * static_cast<float>(widthValue) - 0.5f;
    const float fy = v * static_cast<float>(heightValue) - 0.5f;
    // Floor, not truncation, so that the weights stay in 0 to 1 left of the first centre. For u =
    // 0 and a width of 4, fx is -0.5, x0 is -1 and tx is 0.5; GetPixel then wraps the -1, so
    // Repeat blends texels 3 and 0 equally.
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const Color a = math::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color b = math::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return math::Lerp(a, b, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= widthValue || y >= heightValue) return;
    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthValue) + static_cast<std::size_t>(x)] =
        ToColor32(color);
    Touch(x, y, 1, 1);
}

// Grows one box around all changes since the last upload, with the right and top edges excluded.
// Setting pixels (1, 1) and (5, 3) gives x 1 to 6 and y 1 to 4, including the unchanged pixels
// between. A box whose X1 is not above X0 counts as empty, and no box is kept while the whole
// picture is due anyway.
void Texture2D::Touch(int x, int y, int w, int h) {
    if (dirty) return;
    if (changedX1 <= changedX0) {
        changedX0 = x;
        changedY0 = y;
        changedX1 = x + w;
        changedY1 = y + h;
        return;
    }
    changedX0 = std::min(changedX0, x);
    changedY0 = std::min(changedY0, y);
    changedX1 = std::max(changedX1, x + w);
    changedY1 = std::max(changedY1, y + h);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(pixels.size());
    for (const Color32& p : pixels) out.push_back(ToColor(p));
    return out;
}

// Takes the whole picture, bottom row first, and throws when the count differs. It marks
// everything as changed instead of tracking a box.
void Texture2D::SetPixels(std::span<const Color> colors) {
    if (colors.size() != pixels.size())
        throw std::invalid_argument("SetPixels needs " + std::to_string(pixels.size()) + " colours, not " +
                                    std::to_string(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) pixels[i] = ToColor32(colors[i]);
    dirty = true;
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    if (colors.size() != pixels.size())
        throw std::invalid_argument("SetPixels32 needs " + std::to_string(pixels.size()) + " colours, not " +
                                    std::to_string(colors.size()));
    std::copy(colors.begin(), colors.end(), pixels.begin());
    dirty = true;
}

// Without a device the marks stay, and the upload happens when a handle is asked for later.
void Texture2D::Apply() {
    if (Graphics::Available()) NativeHandle();
}

// Brings the GPU copy up to date and returns its name, or 0 without a device. The upload is whole,
// limited to the changed box, or skipped when nothing is marked.
std::uint32_t Texture2D::NativeHandle() {
    const int limit = RenderState::Get().masterTextureLimit;
    if (fromFile && limit > 0) {
        // A reduced picture goes up whole: a changed box would not line up with its pixels.
        if (changedX1 > changedX0) dirty = true;
        // The box can be cleared even if the upload fails, since `dirty` now stands for its
        // changes.
        changedX0 = changedY0 = changedX1 = changedY1 = 0;
        if (!dirty && glTexture) return glTexture;
        int w = 0, h = 0;
        const std::vector<Color32> reduced = Reduced(pixels, widthValue, heightValue, limit, w, h);
        return UploadPixels(reduced, w, h, dirty);
    }
    // Has to be read before UploadPixels, which clears `dirty` and may create the texture.
    const bool whole = dirty || !glTexture;
    const std::uint32_t name = UploadPixels(pixels, dirty);
    // The box is kept, so its changes still go up once there is a device.
    if (!name) return 0;
    if (!whole && changedX1 > changedX0) {
        // Only the changed box, read out of the whole picture's rows.
        glBindTexture(GL_TEXTURE_2D, name);
        // The row length makes GL step through the full picture's rows, and the two skips move the
        // start to the box's corner.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, widthValue);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, changedX0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, changedY0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, changedX0, changedY0, changedX1 - changedX0, changedY1 - changedY0,
                        GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // These settings belong to the context and would distort later uploads whose rows are
        // packed tightly.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
    changedX0 = changedY0 = changedX1 = changedY1 = 0;
    return name;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    if (!Graphics::Available())
        throw GraphicsUnavailable("no graphics context to read pixels from (--no-draw)");
    const int x = static_cast<int>(source.x), y = static_cast<int>(source.y);
    // The copied part is cut off at the picture's right and top edges: 32 columns written at x 90
    // of a picture 100 wide become 10. A negative destination copies nothing.
    const int w = std::min(static_cast<int>(source.width), widthValue - destX);
    const int h = std::min(static_cast<int>(source.height), heightValue - destY);
    if (w <= 0 || h <= 0 || destX < 0 || destY < 0) return;
    RenderTexture* target = RenderTexture::active();
    // Reads from the active render texture, creating it if need be, or from framebuffer 0 when
    // there is none.
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    std::vector<Color32> read(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    // GL also returns the bottom row first, so the rows are copied without flipping.
    for (int row = 0; row < h; ++row)
        std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
                    pixels.begin() + static_cast<std::ptrdiff_t>(destY + row) * widthValue + destX);
    // Only the copy in memory has changed so far; the GPU copy follows with Apply or NativeHandle.
    Touch(destX, destY, w, h);
}

// Made on first use and then shared by all callers, so a change to its pixels would show wherever
// it is used.
Texture2D& Texture2D::White() {
    RenderState& state = RenderState::Get();
    if (!state.white) {
        state.white = New<Texture2D>(1, 1);
        state.white->SetPixel(0, 0, Color::White());
        state.white->SetName("white");
    }
    return *state.white;
}

Texture2D& Texture2D::Black() {
    RenderState& state = RenderState::Get();
    if (!state.black) {
        state.black = New<Texture2D>(1, 1);
        state.black->SetPixel(0, 0, Color::Black());
        state.black->SetName("black");
    }
    return *state.black;
}

// ---- RenderTexture ----

std::uint32_t RenderDepthTexture::NativeHandle() {
    // The depth texture does not create its own GL object: the owner's Framebuffer does that. The
    // owner is null once the render texture has been destroyed, and the name is 0 by then.
    if (owner) owner->Framebuffer();
    return glTexture;
}

RenderTexture::RenderTexture(int width, int height, int depth, bool sampledDepth, RenderTextureFormat format)
    : depthBits(depth), colorFormat(format) {
    // The constructor only checks and stores; the GL objects wait for Framebuffer, so a render
    // texture can be made without a device.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        throw TextureError("a render texture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels cannot be made");
    // A depth of 32 is accepted and gets the same 24-bit formats as 24 in Framebuffer.
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw TextureError("a render texture's depth is 0, 16 or 24 bits, not " + std::to_string(depth));
    if (format != RenderTextureFormat::ARGB32 && format != RenderTextureFormat::RGB565 &&
        format != RenderTextureFormat::ARGBHalf)
        throw TextureError("a render texture's format " + std::to_string(static_cast<int>(format)) +
                           " is not known");
    widthValue = width;
    heightValue = height;
    filter = FilterMode::Bilinear;
    wrap = TextureWrapMode::Clamp;
    RenderState::Get().textures.push_back(this);
    if (sampledDepth && depth) {
        depthView = New<RenderDepthTexture>();
        // A plain pointer back, which the destructor clears.
        depthView->owner = this;
        depthView->widthValue = width;
        depthView->heightValue = height;
        depthView->filter = FilterMode::Point;
        depthView->wrap = TextureWrapMode::Clamp;
        depthView->SetName("depth");
    }
}

RenderTexture::~RenderTexture() {
    Release();
    if (depthView) {
        // Others may still hold the depth texture, so it must not reach back to an owner that is
        // gone.
        depthView->owner = nullptr;
        DestroyImmediate(depthView.Raw());
    }
    if (RenderState* state = RenderState::Peek())
        if (state->activeTarget == this) state->activeTarget = nullptr;
}

// Does not return false for an unsupported target: Framebuffer throws in that case, and false
// means there is no device.
bool RenderTexture::Create() {
    return Framebuffer() != 0;
}

// Gives up the GL objects but keeps the size and format, so the next use makes them again with
// their contents lost. The names are set to 0 even without a device.
void RenderTexture::Release() {
    if (Graphics::Available()) {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
        if (glTexture) glDeleteTextures(1, &glTexture);
        if (depthView && depthView->glTexture) glDeleteTextures(1, &depthView->glTexture);
    }
    framebuffer = depthBuffer = glTexture = 0;
    if (depthView) depthView->glTexture = 0;
}

// The device that owned these names is gone, so they are forgotten and not deleted.
void RenderTexture::LoseDevice() {
    framebuffer = depthBuffer = glTexture = 0;
    if (depthView) depthView->glTexture = 0;
}

std::uint32_t RenderTexture::NativeHandle() {
    Framebuffer();
    return glTexture;
}

// Creates the colour texture, the depth storage and the framebuffer on first use and returns the
// stored name after that. The early return binds nothing, so callers bind the result themselves.
std::uint32_t RenderTexture::Framebuffer() {
    if (!Graphics::Available()) return 0;
    if (framebuffer) return framebuffer;
    glGenTextures(1, &glTexture);
    ApplySampling();
    // The storage is only reserved, as the null data leaves its contents undefined. The
    // constructor accepts just these three formats.
    switch (colorFormat) {
        case RenderTextureFormat::RGB565:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, widthValue, heightValue, 0, GL_RGB,
                         GL_UNSIGNED_SHORT_5_6_5, nullptr);
            break;
        case RenderTextureFormat::ARGBHalf:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, widthValue, heightValue, 0, GL_RGBA, GL_HALF_FLOAT,
                         nullptr);
            break;
        case RenderTextureFormat::ARGB32:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, widthValue, heightValue, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            break;
    }
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture, 0);
    if (depthBits && depthView) {
        // Point sampling: depth textures are not filterable in OpenGL ES 3.0.
        glGenTextures(1, &depthView->glTexture);
        glBindTexture(GL_TEXTURE_2D, depthView->glTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // 16 stays at 16 bits and the other accepted depths use 24. Unlike the renderbuffer below,
        // this attachment has no stencil.
        const bool deep = depthBits != 16;
        glTexImage2D(GL_TEXTURE_2D, 0, deep ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, widthValue,
                     heightValue, 0, GL_DEPTH_COMPONENT, deep ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthView->glTexture, 0);
    } else if (depthBits) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        // 24 bits come with a stencil buffer of 8, for the UI's masks.
        const bool stencil = depthBits != 16;
        glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                              widthValue, heightValue);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer);
    }
    // The check applies to the framebuffer bound now, so it has to come before the bind below.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const RenderState& state = RenderState::Get();
    // Goes back to the active target, which may have to be created here as well. That inner call
    // finds itself active and binds 0, so the nesting ends there, and this call then binds the
    // name it returned.
    glBindFramebuffer(GL_FRAMEBUFFER, state.activeTarget && state.activeTarget != this
                                          ? state.activeTarget->Framebuffer()
                                          : 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Clears the names so that a later call starts afresh instead of returning the incomplete
        // framebuffer.
        Release();
        throw TextureError("a render texture of " + std::to_string(widthValue) + " x " +
                           std::to_string(heightValue) + " pixels is not supported by the device");
    }
    return framebuffer;
}

RenderTexture* RenderTexture::active() {
    const RenderState* state = RenderState::Peek();
    return state ? state->activeTarget : nullptr;
}

// Only records the target and binds nothing; code such as ReadPixels looks it up when it needs it.
// Null stands for framebuffer 0 there.
void RenderTexture::SetActive(RenderTexture* texture) {
    RenderState::Get().activeTarget = texture;
}

namespace {
constexpr std::int64_t poolFrames = 3;  ///< Frames a free temporary is kept.
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, bool sampledDepth,
                                           RenderTextureFormat format) {
    RenderState& state = RenderState::Get();
    // Sampled depth without depth bits counts as not sampled, just as the constructor makes no
    // depth texture for it.
    sampledDepth = sampledDepth && depth;
    // A free entry is reused only when size, depth, sampling and format all match. It is not
    // cleared, so it may still show what was drawn into it before.
    for (RenderState::Temporary& entry : state.pool)
        if (!entry.inUse && entry.texture && entry.texture->width() == width &&
            entry.texture->height() == height && entry.texture->depth() == depth &&
            entry.texture->sampledDepth() == sampledDepth && entry.texture->format() == format) {
            entry.inUse = true;
            entry.lastUsed = Time::frameCount();
            return entry.texture.Get();
        }
    Ref<RenderTexture> made = New<RenderTexture>(width, height, depth, sampledDepth, format);
    made->SetName("temporary");
    // The new texture joins the pool at once, marked as in use, so ReleaseTemporary can find it.
    state.pool.push_back({made, true, Time::frameCount()});
    return made.Get();
}

// The texture stays alive in the pool for another caller, and its waiting time starts now. Null or
// a texture that is not from the pool is ignored.
void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    for (RenderState::Temporary& entry : RenderState::Get().pool)
        if (entry.texture.Raw() == texture) {
            entry.inUse = false;
            entry.lastUsed = Time::frameCount();
            return;
        }
}

void RenderTexture::TrimPool() {
    RenderState& state = RenderState::Get();
    const std::int64_t now = Time::frameCount();
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = state.pool.size(); i-- > 0;) {
        RenderState::Temporary& entry = state.pool[i];
        // An entry released in frame 10 is kept in frames 11 and 12 and destroyed by a trim in
        // frame 13. Entries in use do not age, and an entry whose texture is already gone is
        // dropped at once.
        if (!entry.texture || (!entry.inUse && now - entry.lastUsed >= poolFrames)) {
            if (entry.texture) DestroyImmediate(entry.texture.Raw());
            state.pool.erase(state.pool.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Counts entries in use as well as free ones, and gives 0 when there is no shared state.
std::size_t RenderTexture::PoolSize() {
    const RenderState* state = RenderState::Peek();
    return state ? state->pool.size() : 0;
}

}  // namespace kiln

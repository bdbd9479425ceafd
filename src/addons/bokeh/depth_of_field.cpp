#include "addons/bokeh/depth_of_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <GLES3/gl31.h>

#include "kiln/core/log_stream.h"
#include "kiln/render/gl_program.h"
#include "kiln/render/graphics.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace hbr::addons {
namespace {

enum Pass { CircleOfConfusion = 0, ShowFocus = 1, HalfSize = 2, DiscBlur = 3, Composite = 4 };

constexpr int maxPoints = 90000;  ///< Bokeh sprites a frame at most.
constexpr int pointBytes = 32;    ///< Centre and radius, colour: two vec4.

// One invocation a pixel of the half-size picture: a point far enough out of focus, bright, and brighter
// than its neighbours becomes a sprite. The draw's instance count is counted up in the arguments buffer.
const char* const spawnSource = R"(#version 310 es
precision highp float;
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0) uniform highp sampler2D lowRez;
layout(std430, binding = 0) buffer Arguments { uint count; uint instances; uint first; uint reserved; } arguments;
struct Point { vec4 centre; vec4 color; };
layout(std430, binding = 1) buffer Points { Point points[]; };
uniform vec4 spawn;   // threshold, spawn heuristic, scale, intensity
uniform vec4 screen;  // width, height, largest radius in texels, most points
float Brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 size = ivec2(screen.xy);
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= size.x || p.y >= size.y) return;
    vec4 c = texelFetch(lowRez, p, 0);
    float brightness = Brightness(c.rgb);
    if (brightness < spawn.x) return;
    // The least blur around the point: the edge of a subject in focus, whose half-size pixels mix in
    // the background's blur, spawns nothing.
    ivec2 last = size - 1;
    float blur = abs(c.a * 2.0 - 1.0);
    float around = 0.0;
    for (int i = 0; i < 4; ++i) {
        ivec2 step = i == 0 ? ivec2(2, 0) : i == 1 ? ivec2(-2, 0) : i == 2 ? ivec2(0, 2) : ivec2(0, -2);
        vec4 n = texelFetch(lowRez, clamp(p + step, ivec2(0), last), 0);
        around += Brightness(n.rgb) * 0.25;
        blur = min(blur, abs(n.a * 2.0 - 1.0));
    }
    float radius = blur * screen.z;
    if (radius < 2.0) return;
    if (brightness - around < spawn.y) return;
    uint i = atomicAdd(arguments.instances, 1u);
    if (i >= uint(screen.w)) {
        atomicAdd(arguments.instances, 0xffffffffu);
        return;
    }
    points[i].centre = vec4(vec2(p) + 0.5, radius * spawn.z, 0.0);
    points[i].color = vec4(c.rgb * spawn.w * 0.1, 0.0);
}
)";

// A quad a point, as a strip of four corners, added over the blurred picture.
const char* const spriteVertexSource = R"(#version 310 es
precision highp float;
layout(location = 0) in vec4 centre;
layout(location = 1) in vec4 tint;
uniform vec2 screen;
out vec2 corner;
out vec3 light;
void main() {
    corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    light = tint.rgb;
    vec2 at = centre.xy + corner * centre.z;
    gl_Position = vec4(at / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const spriteFragmentSource = R"(#version 310 es
precision highp float;
uniform sampler2D shape;
uniform float hasShape;
in vec2 corner;
in vec3 light;
out vec4 color;
void main() {
    float inside = hasShape > 0.5 ? texture(shape, corner * 0.5 + 0.5).r : 1.0 - smoothstep(0.8, 1.0, length(corner));
    color = vec4(light * inside, 0.0);
}
)";

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

DepthOfFieldRenderer::~DepthOfFieldRenderer() {
    Release();
}

void DepthOfFieldRenderer::Release() {
    if (material) kiln::DestroyImmediate(material.Raw());
    material = nullptr;
    FreeSpriteObjects();
}

void DepthOfFieldRenderer::FreeSpriteObjects() {
    // GPU objects of a device that has gone went with it.
    if (kiln::Graphics::Available() && generation == kiln::Graphics::DeviceGeneration()) {
        if (computeProgram) glDeleteProgram(computeProgram);
        if (spriteProgram) glDeleteProgram(spriteProgram);
        if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
        if (pointBuffer) glDeleteBuffers(1, &pointBuffer);
        if (argsBuffer) glDeleteBuffers(1, &argsBuffer);
    }
    computeProgram = spriteProgram = vertexArray = pointBuffer = argsBuffer = 0;
    spriteObjectsFailed = false;
}

bool DepthOfFieldRenderer::MakeSpriteObjects() {
    if (generation != kiln::Graphics::DeviceGeneration()) {
        FreeSpriteObjects();
        generation = kiln::Graphics::DeviceGeneration();
    }
    if (computeProgram) return true;
    if (spriteObjectsFailed) return false;
    std::string failure;
    computeProgram =
        kiln::gl::LinkProgram({kiln::gl::CompileStage(GL_COMPUTE_SHADER, spawnSource, failure)}, failure);
    if (computeProgram)
        spriteProgram =
            kiln::gl::LinkProgram({kiln::gl::CompileStage(GL_VERTEX_SHADER, spriteVertexSource, failure),
                                   kiln::gl::CompileStage(GL_FRAGMENT_SHADER, spriteFragmentSource, failure)},
                                  failure);
    if (!computeProgram || !spriteProgram) {
        kiln::debug::Error("the bokeh sprites cannot be drawn, the disc blur stands in: " + failure);
        FreeSpriteObjects();
        spriteObjectsFailed = true;
        return false;
    }
    glGenBuffers(1, &pointBuffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, pointBuffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(maxPoints) * pointBytes, nullptr,
                 GL_DYNAMIC_COPY);
    glGenBuffers(1, &argsBuffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, argsBuffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, 16, nullptr, GL_DYNAMIC_COPY);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    // The points are the instances' attributes.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, pointBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, pointBytes, nullptr);
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, pointBytes, reinterpret_cast<void*>(16));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool DepthOfFieldRenderer::DrawSprites(kiln::RenderTexture& points, kiln::RenderTexture& target, float radius,
                                       const DepthOfFieldSettings& settings) {
    if (!kiln::Graphics::SupportsComputeShaders() || !MakeSpriteObjects()) return false;
    const int width = points.width(), height = points.height();
    const GLuint arguments[4] = {4, 0, 0, 0};
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, argsBuffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof arguments, arguments);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glUseProgram(computeProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, points.NativeHandle());
    glUniform1i(glGetUniformLocation(computeProgram, "lowRez"), 0);
    glUniform4f(glGetUniformLocation(computeProgram, "spawn"), Finite(settings.bokehThreshold, 0.5f),
                Finite(settings.bokehSpawnHeuristic, 0.0875f),
                std::max(Finite(settings.bokehScale, 1.2f), 0.0f),
                std::max(Finite(settings.bokehIntensity, 2.5f), 0.0f));
    glUniform4f(glGetUniformLocation(computeProgram, "screen"), static_cast<float>(width),
                static_cast<float>(height), radius, static_cast<float>(maxPoints));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, argsBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, pointBuffer);
    glDispatchCompute(static_cast<GLuint>((width + 7) / 8), static_cast<GLuint>((height + 7) / 8), 1);
    glMemoryBarrier(GL_COMMAND_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT |
                    GL_SHADER_STORAGE_BARRIER_BIT);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(spriteProgram);
    glUniform2f(glGetUniformLocation(spriteProgram, "screen"), static_cast<float>(width),
                static_cast<float>(height));
    kiln::Texture* shape = settings.bokehTexture;
    glBindTexture(GL_TEXTURE_2D, shape ? shape->NativeHandle() : 0);
    glUniform1i(glGetUniformLocation(spriteProgram, "shape"), 0);
    glUniform1f(glGetUniformLocation(spriteProgram, "hasShape"), shape ? 1.0f : 0.0f);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, argsBuffer);
    glDrawArraysIndirect(GL_TRIANGLE_STRIP, nullptr);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    return true;
}

bool DepthOfFieldRenderer::Render(kiln::RenderTexture& source, kiln::RenderTexture* destination,
                                  const DepthOfFieldSettings& settings) {
    drewSprites = false;
    if (!material && !settings.material) {
        kiln::Shader* shader = kiln::Shader::Find("Hidden/DepthOfField");
        if (shader && shader->IsSupported()) {
            material = kiln::New<kiln::Material>(shader);
            material->SetName("depth of field");
        }
    }
    if (!material && !settings.material) {
        kiln::Graphics::Blit(&source, destination);
        return false;
    }
    kiln::Material& m = settings.material ? *settings.material : *material;
    const int width = source.width(), height = source.height();
    // Settings that are not numbers, or out of their range, come back within it.
    const float maxRadius =
        std::clamp(Finite(settings.maxBlurSize, 2), 0.0f, 25.0f) / 100 * static_cast<float>(height);
    m.SetVector("_CurveParams", {1, std::clamp(Finite(settings.focalBand, 0), 0.0f, 2.0f),
                                 std::max(Finite(settings.aperture, 0), 0.0f),
                                 std::clamp(Finite(settings.focalDistance01, 0), 0.0f, 1.0f)});
    m.SetFloat("_NearBlur", settings.nearBlur ? 1.0f : 0.0f);

    kiln::RenderTexture* focused = kiln::RenderTexture::GetTemporary(width, height);
    kiln::Graphics::Blit(&source, focused, &m, CircleOfConfusion);
    if (settings.visualizeFocus) {
        kiln::Graphics::Blit(focused, destination, &m, ShowFocus);
        kiln::RenderTexture::ReleaseTemporary(focused);
        return true;
    }
    const int scale = settings.highResolution ? 1 : 2;
    const int lowWidth = std::max(width / scale, 1), lowHeight = std::max(height / scale, 1);
    kiln::RenderTexture* low = focused;
    if (scale > 1) {
        low = kiln::RenderTexture::GetTemporary(lowWidth, lowHeight);
        m.SetVector("_TexelSize", {1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height),
                                   static_cast<float>(width), static_cast<float>(height)});
        kiln::Graphics::Blit(focused, low, &m, HalfSize);
    }
    kiln::RenderTexture* blurred = kiln::RenderTexture::GetTemporary(lowWidth, lowHeight);
    const float lowRadius = maxRadius / static_cast<float>(scale);
    m.SetVector("_TexelSize", {1.0f / static_cast<float>(lowWidth), 1.0f / static_cast<float>(lowHeight),
                               static_cast<float>(lowWidth), static_cast<float>(lowHeight)});
    m.SetVector("_BlurParams", {lowRadius, static_cast<float>(std::clamp(settings.sampleCount, 1, 128)),
                                std::clamp(Finite(settings.foregroundOverlap, 1), 0.0f, 1.0f),
                                settings.nearBlur ? 1.0f : 0.0f});
    kiln::Graphics::Blit(low, blurred, &m, DiscBlur);
    if (settings.bokehSprites) drewSprites = DrawSprites(*low, *blurred, lowRadius, settings);

    m.SetTexture("_BlurredTex", blurred);
    m.SetVector("_BlurParams", {maxRadius, 0, 0, 0});
    kiln::Graphics::Blit(focused, destination, &m, Composite);
    m.SetTexture("_BlurredTex", nullptr);
    if (low != focused) kiln::RenderTexture::ReleaseTemporary(low);
    kiln::RenderTexture::ReleaseTemporary(blurred);
    kiln::RenderTexture::ReleaseTemporary(focused);
    return true;
}

}  // namespace hbr::addons

// Depth of field, full-screen passes over a camera's picture and its depth texture:
//   0 circle of confusion: the picture with its signed blur amount in alpha (0.5 + 0.5 * s, s < 0 in
//     front of the focus, > 0 behind it); in front only with _NearBlur
//   1 focus shown: sharp parts grey, far blur red, near blur green
//   2 half size: four pixels in one; the nearest blur amount wins, so the foreground keeps its edge
//   3 disc blur: each pixel gathers the taps of a disc whose own blur reaches it; a tap behind the pixel
//     reaches no further than the pixel's own blur, so a blurred background never spills over a sharp
//     subject. Alpha: how far near blur spreads over this pixel
//   4 composite: the sharp picture, the blurred one where it is out of focus
// _CurveParams: (1, focal band, aperture, focal distance), distances over the far plane.
shader "Hidden/DepthOfField"
queue Overlay
property _MainTex texture white
property _BlurredTex texture black
property _CurveParams vector 1 0.05 1 0.1
property _BlurParams vector 8 48 1 0
property _TexelSize vector 0.01 0.01 100 100
property _NearBlur float 0
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _CameraDepthParams;
uniform vec4 _CurveParams;
uniform float _NearBlur;
in vec2 uv;
out vec4 color;
float Linear01(float depth) {
    float near = _CameraDepthParams.x, far = max(_CameraDepthParams.y, near + 1e-4);
    if (_CameraDepthParams.z > 0.5) return (near + depth * (far - near)) / far;
    float z = depth * 2.0 - 1.0;
    return 2.0 * near / (far + near - z * (far - near));
}
void main() {
    vec4 picture = texture(_MainTex, uv);
    float d = Linear01(texture(_CameraDepthTexture, uv).r);
    float focus = _CurveParams.w;
    float amount = clamp(_CurveParams.z * abs(d - focus) / max(d, 1e-5) - _CurveParams.y, 0.0, 1.0);
    float s = d >= focus ? amount : -amount * _NearBlur;
    color = vec4(picture.rgb, 0.5 + 0.5 * s);
}
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() {
    vec4 picture = texture(_MainTex, uv);
    float s = picture.a * 2.0 - 1.0;
    vec3 grey = vec3(dot(picture.rgb, vec3(0.299, 0.587, 0.114)) * 0.5);
    vec3 marked = s > 0.0 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    color = vec4(mix(grey, marked, abs(s)), 1.0);
}
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
uniform vec4 _TexelSize;
in vec2 uv;
out vec4 color;
void main() {
    vec2 h = _TexelSize.xy * 0.5;
    vec4 a = texture(_MainTex, uv + vec2(-h.x, -h.y));
    vec4 b = texture(_MainTex, uv + vec2(h.x, -h.y));
    vec4 c = texture(_MainTex, uv + vec2(-h.x, h.y));
    vec4 d = texture(_MainTex, uv + vec2(h.x, h.y));
    float nearest = min(min(a.a, b.a), min(c.a, d.a));
    float alpha = nearest < 0.5 ? nearest : (a.a + b.a + c.a + d.a) * 0.25;
    color = vec4((a.rgb + b.rgb + c.rgb + d.rgb) * 0.25, alpha);
}
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
uniform vec4 _TexelSize;
uniform vec4 _BlurParams;  // largest radius in texels, taps, foreground overlap, near blur on
in vec2 uv;
out vec4 color;
void main() {
    vec4 centre = texture(_MainTex, uv);
    float s = centre.a * 2.0 - 1.0;
    float radius = max(_BlurParams.x, 0.0);
    int taps = int(clamp(_BlurParams.y, 1.0, 128.0));
    // Without near blur no tap reaches further than this pixel's own blur (the margin covers the
    // rounding of an in-focus amount stored in eight bits), and the spiral's taps only move outwards:
    // the loop ends at the first tap beyond that reach, which gives nothing. Most of a picture is
    // blurred far less than the largest radius, so most pixels take a few taps instead of all.
    float within = _BlurParams.w > 0.5 ? radius : (max(s, 0.0) + 0.01) * radius + 1.0;
    // The pixel itself, then taps on a sunflower spiral filling the disc of the largest radius.
    vec3 sum = centre.rgb;
    float weight = 1.0;
    float nearSpread = max(-s, 0.0);
    for (int i = 0; i < taps; ++i) {
        float fi = float(i) + 0.5;
        float r = sqrt(fi / float(taps)) * radius;
        if (r > within) break;
        float angle = fi * 2.39996323;
        vec2 offset = vec2(cos(angle), sin(angle)) * r;
        vec4 tap = texture(_MainTex, uv + offset * _TexelSize.xy);
        float ts = tap.a * 2.0 - 1.0;
        // How far the tap's blur reaches, in texels; behind this pixel, no further than its own.
        float reach = ts < 0.0 ? -ts * radius : min(ts, max(s, 0.0)) * radius;
        float w = clamp(reach - r + 1.0, 0.0, 1.0);
        sum += tap.rgb * w;
        weight += w;
        if (ts < 0.0) nearSpread = max(nearSpread, -ts * w);
    }
    color = vec4(sum / weight, clamp(nearSpread * _BlurParams.z, 0.0, 1.0));
}
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
uniform sampler2D _BlurredTex;
uniform vec4 _BlurParams;  // largest radius in pixels of this picture
in vec2 uv;
out vec4 color;
void main() {
    vec4 sharp = texture(_MainTex, uv);
    vec4 blurred = texture(_BlurredTex, uv);
    float s = sharp.a * 2.0 - 1.0;
    // Sharp while the blur is under a pixel, blurred from two.
    float amount = clamp(abs(s) * _BlurParams.x - 1.0, 0.0, 1.0);
    amount = max(amount, blurred.a);
    color = vec4(mix(sharp.rgb, blurred.rgb, amount), 1.0);
}

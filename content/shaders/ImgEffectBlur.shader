// The capture blur, three full-screen passes over a picture, spread by _DownSampleValue (in texels of
// the picture each pass reads):
//   0 down-sampling: four bilinear taps on the diagonals, averaged
//   1 vertical blur: seven gaussian taps
//   2 horizontal blur: the same across
shader "Hidden/ImgEffectBlur"
queue Overlay
property _MainTex texture white
property _DownSampleValue float 1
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
uniform float _DownSampleValue;
in vec2 uv;
out vec4 color;
void main() {
    vec2 h = _DownSampleValue / vec2(textureSize(_MainTex, 0));
    color = (texture(_MainTex, uv + vec2(-h.x, -h.y)) + texture(_MainTex, uv + vec2(h.x, -h.y)) +
             texture(_MainTex, uv + vec2(-h.x, h.y)) + texture(_MainTex, uv + vec2(h.x, h.y))) * 0.25;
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
uniform float _DownSampleValue;
in vec2 uv;
out vec4 color;
const float weights[4] = float[4](0.324, 0.232, 0.0855, 0.0205);
void main() {
    vec2 step = vec2(0.0, _DownSampleValue / float(textureSize(_MainTex, 0).y));
    vec4 sum = texture(_MainTex, uv) * weights[0];
    for (int i = 1; i < 4; ++i)
        sum += (texture(_MainTex, uv + step * float(i)) + texture(_MainTex, uv - step * float(i))) * weights[i];
    color = sum;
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
uniform float _DownSampleValue;
in vec2 uv;
out vec4 color;
const float weights[4] = float[4](0.324, 0.232, 0.0855, 0.0205);
void main() {
    vec2 step = vec2(_DownSampleValue / float(textureSize(_MainTex, 0).x), 0.0);
    vec4 sum = texture(_MainTex, uv) * weights[0];
    for (int i = 1; i < 4; ++i)
        sum += (texture(_MainTex, uv + step * float(i)) + texture(_MainTex, uv - step * float(i))) * weights[i];
    color = sum;
}

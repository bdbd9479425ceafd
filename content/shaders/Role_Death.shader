// A dead character: its texture (_BassRGB) drained of colour and dissolved in blotches. Where a fixed
// noise over the texture lies above _Alpha the body is gone, with a glowing rim round each hole, so 1
// keeps it whole, 0.5 (the death look) eats half of it, and 0 takes all of it.
shader "JW/Role/Role_Death"
queue AlphaTest
property _BassRGB texture white
property _Alpha float 0.5
property _EdgeColor color 1 0.45 0.1 1
property _EdgeWidth float 0.08
pass
cull back
zwrite on
ztest lequal
#pragma vertex
out vec2 uv;
out vec3 worldNormal;
uniform vec4 _BassRGB_ST;
void main() {
    uv = kiln_UV * _BassRGB_ST.xy + _BassRGB_ST.zw;
    worldNormal = normalize(mat3(transpose(kiln_WorldToObject)) * kiln_Normal);
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform sampler2D _BassRGB;
uniform float _Alpha;
uniform vec4 _EdgeColor;
uniform float _EdgeWidth;
in vec2 uv;
in vec3 worldNormal;
out vec4 fragColor;
float Hash(vec2 cell) {
    return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
}
// Value noise: hashed corners of a grid cell, blended smoothly.
float Noise(vec2 at) {
    vec2 cell = floor(at);
    vec2 f = fract(at);
    vec2 s = f * f * (3.0 - 2.0 * f);
    float a = Hash(cell), b = Hash(cell + vec2(1.0, 0.0));
    float c = Hash(cell + vec2(0.0, 1.0)), d = Hash(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, s.x), mix(c, d, s.x), s.y);
}
void main() {
    float n = 0.65 * Noise(uv * 6.0) + 0.35 * Noise(uv * 13.0 + 7.0);
    if (n > _Alpha) discard;
    vec4 albedo = texture(_BassRGB, uv);
    float grey = dot(albedo.rgb, vec3(0.299, 0.587, 0.114));
    float diffuse = max(dot(normalize(worldNormal), kiln_LightDirection.xyz), 0.0);
    vec3 body = vec3(grey) * 0.6 * (kiln_Ambient.rgb + kiln_LightColor.rgb * diffuse);
    float rim = 1.0 - smoothstep(0.0, max(_EdgeWidth, 1e-4), _Alpha - n);
    fragColor = vec4(mix(body, _EdgeColor.rgb, rim), 1.0);
}

// Particles as billboards: each corner's position is the particle's centre, and its normal's x and y
// the corner's offset in view space (half the size, turned by the particle's rotation). The texture
// times the material's colour and the particle's colour, blended over what is behind.
shader "Kiln/Particle"
queue Transparent
property _Color color 1 1 1 1
property _MainTex texture white
pass
blend SrcAlpha OneMinusSrcAlpha
cull off
zwrite off
ztest lequal
#pragma vertex
out vec2 uv;
out vec4 tint;
void main() {
    uv = kiln_UV;
    tint = kiln_Color;
    vec4 centre = kiln_MatrixV * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    gl_Position = kiln_MatrixP * (centre + vec4(kiln_Normal.xy, 0.0, 0.0));
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 tint;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, uv) * _Color * tint;
}

// Glyphs from a font's atlas: the vertex colour, with the atlas's coverage as alpha.
shader "Kiln/Text"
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
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    tint = kiln_Color;
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 tint;
out vec4 fragColor;
void main() {
    vec4 colour = tint * _Color;
    fragColor = vec4(colour.rgb, colour.a * texture(_MainTex, uv).a);
}

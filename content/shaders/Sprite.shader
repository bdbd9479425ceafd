// Sprites: the sprite's texture times the material's colour and the renderer's (the vertex colour),
// blended over what is behind, both sides drawn so that mirrored sprites show.
shader "Kiln/Sprite"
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
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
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

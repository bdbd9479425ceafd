// Particles as billboards: each corner's position is the particle's centre, and its normal's x and y
// the corner's offset in view space (half the size, turned by the particle's rotation). The texture
// times the material's colour and the particle's colour, blended over what is behind.
// Fragments whose world x and y lie outside _Clip (min x, min y, max x, max y) are not drawn: a clip
// mask sets it to keep what is inside a scrolling area; by default it holds everything.
shader "Kiln/Particle"
queue Transparent
property _Color color 1 1 1 1
property _MainTex texture white
property _Clip vector -1e+30 -1e+30 1e+30 1e+30
pass
blend SrcAlpha OneMinusSrcAlpha
cull off
zwrite off
ztest lequal
#pragma vertex
out vec2 clipAt;
out vec2 uv;
out vec4 tint;
void main() {
    uv = kiln_UV;
    tint = kiln_Color;
    vec4 world = kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    vec4 centre = kiln_MatrixV * world;
    // The corner's offset in view space, turned back into the world (the view only turns and moves).
    clipAt = world.xy + (transpose(mat3(kiln_MatrixV)) * vec3(kiln_Normal.xy, 0.0)).xy;
    gl_Position = kiln_MatrixP * (centre + vec4(kiln_Normal.xy, 0.0, 0.0));
}
#pragma fragment
uniform vec4 _Clip;
in vec2 clipAt;
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 tint;
out vec4 fragColor;
void main() {
    if (clipAt.x < _Clip.x || clipAt.y < _Clip.y || clipAt.x > _Clip.z || clipAt.y > _Clip.w) discard;
    fragColor = texture(_MainTex, uv) * _Color * tint;
}

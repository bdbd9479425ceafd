// A colour times a texture, without light; on a light-mapped renderer times its light map too.
// Fragments whose world x and y lie outside _Clip (min x, min y, max x, max y) are not drawn: a clip
// mask sets it to keep what is inside a scrolling area; by default it holds everything.
shader "Kiln/Unlit"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
property _Clip vector -1e+30 -1e+30 1e+30 1e+30
keywords LIGHTMAP_ON
pass
cull back
zwrite on
ztest lequal
#pragma vertex
out vec2 clipAt;
out vec2 uv;
out vec4 tint;
#ifdef LIGHTMAP_ON
out vec2 lightmapUV;
#endif
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef LIGHTMAP_ON
    lightmapUV = kiln_UV2 * kiln_LightmapST.xy + kiln_LightmapST.zw;
#endif
    tint = kiln_Color;
    vec4 world = kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    clipAt = world.xy;
    gl_Position = kiln_MatrixVP * world;
}
#pragma fragment
uniform vec4 _Clip;
in vec2 clipAt;
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 tint;
#ifdef LIGHTMAP_ON
in vec2 lightmapUV;
#endif
out vec4 fragColor;
void main() {
    if (clipAt.x < _Clip.x || clipAt.y < _Clip.y || clipAt.x > _Clip.z || clipAt.y > _Clip.w) discard;
    fragColor = texture(_MainTex, uv) * _Color * tint;
#ifdef LIGHTMAP_ON
    fragColor.rgb *= texture(kiln_Lightmap, lightmapUV).rgb;
#endif
}

// Scenery lit by a blend of two light maps that the scene publishes as global values: "_LightMap0",
// "_LightMap1" and "_LightBlend" (0: the first map alone, 1: the second). Both maps are read at the
// renderer's light map coordinates (its second texture coordinates under its light map scale and
// offset); a map that is not set counts as full light.
shader "JW/Scene/LightmapBlend"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
pass
cull back
zwrite on
ztest lequal
#pragma vertex
out vec2 uv;
out vec2 lightmapUV;
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    lightmapUV = kiln_UV2 * kiln_LightmapST.xy + kiln_LightmapST.zw;
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightMap0;
uniform sampler2D _LightMap1;
uniform float _LightBlend;
in vec2 uv;
in vec2 lightmapUV;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 light = mix(texture(_LightMap0, lightmapUV).rgb, texture(_LightMap1, lightmapUV).rgb,
                     clamp(_LightBlend, 0.0, 1.0));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}

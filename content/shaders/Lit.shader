// Diffuse light from the scene's directional light, plus the ambient colour; on a light-mapped
// renderer the baked light of its light map instead.
shader "Kiln/Lit"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
keywords LIGHTMAP_ON
pass
cull back
zwrite on
ztest lequal
#pragma vertex
out vec2 uv;
out vec3 worldNormal;
#ifdef LIGHTMAP_ON
out vec2 lightmapUV;
#endif
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
#ifdef LIGHTMAP_ON
    lightmapUV = kiln_UV2 * kiln_LightmapST.xy + kiln_LightmapST.zw;
#endif
    worldNormal = normalize(mat3(transpose(kiln_WorldToObject)) * kiln_Normal);
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
#ifdef LIGHTMAP_ON
in vec2 lightmapUV;
#endif
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
#ifdef LIGHTMAP_ON
    fragColor = vec4(albedo.rgb * texture(kiln_Lightmap, lightmapUV).rgb, albedo.a);
#else
    float diffuse = max(dot(normalize(worldNormal), kiln_LightDirection.xyz), 0.0);
    fragColor = vec4(albedo.rgb * (kiln_Ambient.rgb + kiln_LightColor.rgb * diffuse), albedo.a);
#endif
}

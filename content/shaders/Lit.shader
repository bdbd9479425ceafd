// Diffuse light from the scene's directional light, plus the ambient colour.
shader "Kiln/Lit"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
pass
cull back
zwrite on
ztest lequal
#pragma vertex
out vec2 uv;
out vec3 worldNormal;
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = normalize(mat3(transpose(kiln_WorldToObject)) * kiln_Normal);
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    float diffuse = max(dot(normalize(worldNormal), kiln_LightDirection.xyz), 0.0);
    fragColor = vec4(albedo.rgb * (kiln_Ambient.rgb + kiln_LightColor.rgb * diffuse), albedo.a);
}

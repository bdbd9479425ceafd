// A character shown in the UI: an outline first, its back faces pushed out along the normals by
// _OutlineWidth (object units) in _OutlineColor, then the lit texture over it.
shader "JW/Role/Role_Outline_UI"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
property _OutlineColor color 1 0.85 0.3 1
property _OutlineWidth float 0.04
pass Outline
cull front
zwrite on
ztest lequal
#pragma vertex
uniform float _OutlineWidth;
void main() {
    vec3 pushed = kiln_Position + normalize(kiln_Normal) * _OutlineWidth;
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(pushed, 1.0);
}
#pragma fragment
uniform vec4 _OutlineColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(_OutlineColor.rgb, 1.0);
}
pass Base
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

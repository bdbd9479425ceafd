// A character that is there but not seen (stealth): only a faint rim where its silhouette meets the
// view, and nothing written to depth, so that what stands behind it shows through.
shader "JW/Character/Hiden"
queue Transparent
property _MainTex texture white
property _RimColor color 0.7 0.85 1 0.35
pass
blend SrcAlpha OneMinusSrcAlpha
cull back
zwrite off
ztest lequal
#pragma vertex
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
uniform vec4 _MainTex_ST;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = normalize(mat3(transpose(kiln_WorldToObject)) * kiln_Normal);
    vec4 world = kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    worldPosition = world.xyz;
    gl_Position = kiln_MatrixVP * world;
}
#pragma fragment
uniform vec4 _RimColor;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
out vec4 fragColor;
void main() {
    vec3 eye = -(transpose(mat3(kiln_MatrixV)) * kiln_MatrixV[3].xyz);
    float edge = 1.0 - max(dot(normalize(worldNormal), normalize(eye - worldPosition)), 0.0);
    fragColor = vec4(_RimColor.rgb, _RimColor.a * edge * edge * texture(_MainTex, uv).a);
}

// The player's own character with the coloured rim, drawn after its see-through silhouette.
shader "JW/Role/Role_Outline_Color_me"
queue Geometry+20
property _Color color 1 1 1 1
property _MainTex texture white
property _OutlineColor color 1 0.78 0.3 1
property _OutlineWidth float 0.02
pass
cull front
zwrite on
ztest lequal
#pragma vertex
uniform float _OutlineWidth;
void main() {
    // The hull: the body pushed out along its normals, drawn from behind so that only its rim shows.
    vec4 world = kiln_ObjectToWorld * vec4(kiln_Position + normalize(kiln_Normal) * _OutlineWidth, 1.0);
    gl_Position = kiln_MatrixVP * world;
}
#pragma fragment
uniform vec4 _OutlineColor;
out vec4 fragColor;
void main() {
    fragColor = _OutlineColor;
}
pass
cull back
zwrite on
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
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
out vec4 fragColor;
void main() {
    vec3 light = normalize(vec3(0.4, 0.8, -0.45));
    float lit = 0.55 + 0.45 * max(dot(normalize(worldNormal), light), 0.0);
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * lit, albedo.a);
}

// The player's own character: the role look, drawn after the x-ray silhouette (Geometry+10) so that
// the silhouette shows only where something else hides the body, never over the body itself. The
// glows are those of JW/Role/Role.
shader "JW/Role/Role_Me"
queue Geometry+20
property _Color color 1 1 1 1
property _MainTex texture white
property _RimColor color 1 1 1 1
property _Falloff_range float 1
property _SoftColor color 1 0.75 0.25 1
property _Soft float 1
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
uniform vec4 _RimColor;
uniform float _Falloff_range;
uniform vec4 _SoftColor;
uniform float _Soft;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 normal = normalize(worldNormal);
    float diffuse = max(dot(normal, kiln_LightDirection.xyz), 0.0);
    vec3 lit = albedo.rgb * (kiln_Ambient.rgb + kiln_LightColor.rgb * diffuse);
    // The camera sits at -R * t of the view matrix [R | t].
    vec3 eye = -(transpose(mat3(kiln_MatrixV)) * kiln_MatrixV[3].xyz);
    float edge = 1.0 - max(dot(normal, normalize(eye - worldPosition)), 0.0);
    float hit = clamp(edge - _Falloff_range, 0.0, 1.0);
    float armour = clamp(edge - _Soft, 0.0, 1.0);
    fragColor = vec4(lit + _RimColor.rgb * hit + _SoftColor.rgb * armour, albedo.a);
}

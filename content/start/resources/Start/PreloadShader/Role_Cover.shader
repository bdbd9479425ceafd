// A character covered by one colour (frozen, petrified): the cover colour over the lit body, as much as
// _CoverAmount says, the texture's alpha kept.
shader "JW/Role/Role_Cover"
queue Geometry
property _Color color 1 1 1 1
property _MainTex texture white
property _CoverColor color 0.55 0.8 1 1
property _CoverAmount float 0.7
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
uniform vec4 _CoverColor;
uniform float _CoverAmount;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
out vec4 fragColor;
void main() {
    vec3 light = normalize(vec3(0.4, 0.8, -0.45));
    float lit = 0.55 + 0.45 * max(dot(normalize(worldNormal), light), 0.0);
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(mix(albedo.rgb, _CoverColor.rgb, clamp(_CoverAmount, 0.0, 1.0)) * lit, albedo.a);
}

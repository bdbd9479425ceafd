// The player's see-through silhouette: drawn only where something nearer hides the body (depth test
// "greater"), after the scene's opaque objects and before the player's own look (JW/Role/Role_Me). The
// colour is strongest at the silhouette's edge; the texture's alpha cuts it as it cuts the body.
shader "JW/Role/Role_XRay"
queue Geometry+10
property _XRayColor color 0.3 0.65 1 0.65
property _MainTex texture white
pass
blend SrcAlpha OneMinusSrcAlpha
cull back
zwrite off
ztest greater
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
uniform vec4 _XRayColor;
uniform sampler2D _MainTex;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
out vec4 fragColor;
void main() {
    vec3 eye = -(transpose(mat3(kiln_MatrixV)) * kiln_MatrixV[3].xyz);
    float edge = 1.0 - max(dot(normalize(worldNormal), normalize(eye - worldPosition)), 0.0);
    float alpha = _XRayColor.a * (0.6 + 0.4 * edge) * texture(_MainTex, uv).a;
    fragColor = vec4(_XRayColor.rgb, alpha);
}

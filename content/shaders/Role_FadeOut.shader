// A character fading out: the lit texture blended over the scene with _Alpha, which the material
// effects lower from 1 to 0 over the fade's time.
shader "JW/Role/Role_FadeOut"
queue Transparent
property _Color color 1 1 1 1
property _MainTex texture white
property _Alpha float 1
pass
blend SrcAlpha OneMinusSrcAlpha
cull back
zwrite off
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
uniform float _Alpha;
in vec2 uv;
in vec3 worldNormal;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    float diffuse = max(dot(normalize(worldNormal), kiln_LightDirection.xyz), 0.0);
    vec3 lit = albedo.rgb * (kiln_Ambient.rgb + kiln_LightColor.rgb * diffuse);
    fragColor = vec4(lit, albedo.a * clamp(_Alpha, 0.0, 1.0));
}

// Grass that sways in the wind. The map publishes the global values "_WaveAndDistance" (x, y: wave
// phases that grow with time; z: how far the grass sways) and the camera's axes "_P9CamRight",
// "_P9CamUp" and "_P9CamForward". A blade bends along the camera's right axis, the more the higher its
// vertex (the first texture coordinate's v: 0 at the root, 1 at the tip), by up to _WaveScale world
// units at a sway of 1. Fragments whose alpha is below _Cutoff are not drawn.
shader "JW/Scene/WavingGrass"
queue AlphaTest
property _Color color 1 1 1 1
property _MainTex texture white
property _Cutoff float 0.5
property _WaveScale float 0.2
pass
cull off
zwrite on
ztest lequal
#pragma vertex
out vec2 uv;
out vec4 tint;
uniform vec4 _MainTex_ST;
uniform vec4 _WaveAndDistance;
uniform vec4 _P9CamRight;
uniform float _WaveScale;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    tint = kiln_Color;
    vec4 world = kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    // Neighbouring blades sway a little out of step.
    float phase = 6.2831853 * (_WaveAndDistance.x + 0.1 * world.x + 0.07 * world.z);
    float sway = (sin(phase) + 0.5 * sin(2.0 * phase + 6.2831853 * _WaveAndDistance.y)) / 1.5;
    world.xyz += _P9CamRight.xyz * (sway * _WaveAndDistance.z * _WaveScale * kiln_UV.y);
    gl_Position = kiln_MatrixVP * world;
}
#pragma fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Cutoff;
in vec2 uv;
in vec4 tint;
out vec4 fragColor;
void main() {
    vec4 color = texture(_MainTex, uv) * _Color * tint;
    if (color.a < _Cutoff) discard;
    fragColor = color;
}

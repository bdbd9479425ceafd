// UI graphics: a texture times the vertex colour and the material's tint, drawn over what is behind.
// Grey mode and the overlay colour come in vertex channels that canvases enable for the elements that
// use them: the overlay's red, green and blue in the normal, its alpha and the grey flag in the second
// texture coordinate. Without those channels the normal is (0, 0, -1) and the coordinate (0, 0): no
// overlay and no grey. A normal whose blue is below 0 is that default and carries no overlay (texts
// set the coordinate to (1, grey) and leave the normal).
// Masks set the stencil properties; wholly transparent fragments write nothing, so that a mask takes
// the shape of its sprite.
shader "UI/Default"
queue Transparent
property _Color color 1 1 1 1
property _MainTex texture white
property _StencilComp float 8
property _Stencil float 0
property _StencilOp float 0
property _StencilWriteMask float 255
property _StencilReadMask float 255
property _ColorMask float 15
pass
blend SrcAlpha OneMinusSrcAlpha
cull off
zwrite off
ztest always
stencil ref _Stencil comp _StencilComp pass _StencilOp readmask _StencilReadMask writemask _StencilWriteMask
colormask _ColorMask
#pragma vertex
out vec2 uv;
out vec4 tint;
out vec4 overlay;
out float grey;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
void main() {
    uv = kiln_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    tint = kiln_Color * _Color;
    overlay = vec4(kiln_Normal, kiln_Normal.z < 0.0 ? 0.0 : kiln_UV2.x);
    grey = kiln_UV2.y;
    gl_Position = kiln_MatrixVP * kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
in vec2 uv;
in vec4 tint;
in vec4 overlay;
in float grey;
out vec4 fragColor;
void main() {
    vec4 color = texture(_MainTex, uv) * tint;
    if (color.a < 0.001) discard;
    // The overlay replaces the colour by its own alpha; grey then takes the luminance.
    color.rgb = mix(color.rgb, overlay.rgb, clamp(overlay.a, 0.0, 1.0));
    if (grey > 0.5) color.rgb = vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = color;
}

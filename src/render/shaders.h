#pragma once
// GLSL ES 3.00 sources of every program the renderer uses.

namespace render::shaders {

// Meshes, instanced: per-instance model matrix, colour, uv scale/offset, texture layer and emission.
inline const char* kMeshVs = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
layout(location=7) in vec4 iColor;
layout(location=8) in vec4 iUvST;
layout(location=9) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFog;       // start, end, on
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vAmb;           // colour lit by ambient and emission; alpha
out vec4 vSun;           // colour lit by the unshadowed sun; w: fog amount
out vec4 vLight;         // shadow map position; w: texture layer
// Lighting is per vertex: faces are flat or gently curved, so this is close to
// per-pixel and keeps the software rasteriser fast. Only the shadow is per pixel.
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  mat3 r = mat3(m);
  // Inverse-transpose of rotation*scale without an inverse: divide by the squared scale.
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  vec3 n = normalize(r * (aNormal / max(s2, vec3(1e-8))));
  vec3 toCam = uCamPos - w.xyz;
  // Seen from behind (planes, rings): light the side that faces the camera.
  if (dot(n, toCam) < 0.0) n = -n;
  float ndl = max(dot(n, -uSunDir), 0.0);
  float emission = iParams.y;
  vAmb = vec4(iColor.rgb * mix(uAmbient * (0.8 + 0.2 * n.y), vec3(1.0), emission), iColor.a);
  float fog = uFog.z * clamp((length(toCam) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  vSun = vec4(iColor.rgb * uSunColor * ndl * (1.0 - emission), fog);
  vUv = aUv * iUvST.xy + iUvST.zw;
  vec4 l = uLightVP * w;
  vLight = vec4(l.xyz * 0.5 + 0.5, iParams.x);
  gl_Position = uViewProj * w;
}
)";

// Compiled with TEXTURED and SHADOWED set to 0 or 1: the software rasteriser pays for
// every branch, so untextured meshes and views without shadows get their own programs.
inline const char* kMeshFsBody = R"(
precision highp float;
precision mediump sampler2DArray;
precision mediump sampler2DShadow;
uniform sampler2DArray uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uFogColor;
in vec2 vUv;
in vec4 vAmb;
in vec4 vSun;
in vec4 vLight;
out vec4 fragColor;
void main() {
#if TEXTURED
  vec4 tex = texture(uTex, vec3(vUv, vLight.w));
#else
  vec4 tex = vec4(1.0);
#endif
#if SHADOWED
  // One unfiltered tap: a hard edge, the cheapest lookup there is.
  float sh = texture(uShadow, vec3(vLight.xy, min(vLight.z - 0.0015, 1.0)));
#else
  float sh = 1.0;
#endif
  vec3 lit = tex.rgb * (vAmb.rgb + vSun.rgb * sh);
  fragColor = vec4(mix(lit, uFogColor, vSun.w), tex.a * vAmb.a);
}
)";

inline const char* kShadowVs = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

inline const char* kShadowFs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Full-screen sky gradient, coloured per vertex of a coarse screen grid: the software
// rasteriser then only interpolates a colour per pixel.
constexpr int kSkyCols = 8, kSkyRows = 16;
inline const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
const int kCols = 8, kRows = 16;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(cell % kCols + dx) / float(kCols), float(cell / kCols + dy) / float(kRows)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float y = dir.y;
  vColor = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uGround, clamp(-y * 6.0, 0.0, 1.0));
  gl_Position = vec4(p, 0.999999, 1.0);
}
)";

inline const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Camera-facing particle sprites: soft round dots.
inline const char* kParticleVs = R"(#version 300 es
layout(location=0) in vec2 aCorner;
layout(location=1) in vec4 iPosSize;
layout(location=2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 w = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vCorner = aCorner * 2.0;
  vColor = iColor;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

inline const char* kParticleFs = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = dot(vCorner, vCorner);
  if (d > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - d * d));
}
)";

// UI: one vertex batch for every widget, drawn in runs of one kind each. A kind is
// its own program (the source below with KIND defined): the software rasteriser runs
// every side of a branch, so one shader for all kinds would pay for all of them.
// Kinds: 0 rounded rectangle, 1 distance-field glyph or icon from the atlas,
// 2 minimap texture in a circle, 3 circle outline.
inline const char* kUiVs = R"(#version 300 es
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
layout(location=3) in vec4 aShape;   // local position from the centre (px), half size (px)
layout(location=4) in vec2 aParams;  // corner radius or line width (px), kind
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
flat out float vRadius;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vRadius = aParams.x;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline const char* kUiFsBody = R"(
precision highp float;
uniform sampler2D uAtlas;
uniform sampler2D uMinimap;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
flat in float vRadius;
out vec4 fragColor;
float roundBox(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 c = vColor;
#if KIND == 0
  float r = min(vRadius, min(vShape.z, vShape.w));
  float a = clamp(0.5 - roundBox(vShape.xy, vShape.zw, r), 0.0, 1.0);
#elif KIND == 1
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d), 1e-4) * 0.7;
  float a = smoothstep(0.5 - w, 0.5 + w, d);
#elif KIND == 2
  float rad = min(vShape.z, vShape.w);
  float a = clamp(rad - length(vShape.xy) + 0.5, 0.0, 1.0);
  c *= vec4(texture(uMinimap, vUv).rgb, 1.0);
#else
  float rad = min(vShape.z, vShape.w) - vRadius * 0.5;
  float a = clamp(vRadius * 0.5 - abs(length(vShape.xy) - rad) + 0.5, 0.0, 1.0);
#endif
  fragColor = vec4(c.rgb, c.a * a);
}
)";

}  // namespace render::shaders

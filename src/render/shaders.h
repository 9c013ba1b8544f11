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
uniform vec3 uAmbient;   // from the sky above
uniform vec3 uGroundAmbient;  // bounced up from the ground
uniform vec3 uFog;       // start, end, on
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vShade;         // encoded colour in shadow (ambient and emission); w: fog, unclamped
out vec3 vLit;           // encoded colour in full sun
out vec3 vLight;         // shadow map position
flat out vec2 vFlat;     // texture layer, alpha: one per instance, never interpolated
// Lighting is per vertex: faces are flat or gently curved, so this is close to
// per-pixel and keeps the software rasteriser fast. Only the shadow is per pixel.
// Colours arrive linear (the renderer decodes the scene's sRGB values) and light adds
// up in linear values here; what leaves is encoded. Encoding a product is the product
// of the encoded factors, so the fragment shader multiplies the stored (encoded) texel
// by the encoded light and never decodes or encodes per pixel.
// Linear to sRGB: a least-squares fit on square roots, within 2% of the curve and
// cheaper than pow().
vec3 encode(vec3 c) {
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  return 0.683285 * s1 + 0.654408 * s2 - 0.309653 * s3 - 0.028117 * c;
}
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
  // Sky above, ground below: faces turned away from the sun still read by their heading.
  vec3 ambient = mix(uGroundAmbient, uAmbient, 0.5 + 0.5 * n.y);
  vec3 amb = iColor.rgb * mix(ambient, vec3(1.0), emission);
  vec3 sun = iColor.rgb * uSunColor * ndl * (1.0 - emission);
  vec4 clip = uViewProj * w;
  // Fog by view depth (the clip w of a perspective view), left unclamped: it is then
  // affine in position, so one quad of ground needs no grid for it. Clamped per pixel.
  float fog = uFog.z * (clip.w - uFog.x) / max(uFog.y - uFog.x, 0.001);
  vShade = vec4(encode(amb), fog);
  vLit = encode(amb + sun);
  vUv = aUv * iUvST.xy + iUvST.zw;
  vec4 l = uLightVP * w;
  vLight = l.xyz * 0.5 + 0.5;
  vFlat = vec2(iParams.x, iColor.a);
  gl_Position = clip;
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
uniform vec3 uFogColor;  // as the scene gives it (encoded)
in vec2 vUv;
in vec4 vShade;
in vec3 vLit;
in vec3 vLight;
flat in vec2 vFlat;
out vec4 fragColor;
void main() {
#if TEXTURED
  vec4 tex = texture(uTex, vec3(vUv, vFlat.x));
#else
  vec4 tex = vec4(1.0);
#endif
#if SHADOWED
  // One compare with linear filtering: the sampler blends the four nearest results,
  // a soft edge without stair steps for the price of one lookup.
  float ref = min(vLight.z - 0.0015, 1.0);
  vec3 light = mix(vShade.rgb, vLit, texture(uShadow, vec3(vLight.xy, ref)));
#else
  vec3 light = vLit;
#endif
  fragColor = vec4(mix(min(tex.rgb * light, 1.0), uFogColor, clamp(vShade.w, 0.0, 1.0)), tex.a * vFlat.y);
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
// rasteriser then only interpolates a colour per pixel. The band at the horizon and
// everything below it take the fog colour, so fogged distance meets the sky without
// a seam; a broad glow brightens the sky towards the sun. skyFirstRow (renderer.cpp) works
// out the same horizon band and glow on the CPU to skip rows: change both together.
constexpr int kSkyCols = 12, kSkyRows = 16;
inline const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;       // linear colours
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec3 vColor;
const int kCols = 12, kRows = 16;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(cell % kCols + dx) / float(kCols), float(cell / kCols + dy) / float(kRows)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCamPos);
  float y = dir.y;
  vec3 c = mix(uHorizon, uTop, sqrt(max(y, 0.0)));
  c = mix(uGround, c, smoothstep(0.0, 0.14, y));
  float s = max(dot(dir, uToSun), 0.0);
  c += uSunColor * (0.18 * s * s * s * s + 0.25 * pow(s, 24.0)) * smoothstep(-0.1, 0.1, uToSun.y);
  vColor = pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
  gl_Position = vec4(p, 0.999999, 1.0);
}
)";

inline const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc and its close glow: one small screen-aligned square behind everything
// (drawn after the sky at the sky's depth, so anything in front hides it).
inline const char* kSunVs = R"(#version 300 es
uniform vec4 uRect;  // centre and half size in clip units
out vec2 vLocal;
void main() {
  vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : -1.0, gl_VertexID >= 2 ? 1.0 : -1.0);
  vLocal = c;
  gl_Position = vec4(uRect.xy + c * uRect.zw, 0.999999, 1.0);
}
)";

inline const char* kSunFs = R"(#version 300 es
precision mediump float;
uniform vec3 uColor;  // sRGB
in vec2 vLocal;
out vec4 fragColor;
void main() {
  float d = length(vLocal);
  float disc = 1.0 - smoothstep(0.17, 0.2, d);
  float glow = max(1.0 - d, 0.0);
  float a = max(disc, 0.45 * glow * glow * glow);
  fragColor = vec4(uColor * a, a);  // premultiplied
}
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
// 2 minimap texture in a circle with a white rim (its width in the radius slot).
inline const char* kUiVs = R"(#version 300 es
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
layout(location=3) in vec4 aShape;   // local position from the centre (px), half size (px)
layout(location=4) in vec2 aParams;  // corner radius or line width (px), kind
uniform vec2 uScreen;
// All corners of a quad share its colour, size and radius: flat, so the rasteriser
// interpolates only the position inside the quad and the atlas coordinate. Each kind's
// program keeps only the outputs its fragment shader reads.
out vec2 vUv;
flat out vec4 vColor;
out vec2 vLocal;
flat out vec3 vBox;  // half size (px), corner radius or rim width (px)
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aShape.xy;
  vBox = vec3(aShape.zw, aParams.x);
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline const char* kUiFsBody = R"(
precision highp float;
uniform sampler2D uAtlas;
uniform sampler2D uMinimap;
in vec2 vUv;
flat in vec4 vColor;
in vec2 vLocal;
flat in vec3 vBox;
out vec4 fragColor;
float roundBox(vec2 p, vec2 h, float r) {
  vec2 q = abs(p) - h + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 c = vColor;
#if KIND == 0
  float r = min(vBox.z, min(vBox.x, vBox.y));
  float a = clamp(0.5 - roundBox(vLocal, vBox.xy, r), 0.0, 1.0);
#elif KIND == 1
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d), 1e-4) * 0.7;
  float a = smoothstep(0.5 - w, 0.5 + w, d);
#else
  // The rim in the same pass: a second circle over the map cost as much again to blend.
  float inside = min(vBox.x, vBox.y) - length(vLocal);
  float a = clamp(inside + 0.5, 0.0, 1.0);
  float rim = clamp(vBox.z - inside + 0.5, 0.0, 1.0);
  c.rgb = mix(c.rgb * texture(uMinimap, vUv).rgb, vec3(1.0), 0.9 * rim);
#endif
  fragColor = vec4(c.rgb, c.a * a);
}
)";

}  // namespace render::shaders

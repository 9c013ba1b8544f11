#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"
#include "platform/jobs.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "render/gl_util.h"
#include "render/renderer_impl.h"
#include "render/shaders.h"
#include "render/textures.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace render {

using eng::Mat4;
using eng::Vec3;

namespace {
// Emission stops at this many live particles and resumes as old ones die; particles refused in
// between are not made up later.
constexpr int kMaxParticlesPerSystem = 2000;

// Points attributes 3 to 9 at seven consecutive vec4s (112 bytes): the matrix's four columns,
// colour, texture transform and parameters. `base` is a byte offset into the bound array buffer.
// ES 3.0 has no base-instance draw, so moving these pointers is how a draw starts at a later
// instance. The mesh's VAO and the pass's buffer must be bound beforehand.
void setInstanceAttribs(GLintptr base) {
  const GLsizei stride = sizeof(MeshInstance);
  for (int k = 0; k < 7; ++k) {
    const GLuint loc = static_cast<GLuint>(3 + k);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + k * 16));
  }
}

// Scene colours are sRGB; light is added and mixed in linear values.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Drops alpha, which is coverage and not light.
Vec3 linear(const eng::Color& c) { return {toLinear(c.r), toLinear(c.g), toLinear(c.b)}; }

// Packs one object for the GPU. Alpha is copied unconverted because the sRGB curve applies to
// colour alone. params[2] starts at zero and is later used by collectMeshes as its sort key.
void instanceFrom(MeshInstance& in, const Mat4& m, const eng::Material& mat, int layer) {
  std::memcpy(in.m, glm::value_ptr(m), sizeof in.m);
  in.color[0] = toLinear(mat.color.r), in.color[1] = toLinear(mat.color.g), in.color[2] = toLinear(mat.color.b), in.color[3] = mat.color.a;
  in.uvst[0] = mat.tiling.x, in.uvst[1] = mat.tiling.y, in.uvst[2] = mat.offset.x, in.uvst[3] = mat.offset.y;
  in.params[0] = static_cast<float>(layer), in.params[1] = std::clamp(mat.emission, 0.0f, 1.0f), in.params[2] = 0, in.params[3] = 0;
}

}  // namespace

Renderer::Renderer() : d_(std::make_unique<Impl>()) {
  Impl* d = d_.get();
  d->atlasReady = d->atlas.start();
  d->texturesReady = startTextureLayers();
}
Renderer::~Renderer() = default;

// Problems found while collecting meshes come back every frame, so each distinct text is
// remembered and logged a single time.
void Renderer::Impl::warnOnce(eng::Engine& e, const std::string& what) {
  if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
  warned.push_back(what);
  e.log.warning("renderer: " + what);
}

bool Renderer::init(std::string& error) {
  // Taking a future's result leaves it invalid, so once initGl has collected the atlas this test
  // refuses a second set-up.
  if (!d_->atlasReady.valid()) {
    error = "the renderer was set up already";
    return false;
  }
  if (!d_->initGl(error)) return false;
  const GLubyte* r = glGetString(GL_RENDERER);
  glRenderer = r ? reinterpret_cast<const char*>(r) : "unknown";
  return true;
}

bool Renderer::buildProgramAhead(int n) {
  constexpr int kPrograms = 6 + Gpu::kUiKinds;  // the bits of Impl::ready, kMeshPrograms up to the last UI kind
  static_assert(Impl::kUiProgram << (Gpu::kUiKinds - 1) == 1u << (kPrograms - 1));
  if (n < 0 || n >= kPrograms) return false;
  d_->ready(1u << n);
  d_->failedPrograms &= ~(1u << n);  // tried again, and its error told, by the frame that needs it
  return true;
}

bool Renderer::recreateGpu(std::string& error) {
  Impl* d = d_.get();
  if (d->atlasReady.valid()) {
    error = "the renderer was never set up";
    return false;
  }
  d->gl = Gpu{};
  d->builtPrograms = d->failedPrograms = 0;
  d->shadowFresh = d->minimapFresh = false;
  // The atlas's and textures' pixels were given back once uploaded: made again, the same.
  d->atlasReady = eng::startJob([d] {
    Atlas fresh;
    std::string e;
    if (!fresh.build(e)) return e;
    d->atlas = std::move(fresh);
    return std::string();
  });
  d->texturesReady = startTextureLayers();
  const bool ok = d->initGl(error);
  // A set-up that stopped early leaves no job writing into the renderer behind it.
  if (d->atlasReady.valid()) d->atlasReady.wait();
  if (d->texturesReady.valid()) d->texturesReady.wait();
  return ok;
}

// Each program is built the first time a frame needs it: the first screen waits only for
// its own, and one never needed (the minimap's on the menu) costs neither time nor the
// driver's memory.
bool Renderer::Impl::ready(unsigned programs) {
  const unsigned missing = programs & ~builtPrograms;
  if (!missing) return true;
  auto& g = gl;
  std::string error;
  auto build = [&](unsigned bit, auto&& make) {
    if (!(missing & bit) || (failedPrograms & bit)) return;
    if (make()) {
      builtPrograms |= bit;
    } else {
      failedPrograms |= bit;
      if (engine) engine->log.error("renderer: " + error);
    }
  };
  for (int sh = 0; sh < 2; ++sh)
    build(kMeshPrograms << sh, [&] {
      for (int t = 0; t < 2; ++t) {
        const std::string fs = "#version 300 es\n#define TEXTURED " + std::to_string(t) + "\n#define SHADOWED " + std::to_string(sh) + "\n" + shaders::kMeshFsBody;
        MeshProgram& m = g.mesh[t][sh];
        if (!(m.id = buildProgram(shaders::kMeshVs, fs.c_str(), "mesh", error))) return false;
        auto loc = [&](const char* n) { return glGetUniformLocation(m.id, n); };
        m.viewProj = loc("uViewProj"), m.lightVP = loc("uLightVP"), m.tex = loc("uTex"), m.shadow = loc("uShadow");
        m.sunDir = loc("uSunDir"), m.sunColor = loc("uSunColor"), m.ambient = loc("uAmbient"), m.groundAmbient = loc("uGroundAmbient");
        m.fogColor = loc("uFogColor"), m.fog = loc("uFog"), m.camPos = loc("uCamPos");
        // The samplers' units never change: set once, not each frame.
        glUseProgram(m.id);
        glUniform1i(m.tex, 0);
        glUniform1i(m.shadow, 1);
      }
      return true;
    });
  auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  build(kShadowProgram, [&] {
    if (!(g.shadowProg = buildProgram(shaders::kShadowVs, shaders::kShadowFs, "shadow", error))) return false;
    g.sLightVP = u(g.shadowProg, "uLightVP");
    return true;
  });
  build(kSkyProgram, [&] {
    if (!(g.skyProg = buildProgram(shaders::kSkyVs, shaders::kSkyFs, "sky", error))) return false;
    g.kInvViewProj = u(g.skyProg, "uInvViewProj"), g.kCamPos = u(g.skyProg, "uCamPos"), g.kTop = u(g.skyProg, "uTop");
    g.kHorizon = u(g.skyProg, "uHorizon"), g.kGround = u(g.skyProg, "uGround");
    g.kToSun = u(g.skyProg, "uToSun"), g.kSunColor = u(g.skyProg, "uSunColor");
    return true;
  });
  build(kSunProgram, [&] {
    if (!(g.sunProg = buildProgram(shaders::kSunVs, shaders::kSunFs, "sun", error))) return false;
    g.sunRect = u(g.sunProg, "uRect"), g.sunColor = u(g.sunProg, "uColor");
    return true;
  });
  build(kParticleProgram, [&] {
    if (!(g.particleProg = buildProgram(shaders::kParticleVs, shaders::kParticleFs, "particle", error))) return false;
    g.pViewProj = u(g.particleProg, "uViewProj"), g.pRight = u(g.particleProg, "uRight"), g.pUp = u(g.particleProg, "uUp");
    return true;
  });
  for (int k = 0; k < Gpu::kUiKinds; ++k)
    build(kUiProgram << k, [&] {
      const std::string fs = "#version 300 es\n#define KIND " + std::to_string(k) + "\n" + shaders::kUiFsBody;
      if (!(g.uiProg[k] = buildProgram(shaders::kUiVs, fs.c_str(), "ui", error))) return false;
      glUseProgram(g.uiProg[k]);
      g.uScreen[k] = glGetUniformLocation(g.uiProg[k], "uScreen");
      glUniform1i(glGetUniformLocation(g.uiProg[k], "uAtlas"), 0);
      glUniform1i(glGetUniformLocation(g.uiProg[k], "uMinimap"), 1);
      return true;
    });
  return (programs & ~builtPrograms) == 0;
}

bool Renderer::Impl::initGl(std::string& error) {
  auto& g = gl;
  // Meshes: built once. Each pass has its own instance buffer; a draw's vertex array
  // (see Gpu::meshVao) points the instance attributes into it.
  glGenBuffers(Gpu::kPasses, g.instanceVbo);
  for (int pass = 0; pass < Gpu::kPasses; ++pass) {
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo[pass]);
    glBufferData(GL_ARRAY_BUFFER, 64 * sizeof(MeshInstance), nullptr, GL_DYNAMIC_DRAW);
    g.instanceCapacity[pass] = 64 * sizeof(MeshInstance);
  }
  for (int i = 0; i < kPrimitiveCount; ++i) {
    const MeshData m = buildPrimitive(static_cast<Primitive>(i));
    glGenBuffers(1, &g.meshVbo[i]);
    glBindBuffer(GL_ARRAY_BUFFER, g.meshVbo[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.meshIbo[i]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.meshIbo[i]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint16_t)), m.indices.data(), GL_STATIC_DRAW);
    g.meshIndexCount[i] = static_cast<GLsizei>(m.indices.size());
    float r2 = 0;
    for (const MeshVertex& p : m.vertices) r2 = std::max(r2, p.px * p.px + p.py * p.py + p.pz * p.pz);
    g.meshRadius[i] = std::sqrt(r2);
    for (int pass = 0; pass < Gpu::kPasses; ++pass) {
      glGenVertexArrays(Gpu::kParts, g.meshVao[pass][i]);
      for (int part = 0; part < Gpu::kParts; ++part) {
        glBindVertexArray(g.meshVao[pass][i][part]);
        glBindBuffer(GL_ARRAY_BUFFER, g.meshVbo[i]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.meshIbo[i]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(24));
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo[pass]);
        for (GLuint k = 3; k < 10; ++k) {
          glEnableVertexAttribArray(k);
          glVertexAttribDivisor(k, 1);
        }
        setInstanceAttribs(0);
        g.meshVaoBase[pass][i][part] = 0;
      }
    }
  }
  glBindVertexArray(0);

  // Procedural textures in one array.
  glGenTextures(1, &g.textures);
  glBindTexture(GL_TEXTURE_2D_ARRAY, g.textures);
  const int layers = textureLayerCount();
  // Stored as encoded: the mesh shader multiplies encoded texels by encoded light, so
  // the sampler has nothing to decode.
  const int levels = textureLevelCount();
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, kTextureSize, kTextureSize, layers);
  {
    const auto pixels = texturesReady.get();
    // The mip chain comes made: generating it here cost llvmpipe most of the start.
    for (int l = 0; l < layers; ++l)
      for (int k = 0; k < levels; ++k)
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, k, 0, 0, l, kTextureSize >> k, kTextureSize >> k, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels[static_cast<size_t>(l)][static_cast<size_t>(k)].data());
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // Shadow map.
  glGenTextures(1, &g.shadowTex);
  glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  // 16-bit, compared with linear filtering: each lookup is a 2x2 percentage-closer
  // filter done by the sampler, which softens the edge without stair steps.
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT16, g.shadowSize, g.shadowSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &g.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow map framebuffer is incomplete";
    return false;
  }

  // Minimap target.
  glGenTextures(1, &g.minimapTex);
  glBindTexture(GL_TEXTURE_2D, g.minimapTex);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, g.minimapSize, g.minimapSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &g.minimapDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, g.minimapDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, g.minimapSize, g.minimapSize);
  glGenFramebuffers(1, &g.minimapFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.minimapFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.minimapTex, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.minimapDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "minimap framebuffer is incomplete";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenVertexArrays(1, &g.skyVao);

  // Particles: a unit quad and per-particle data.
  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &g.particleQuad);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleQuad);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &g.particleVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<const void*>(16));
  glVertexAttribDivisor(2, 1);

  // UI: one dynamic vertex buffer.
  glGenVertexArrays(1, &g.uiVao);
  glBindVertexArray(g.uiVao);
  glGenBuffers(1, &g.uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  const GLsizei us = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<const void*>(offsetof(UiVertex, lx)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<const void*>(offsetof(UiVertex, radius)));
  glBindVertexArray(0);

  error = atlasReady.get();
  if (!error.empty()) return false;
  glGenTextures(1, &g.atlas);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Atlas::kSize, Atlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels().data());
  atlas.releasePixels();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  for (int i = 0; i < kPrimitiveCount; ++i)
    for (int t = 0; t < 2; ++t) casters[i][t].reserve(64), others[i][t].reserve(64), transparent[i][t].reserve(16);
  upload.reserve(512);
  ui.reserve(8192);
  uiRuns.reserve(512);
  uiPieces.reserve(512);
  uiGroupOf.reserve(512);
  uiGroupStart.reserve(64);
  uiGroupKinds.reserve(64);
  uiSorted.reserve(8192);
  textCps.reserve(1024);
  textColors.reserve(1024);
  particleData.reserve(1024);
  return true;
}

// ---- meshes ---------------------------------------------------------------------------------

const Renderer::Impl::World& Renderer::Impl::worldOf(const eng::GameObject& o) {
  const uint32_t s = o.id().slot;
  if (s >= worlds.size()) worlds.resize(std::max<size_t>({s + 1u, worlds.size() * 2, 1024}));
  if (worlds[s].frame == frameCount && worlds[s].made && worlds[s].gen == o.id().gen) return worlds[s];
  const eng::GameObject* p = o.parent();
  const World* parent = p ? &worldOf(*p) : nullptr;  // may grow `worlds`: index it after
  const uint64_t parentMade = parent ? parent->made : 0;
  World& w = worlds[s];
  w.frame = frameCount;
  if (w.made && w.gen == o.id().gen && w.version == o.transformVersion() && w.parentMade == parentMade) return w;
  w.m = p ? worlds[p->id().slot].m * o.localMatrix() : o.localMatrix();
  w.made = ++worldsMade;
  w.parentMade = parentMade;
  w.gen = o.id().gen;
  w.version = o.transformVersion();
  return w;
}

void Renderer::Impl::collectMeshes(eng::Engine& e, FrameStats& st) {
  ++frameCount;
  // Slots, generations and versions are one engine's own.
  if (worldsEngine != e.serial()) worlds.clear(), worldsEngine = e.serial();
  for (int i = 0; i < kPrimitiveCount; ++i)
    for (int t = 0; t < 2; ++t) casters[i][t].clear(), others[i][t].clear(), transparent[i][t].clear();
  e.findObjectsOfType<eng::MeshRenderer>(meshes);
  for (eng::MeshRenderer* mr : meshes) {
    if (!mr->enabled()) continue;
    bool knownMesh = true, knownTex = true;
    const Primitive p = primitiveFromName(mr->mesh, &knownMesh);
    if (!knownMesh) warnOnce(e, "no mesh \"" + mr->mesh + "\" (drawn as a box)");
    const int layer = textureLayer(mr->material.texture, &knownTex);
    if (!knownTex) warnOnce(e, "no texture \"" + mr->material.texture + "\" (drawn untextured)");
    if (mr->material.color.a <= 0.0f) continue;
    const int pi = static_cast<int>(p);
    // A plane lies on what it would shade: it never casts; nor does the land.
    const bool casts = mr->castShadows && p != Primitive::Plane && p != Primitive::Terrain;
    const int t = layer != 0 ? 1 : 0;
    auto& list = mr->material.color.a < 0.999f ? transparent[pi][t] : (casts ? casters[pi][t] : others[pi][t]);
    list.emplace_back();
    instanceFrom(list.back(), worldOf(mr->gameObject()).m, mr->material, layer);
    ++st.meshInstances;
  }
  // Opaque solids near to far, so nearer ones hide what is behind them before it is shaded.
  // Planes go highest first (roads before the ground they lie on, so the ground under them
  // is never shaded), and coplanar ones keep the scene's order: markings rely on it. An
  // insertion sort: stable, allocation-free, and there are only a few dozen planes.
  for (auto* list : {&others[static_cast<int>(Primitive::Plane)][0], &others[static_cast<int>(Primitive::Plane)][1]}) {
    auto& v = *list;
    for (size_t k = 1; k < v.size(); ++k)
      for (size_t j = k; j > 0 && v[j - 1].m[13] < v[j].m[13]; --j) std::swap(v[j - 1], v[j]);
  }
  if (const eng::Camera* cam = eng::Camera::main(e)) {
    const Vec3 c = cam->gameObject().position();
    auto nearFirst = [](const MeshInstance& a, const MeshInstance& b) { return a.params[2] < b.params[2]; };
    for (int i = 0; i < kPrimitiveCount; ++i) {
      if (i == static_cast<int>(Primitive::Plane)) continue;
      for (int t = 0; t < 2; ++t)
        for (auto* list : {&casters[i][t], &others[i][t]}) {
          for (MeshInstance& in : *list) {
            const float dx = in.m[12] - c.x, dy = in.m[13] - c.y, dz = in.m[14] - c.z;
            in.params[2] = dx * dx + dy * dy + dz * dz;
          }
          std::sort(list->begin(), list->end(), nearFirst);
        }
    }
  }
}

// What the shadow map and the minimap were drawn from: redrawn only when it changes. Each
// instance's hash is summed, so the order the view sorts them in does not count, nor does
// the sort key.
void Renderer::Impl::signScene() {
  // Adding the hashes makes the total independent of order while still counting duplicates; with
  // XOR two identical instances would cancel out.
  uint64_t sig = 0, n = 0;
  auto sign = [&](const std::vector<MeshInstance>& v, uint64_t list) {
    for (const MeshInstance& in : v) {
      uint32_t words[sizeof(MeshInstance) / 4];
      std::memcpy(words, &in, sizeof words);
      // The sort key holds the distance to the camera, so leaving it in would change the signature
      // whenever the camera moved.
      words[offsetof(MeshInstance, params) / 4 + 2] = 0;
      // An FNV-1a style hash over 32-bit words. The list's number goes into the starting value, so
      // an object that merely moves from one list to another, say by ceasing to cast shadows,
      // changes the result.
      uint64_t h = 1469598103934665603ull ^ list;
      for (const uint32_t w : words) h = (h ^ w) * 1099511628211ull;
      sig += h;
      ++n;
    }
  };
  for (int i = 0; i < kPrimitiveCount; ++i)
    for (int t = 0; t < 2; ++t) {
      // Three numbers per mesh and texture pair: primitive 1 untextured gets 6 for casters, 7 for
      // others and 8 for see-through.
      const uint64_t k = static_cast<uint64_t>(i * 2 + t) * 3;
      sign(casters[i][t], k), sign(others[i][t], k + 1), sign(transparent[i][t], k + 2);
    }
  sceneSignature = sig ^ n;
}

// Culls the lists against `viewProj`, packs the survivors into the pass's buffer and records the
// ranges in `batch`. A primitive's opaque run is ordered untextured casters, textured casters,
// textured others, untextured others. So the casters form a prefix and the textured ones adjoin.
// With 2, 3, 4 and 1 instances: lead 2, casters 5, count 10, tail 1, and drawInstances issues runs
// of 2, 7 and 1.
void Renderer::Impl::uploadVisible(Pass pass, const Mat4& viewProj, bool castersOnly) {
  // The frustum's planes from the rows of viewProj (clip z from -w to w); a plane's
  // distance is scaled by its normal's length, so radii need no normalising.
  eng::Vec4 planes[6];
  // glm stores columns, so transposing makes t[k] a row. The clip rule x >= -w then reads row 3
  // plus row 0, and x <= w reads row 3 minus row 0.
  const Mat4 t = glm::transpose(viewProj);
  for (int k = 0; k < 3; ++k) planes[2 * k] = t[3] + t[k], planes[2 * k + 1] = t[3] - t[k];
  float scale[6];
  for (int k = 0; k < 6; ++k) scale[k] = glm::length(Vec3(planes[k]));
  upload.clear();
  auto add = [&](const std::vector<MeshInstance>& v, int prim) {
    for (const MeshInstance& in : v) {
      const float* m = in.m;
      // Bounded by the mesh's radius times the matrix's Frobenius norm: never too small
      // for any rotation, shear or scale.
      float f = 0;
      for (const int j : {0, 1, 2, 4, 5, 6, 8, 9, 10}) f += m[j] * m[j];
      // A box scaled by 2 has a norm of sqrt(12), about 3.46, giving a radius of 3.0 where 1.73
      // would do. The test may keep a hidden object but does not lose a visible one.
      const float r = gl.meshRadius[prim] * std::sqrt(f);
      bool inside = true;
      for (int k = 0; k < 6 && inside; ++k) inside = planes[k].x * m[12] + planes[k].y * m[13] + planes[k].z * m[14] + planes[k].w >= -r * scale[k];
      if (inside) upload.push_back(in);
    }
  };
  auto size = [&] { return static_cast<GLsizei>(upload.size()); };
  batch.pass = pass;
  for (int i = 0; i < kPrimitiveCount; ++i) {
    Range& r = batch.opaque[i];
    r.first = size();
    add(casters[i][0], i);
    r.untexturedLead = size() - r.first;
    add(casters[i][1], i);
    r.casters = size() - r.first;
    GLsizei textured = size();
    // `textured` marks where the untextured tail begins. Without the non-casters it stays at the
    // current size, so the tail is 0.
    if (!castersOnly) add(others[i][1], i), textured = size(), add(others[i][0], i);
    r.count = size() - r.first;
    r.untexturedTail = size() - textured;
  }
  for (int i = 0; i < kPrimitiveCount; ++i) {
    Range& r = batch.transparent[i];
    // Reset first, so a casters-only upload leaves empty ranges here and not those of the previous
    // pass.
    r = Range{};
    r.first = size();
    if (castersOnly) continue;
    add(transparent[i][0], i);
    r.untexturedLead = size() - r.first;
    add(transparent[i][1], i);
    r.count = size() - r.first;
  }
  glBindBuffer(GL_ARRAY_BUFFER, gl.instanceVbo[pass]);
  const size_t bytes = upload.size() * sizeof(MeshInstance);
  size_t& capacity = gl.instanceCapacity[pass];
  if (bytes > capacity) {
    // Growing to at least double keeps reallocations rare as a scene fills up. New storage starts
    // without contents, and the visible instances are written right after.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());
}

// Shadow pass (no programs given): the casters with the bound program. Otherwise each
// primitive's untextured and textured instances with their programs.
void Renderer::Impl::drawInstances(const std::array<Range, kPrimitiveCount>& ranges, int firstPart, bool castersOnly, const MeshProgram* untextured, const MeshProgram* textured, FrameStats& st) {
  GLuint current = 0;
  auto draw = [&](int mesh, int part, GLint first, GLsizei n, const MeshProgram* prog) {
    if (n <= 0) return;
    if (prog && prog->id != current) glUseProgram(prog->id), current = prog->id;
    glBindVertexArray(gl.meshVao[batch.pass][mesh][part]);
    const GLintptr base = static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(MeshInstance));
    GLintptr& pointed = gl.meshVaoBase[batch.pass][mesh][part];
    if (pointed != base) {
      glBindBuffer(GL_ARRAY_BUFFER, gl.instanceVbo[batch.pass]);
      setInstanceAttribs(base);
      pointed = base;
    }
    glDrawElementsInstanced(GL_TRIANGLES, gl.meshIndexCount[mesh], GL_UNSIGNED_SHORT, nullptr, n);
    ++st.drawCalls;
  };
  // Planes (the ground, mostly) last: what stands on them hides part of them, and the
  // depth test then skips shading those pixels.
  static constexpr Primitive kOrder[kPrimitiveCount] = {Primitive::Box, Primitive::Cylinder, Primitive::Cone, Primitive::Sphere, Primitive::Ring, Primitive::Wedge, Primitive::Taper, Primitive::Mound, Primitive::Dome, Primitive::Plane, Primitive::Terrain};
  for (const Primitive p : kOrder) {
    const int i = static_cast<int>(p);
    const Range& r = ranges[i];
    if ((castersOnly ? r.casters : r.count) <= 0) continue;
    if (castersOnly) {
      draw(i, firstPart, r.first, r.casters, nullptr);
      continue;
    }
    draw(i, firstPart, r.first, r.untexturedLead, untextured);
    draw(i, firstPart + 1, r.first + r.untexturedLead, r.count - r.untexturedLead - r.untexturedTail, textured);
    draw(i, firstPart + 2, r.first + r.count - r.untexturedTail, r.untexturedTail, untextured);
  }
}

// ---- particles --------------------------------------------------------------------------------

void Renderer::Impl::updateParticles(eng::Engine& e, float scaledDt) {
  for (auto& em : emitters) em.seen = false;
  e.findObjectsOfType<eng::ParticleSystem>(systems);
  for (eng::ParticleSystem* ps : systems) {
    const bool real = ps->unscaledTime;
    const float dt = real ? e.time.unscaledDeltaTime() : scaledDt;
    const double t = real ? e.time.unscaledTime() : e.time.time();
    const double startedAt = real ? ps->startedAtUnscaled : ps->startedAt;
    Emitter* em = nullptr;
    for (auto& x : emitters)
      if (x.id == ps->id()) em = &x;
    if (!em) {
      emitters.emplace_back();
      em = &emitters.back();
      em->id = ps->id();
      em->plays = 0;
      em->particles.reserve(256);
    }
    em->seen = true;
    const Vec3 origin = ps->gameObject().position();
    auto emit = [&](int count) {
      for (int k = 0; k < count && static_cast<int>(em->particles.size()) < kMaxParticlesPerSystem; ++k) {
        Vec3 d(random() * 2 - 1, random() * 2 - 1, random() * 2 - 1);
        d.y = std::fabs(d.y) + 0.6f;
        const float len = glm::length(d);
        d = len > 1e-4f ? d / len : Vec3(0, 1, 0);
        const float life = ps->lifetime * (0.75f + 0.5f * random());
        em->particles.push_back({origin, d * ps->speed * (0.5f + 0.5f * random()), 0.0f, std::max(life, 0.01f)});
      }
    };
    if (ps->plays != em->plays) {  // a new play: its burst goes out at once
      em->plays = ps->plays;
      em->emitCarry = 0;
      if (ps->isPlaying()) emit(ps->burst);
    }
    if (ps->isPlaying() && ps->enabled() && (ps->loop || t - startedAt < ps->duration)) {
      em->emitCarry += static_cast<double>(ps->rate) * dt;
      const int n = static_cast<int>(em->emitCarry);
      em->emitCarry -= n;
      emit(n);
    }
    auto& v = em->particles;
    for (size_t k = 0; k < v.size();) {
      Particle& p = v[k];
      p.age += dt;
      if (p.age >= p.life) {
        p = v.back();
        v.pop_back();
        continue;
      }
      p.v.y -= ps->gravity * dt;
      p.p += p.v * dt;
      ++k;
    }
  }
  // Systems that are gone or inactive lose their particles.
  for (size_t k = 0; k < emitters.size();) {
    if (!emitters[k].seen) {
      emitters[k].particles.clear();
      if (!e.component(emitters[k].id)) {
        emitters[k] = std::move(emitters.back());
        emitters.pop_back();
        continue;
      }
    }
    ++k;
  }
}

void Renderer::Impl::drawParticles(const Mat4& viewProj, const Vec3& right, const Vec3& up, FrameStats& st) {
  // Reads the particles as updateParticles left them, so a draw with simulation off shows the same
  // ones again.
  particleData.clear();
  for (eng::ParticleSystem* ps : systems) {
    for (auto& em : emitters) {
      if (!(em.id == ps->id())) continue;
      for (const Particle& p : em.particles) {
        // Fraction of life used: an age of 0.5 in a life of 2 gives 0.25, so an alpha fading from
        // 1 to 0 stands at 0.75.
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const eng::Color& a = ps->color;
        const eng::Color& b = ps->endColor;
        particleData.push_back({{p.p.x, p.p.y, p.p.z}, ps->size, {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}});
      }
    }
  }
  st.particles = static_cast<int>(particleData.size());
  // The emptiness test comes first, so a scene without particles does not build the program. The
  // count above is reported either way.
  if (particleData.empty() || !ready(kParticleProgram)) return;
  glBindBuffer(GL_ARRAY_BUFFER, gl.particleVbo);
  const size_t bytes = particleData.size() * sizeof(ParticleInstance);
  if (bytes > gl.particleCapacity) {
    gl.particleCapacity = std::max(bytes, gl.particleCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.particleCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData.data());
  glUseProgram(gl.particleProg);
  glUniformMatrix4fv(gl.pViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  // The camera's right and up axes span the quads, so they face the viewer.
  glUniform3fv(gl.pRight, 1, glm::value_ptr(right));
  glUniform3fv(gl.pUp, 1, glm::value_ptr(up));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are still tested against the solid scene but write no depth, so one does not cut out
  // another behind it. The mask has to be restored below, because glClear leaves depth untouched
  // while it is off.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(gl.particleVao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleData.size()));
  ++st.drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// An offscreen target for the world when it is drawn smaller than the frame: made at
// the frame's size, so only a new frame size makes it again.
bool Renderer::Impl::sceneTarget(int w, int h) {
  // Storage is remade when the size changes; otherwise the existing target is reused.
  if (gl.sceneFbo && gl.sceneW == w && gl.sceneH == h) return true;
  if (!gl.sceneFbo) {
    glGenFramebuffers(1, &gl.sceneFbo);
    glGenRenderbuffers(1, &gl.sceneColor);
    glGenRenderbuffers(1, &gl.sceneDepth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, gl.sceneColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, gl.sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.sceneFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.sceneColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.sceneDepth);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, mainTarget);
  // A failed attempt records size 0, so the next call tries again and does not accept the
  // incomplete target. The caller then draws at full size.
  gl.sceneW = ok ? w : 0, gl.sceneH = ok ? h : 0;
  return ok;
}

// ---- the scene --------------------------------------------------------------------------------

namespace {
struct View {
  Mat4 view, proj, viewProj;
  Vec3 pos, right, up;
};

// The direction the light travels, with straight down standing in for a zero vector, which cannot
// be normalised.
Vec3 sunDirectionOf(const eng::Environment& env) {
  return glm::length(env.sunDirection) > 1e-5f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
}

// The scene gives one ambient colour: the sky's share is it tinted a little towards the
// sky's own colour, the ground's a dim warm bounce.
void ambientOf(const eng::Environment& env, Vec3& sky, Vec3& ground) {
  const Vec3 a = linear(env.ambient);
  Vec3 tint = linear(env.skyTop);
  // Dividing by the luminance keeps the hue and drops the brightness, so a dark sky does not dim
  // the ambient light. A white or black sky gives a tint of 1 and changes nothing.
  const float lum = glm::dot(tint, Vec3(0.2126f, 0.7152f, 0.0722f));
  tint = lum > 1e-4f ? tint / lum : Vec3(1.0f);
  sky = a * glm::mix(Vec3(1.0f), tint, 0.12f);
  ground = a * Vec3(0.34f, 0.3f, 0.25f);
}

// Lighting values shared by the main view and the minimap, sent where they changed.
void setLighting(MeshProgram& m, const eng::Environment& env, const Mat4& viewProj, const Vec3& camPos, bool fog, const Mat4& lightVP) {
  bool bound = false;
  auto mat = [&](GLint loc, int at, const Mat4& v) {
    if (!m.set.changed(at, glm::value_ptr(v), 16)) return;
    if (!bound) glUseProgram(m.id), bound = true;
    glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(v));
  };
  auto vec = [&](GLint loc, int at, const Vec3& v) {
    if (!m.set.changed(at, glm::value_ptr(v), 3)) return;
    if (!bound) glUseProgram(m.id), bound = true;
    glUniform3fv(loc, 1, glm::value_ptr(v));
  };
  mat(m.viewProj, 0, viewProj);
  mat(m.lightVP, 16, lightVP);
  vec(m.sunDir, 32, sunDirectionOf(env));
  vec(m.sunColor, 35, linear(env.sunColor) * env.sunIntensity);
  Vec3 sky, ground;
  ambientOf(env, sky, ground);
  vec(m.ambient, 38, sky);
  vec(m.groundAmbient, 41, ground);
  vec(m.fogColor, 44, Vec3(env.fogColor.r, env.fogColor.g, env.fogColor.b));
  vec(m.fog, 47, Vec3(env.fogStart, env.fogEnd, fog ? 1.0f : 0.0f));
  vec(m.camPos, 50, camPos);
}

// The lowest row of the sky's screen grid (rows count up from the bottom) whose corners
// see anything but the colour below the horizon: the sky above it or the sun's glow,
// as the sky's vertex shader works them out.
int skyFirstRow(const Mat4& invViewProj, const Vec3& camPos, const Vec3& toSun, const Vec3& sunColor) {
  // The glow fades out as the sun sinks: full at a height of 0.1, half at 0, gone at -0.1.
  const float glowScale = std::max({sunColor.x, sunColor.y, sunColor.z}) * glm::smoothstep(-0.1f, 0.1f, toSun.y);
  for (int r = 0; r <= shaders::kSkyRows; ++r) {
    const float y = static_cast<float>(r) / shaders::kSkyRows * 2.0f - 1.0f;
    for (int c = 0; c <= shaders::kSkyCols; ++c) {
      const float x = static_cast<float>(c) / shaders::kSkyCols * 2.0f - 1.0f;
      // Takes the grid corner on the far plane back to the world to get the view direction through
      // it.
      const eng::Vec4 far = invViewProj * eng::Vec4(x, y, 1.0f, 1.0f);
      // Such a point cannot be divided by w; row 0 draws the whole sky instead.
      if (std::fabs(far.w) < 1e-12f) return 0;
      const Vec3 d = glm::normalize(Vec3(far) / far.w - camPos);
      const float s = std::max(glm::dot(d, toSun), 0.0f), s4 = s * s * s * s;
      const float glow = glowScale * (0.18f * s4 + 0.25f * std::pow(s, 24.0f));
      // Corner row r is the upper edge of the cells in row r - 1, so those must be drawn too: a
      // first hit at 5 returns 4. With no hit the result is kSkyRows, and the caller skips the
      // draw.
      if (d.y > -0.01f || glow > 0.001f) return std::max(r - 1, 0);
    }
  }
  return shaders::kSkyRows;
}

// The static default gives callers a valid reference when the scene has no enabled environment.
const eng::Environment& environmentOf(eng::Engine& e) {
  static const eng::Environment fallback;
  const eng::Environment* env = e.findObjectOfType<eng::Environment>();
  return env && env->enabled() ? *env : fallback;
}
}  // namespace

void Renderer::Impl::drawScene(eng::Engine& e, int w, int h, FrameStats& st) {
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  eng::Camera* cam = eng::Camera::main(e);
  if (!cam) {
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const eng::Environment& env = environmentOf(e);
  eng::GameObject& co = cam->gameObject();
  View v;
  v.pos = co.position();
  const eng::Quat rot = co.rotation();
  const Vec3 fwd = eng::forwardOf(rot);
  v.up = eng::upOf(rot);
  v.right = eng::rightOf(rot);
  v.view = glm::lookAtLH(v.pos, v.pos + fwd, v.up);
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  const float nearClip = std::max(cam->nearClip, 0.01f), farClip = std::max(cam->farClip, nearClip + 0.1f);
  v.proj = glm::perspectiveLH_NO(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
  v.viewProj = v.proj * v.view;

  // Sun shadow map around the part of the world in front of the camera.
  Mat4 lightVP(1.0f);
  const bool shadows = env.shadows;
  if (!shadows) shadowFresh = false;
  const int sh = shadows ? 1 : 0;
  if (!ready((kMeshPrograms << sh) | (shadows ? kShadowProgram : 0u))) {
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  if (shadows) {
    const Vec3 sun = sunDirectionOf(env);
    const float radius = 38;
    Vec3 center = v.pos + fwd * 22.0f;
    center.y = std::min(center.y, v.pos.y);
    const Vec3 lup = std::fabs(sun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lview = glm::lookAtLH(center - sun * 120.0f, center, lup);
    Mat4 lproj = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.0f, 260.0f);
    // Snap to whole texels so the shadows do not crawl as the camera moves.
    Mat4 vp = lproj * lview;
    const eng::Vec4 o = vp * eng::Vec4(0, 0, 0, 1);
    const float half = static_cast<float>(gl.shadowSize) * 0.5f;
    const float sx = std::round(o.x * half) / half - o.x, sy = std::round(o.y * half) / half - o.y;
    lproj[3][0] += sx, lproj[3][1] += sy;
    lightVP = lproj * lview;
  }
  // The shadow map is redrawn at most every other frame, and not while neither the casters
  // nor its frustum move; between redraws the frame keeps the light transform it was
  // drawn with (a caster's shadow trails it by a frame at most).
  ++shadowFrame;
  if (shadows && shadowFresh && (shadowFrame % 2 != 0 || (lightVP == shadowViewProj && shadowSignature == sceneSignature))) {
    lightVP = shadowViewProj;
  } else if (shadows) {
    shadowFresh = true;
    shadowSignature = sceneSignature;
    shadowViewProj = lightVP;
    uploadVisible(kShadowPass, lightVP, true);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.shadowFbo);
    glViewport(0, 0, gl.shadowSize, gl.shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(gl.shadowProg);
    glUniformMatrix4fv(gl.sLightVP, 1, GL_FALSE, glm::value_ptr(lightVP));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glDisable(GL_CULL_FACE);
    drawInstances(batch.opaque, 0, true, nullptr, nullptr, st);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, mainTarget);
  glViewport(0, 0, w, h);

  // Background. Under a sky the clear takes the colour the sky has below the horizon, so
  // the sky need only be drawn over the rows of the screen that reach above it.
  glDepthMask(GL_TRUE);
  const bool sky = cam->clearFlags == eng::ClearFlags::Skybox;
  const Vec3 skyGround = linear(env.fogColor), toSun = -sunDirectionOf(env), sunColor = linear(env.sunColor) * env.sunIntensity;
  if (sky) {
    const Vec3 c = glm::pow(glm::clamp(skyGround, Vec3(0.0f), Vec3(1.0f)), Vec3(1.0f / 2.2f));
    glClearColor(c.x, c.y, c.z, 1);
  } else if (cam->clearFlags == eng::ClearFlags::SolidColor) {
    glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1);
  } else {
    glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
  }
  // Only the part the view covers (the world may be drawn into a corner of a larger target).
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w, h);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Opaque meshes, then the see-through ones.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  for (int t = 0; t < 2; ++t) setLighting(gl.mesh[t][sh], env, v.viewProj, v.pos, true, lightVP);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, gl.textures);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gl.shadowTex);
  glActiveTexture(GL_TEXTURE0);
  uploadVisible(kViewPass, v.viewProj, false);
  drawInstances(batch.opaque, 0, false, &gl.mesh[0][sh], &gl.mesh[1][sh], st);
  if (sky && ready(kSkyProgram)) {
    // After the opaque meshes, so only the uncovered pixels are shaded.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(gl.skyProg);
    const Mat4 inv = glm::inverse(v.viewProj);
    const int firstRow = skyFirstRow(inv, v.pos, toSun, sunColor);
    UniformCache& set = gl.skySet;
    if (set.changed(0, glm::value_ptr(inv), 16)) glUniformMatrix4fv(gl.kInvViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    auto vec = [&](GLint loc, int at, const Vec3& x) {
      if (set.changed(at, glm::value_ptr(x), 3)) glUniform3fv(loc, 1, glm::value_ptr(x));
    };
    vec(gl.kCamPos, 16, v.pos);
    vec(gl.kTop, 19, linear(env.skyTop));
    vec(gl.kHorizon, 22, linear(env.skyHorizon));
    vec(gl.kGround, 25, skyGround);
    vec(gl.kToSun, 28, toSun);
    vec(gl.kSunColor, 31, sunColor);
    glBindVertexArray(gl.skyVao);
    if (firstRow < shaders::kSkyRows) {
      glDrawArrays(GL_TRIANGLES, firstRow * shaders::kSkyCols * 6, (shaders::kSkyRows - firstRow) * shaders::kSkyCols * 6);
      ++st.drawCalls;
    }
    // The disc, where the sun stands in view above the horizon.
    const eng::Vec4 c = v.viewProj * eng::Vec4(v.pos + toSun * (nearClip + 1.0f), 1.0f);
    if (toSun.y > 0.0f && c.w > 0.0f) {
      const float x = c.x / c.w, y = c.y / c.w, half = 0.1f * 2.0f;  // a fifth of the height across
      if (std::fabs(x) < 1.3f && std::fabs(y) < 1.3f && ready(kSunProgram)) {
        glUseProgram(gl.sunProg);
        glUniform4f(gl.sunRect, x, y, half / aspect, half);
        const eng::Color& sc = env.sunColor;
        glUniform3f(gl.sunColor, 0.5f + 0.5f * sc.r, 0.5f + 0.5f * sc.g, 0.5f + 0.5f * sc.b);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++st.drawCalls;
        glDisable(GL_BLEND);
      }
    }
    glDepthMask(GL_TRUE);
  }

  // See-through meshes show their near side only, as solid ones do: one blended layer
  // per pixel, not the far wall through the near one.
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawInstances(batch.transparent, 3, false, &gl.mesh[0][sh], &gl.mesh[1][sh], st);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);

  drawParticles(v.viewProj, v.right, v.up, st);
}

void Renderer::Impl::drawMinimap(eng::Engine& e, FrameStats& st) {
  const bool wasShown = minimapShown;
  minimapShown = false;
  if (!wasShown) minimapFresh = false;
  eng::GameObject* circle = e.find("MiniMapCircle");
  eng::MiniMap* mm = e.findObjectOfType<eng::MiniMap>();
  if (!circle || !mm || !mm->enabled()) return;
  const Vec3 s = circle->localScale();
  if (s.x == 0 || s.y == 0) return;
  eng::GameObject* target = mm->followTarget();
  if (!target) return;
  minimapShown = true;
  const Vec3 tp = target->position();
  Vec3 fwd = target->forward();
  fwd.y = 0;
  if (glm::length(fwd) < 1e-4f) fwd = Vec3(0, 0, 1);
  fwd = glm::normalize(fwd);
  const float half = std::max(mm->range, 1.0f) * 0.5f;
  // Looking straight down with the target's heading up.
  const Mat4 view = glm::lookAtLH(tp + Vec3(0, 200, 0), tp, fwd);
  const Mat4 proj = glm::orthoLH_NO(-half, half, -half, half, 1.0f, 400.0f);
  // The small top-down view is redrawn at most every third frame (it moves slowly on
  // screen), and not at all while neither it nor anything in the world moves.
  ++minimapFrame;
  const Mat4 viewProj = proj * view;
  if (minimapFresh && (minimapFrame % 3 != 0 || (viewProj == minimapViewProj && minimapSignature == sceneSignature))) return;
  minimapFresh = true;
  minimapSignature = sceneSignature;
  minimapViewProj = viewProj;
  const eng::Environment& env = environmentOf(e);
  uploadVisible(kMinimapPass, viewProj, false);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.minimapFbo);
  glViewport(0, 0, gl.minimapSize, gl.minimapSize);
  glClearColor(env.fogColor.r * 0.6f, env.fogColor.g * 0.6f, env.fogColor.b * 0.6f, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The main view's shadowed programs (one pair fewer to build and keep): this light
  // transform puts every point in front of the shadow map, so all of it reads as lit.
  if (!ready(kMeshPrograms << 1)) return;
  Mat4 allLit(0.0f);
  allLit[3] = eng::Vec4(0.0f, 0.0f, -1.0f, 1.0f);
  for (int t = 0; t < 2; ++t) setLighting(gl.mesh[t][1], env, minimapViewProj, tp + Vec3(0, 200, 0), false, allLit);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gl.shadowTex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, gl.textures);
  drawInstances(batch.opaque, 0, false, &gl.mesh[0][1], &gl.mesh[1][1], st);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawInstances(batch.transparent, 3, false, &gl.mesh[0][1], &gl.mesh[1][1], st);
  glDisable(GL_BLEND);
}

void Renderer::draw(eng::Engine& e, int width, int height) {
  stats = FrameStats{};
  if (width <= 0 || height <= 0) return;
  d_->engine = &e;
  GLint fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  d_->mainTarget = static_cast<GLuint>(fbo);
  if (d_->simulate) d_->updateParticles(e, e.time.deltaTime());
  d_->collectMeshes(e, stats);
  d_->signScene();
  const float scale = std::clamp(sceneScale, 0.25f, 1.0f);
  const int sw = std::max(1, static_cast<int>(static_cast<float>(width) * scale + 0.5f));
  const int sh = std::max(1, static_cast<int>(static_cast<float>(height) * scale + 0.5f));
  const GLuint finalTarget = d_->mainTarget;
  const bool scaled = sw != width || sh != height;
  // The target is the frame's size and the world takes its lower left corner: a new
  // scale each few frames then costs no new storage (nor the driver's round trip that
  // checks it).
  if (scaled && d_->sceneTarget(width, height)) d_->mainTarget = d_->gl.sceneFbo;
  d_->drawScene(e, d_->mainTarget == finalTarget ? width : sw, d_->mainTarget == finalTarget ? height : sh, stats);
  if (d_->mainTarget != finalTarget) {
    // The world at the smaller size, stretched over the frame; the UI stays sharp.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d_->gl.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalTarget);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    d_->mainTarget = finalTarget;
  }
  d_->drawMinimap(e, stats);
  glBindFramebuffer(GL_FRAMEBUFFER, d_->mainTarget);
  d_->buildUi(e, width, height);
  d_->drawUi(width, height, stats);
}

}  // namespace render

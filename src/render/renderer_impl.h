#pragma once
// Internal state of the renderer, shared by its scene and UI halves.
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/jobs.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "render/atlas.h"
#include "render/text_layout.h"
#include "render/ui_batch.h"
#include "render/gl.h"
#include "render/meshes.h"
#include "render/renderer.h"

namespace eng {
class MeshRenderer;
class ParticleSystem;
class MinimapMarker;
}  // namespace eng


namespace render {

struct MeshInstance {
  float m[16];
  float color[4];
  float uvst[4];
  float params[4];  // texture layer, emission
};

struct ParticleInstance {
  float pos[3], size;
  float color[4];
};

struct UiVertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
  float lx, ly, hx, hy;  // local position from the centre, half size
  float radius, mode;
};

struct Particle {
  eng::Vec3 p, v;
  float age, life;
};
struct Emitter {
  eng::ComponentId id;
  int plays = 0;
  double emitCarry = 0;
  bool seen = false;
  std::vector<Particle> particles;
};

// The last values a program's uniforms were given, so a call goes out only for a change:
// in the browser every GL call is paid on the page's own thread, and most of a scene's
// light stays put from frame to frame. Each uniform has its own floats from `at`.
struct UniformCache {
  std::array<float, 64> last;
  UniformCache() { last.fill(std::numeric_limits<float>::quiet_NaN()); }  // nothing was set
  bool changed(int at, const float* v, int n) {
    const size_t bytes = static_cast<size_t>(n) * sizeof(float);
    if (std::memcmp(&last[static_cast<size_t>(at)], v, bytes) == 0) return false;
    std::memcpy(&last[static_cast<size_t>(at)], v, bytes);
    return true;
  }
};

struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, lightVP = -1, tex = -1, shadow = -1, sunDir = -1, sunColor = -1, ambient = -1, groundAmbient = -1, fogColor = -1, fog = -1, camPos = -1;
  UniformCache set;
};

struct Gpu {
  GLuint meshVbo[kPrimitiveCount] = {}, meshIbo[kPrimitiveCount] = {};
  GLsizei meshIndexCount[kPrimitiveCount] = {};
  // One instance buffer per pass (shadow, view, minimap): each is filled just before its
  // pass with what that pass can see, while the driver holds no draw that reads it.
  static constexpr int kPasses = 3;
  GLuint instanceVbo[kPasses] = {};
  size_t instanceCapacity[kPasses] = {};
  // A vertex array for each pass, primitive and part of a draw (untextured lead,
  // textured, untextured tail; the see-through ones after): each keeps its instance
  // attributes pointing where its range began last time, so a scene that keeps its
  // counts points nothing anew (WebGL charges every call to the page's thread).
  static constexpr int kParts = 6;
  GLuint meshVao[kPasses][kPrimitiveCount][kParts] = {};
  GLintptr meshVaoBase[kPasses][kPrimitiveCount][kParts] = {};
  float meshRadius[kPrimitiveCount] = {};  // of each primitive about its origin
  MeshProgram mesh[2][2];  // [textured][shadowed]
  GLuint shadowProg = 0, skyProg = 0, sunProg = 0, particleProg = 0;
  static constexpr int kUiKinds = 3;
  GLuint uiProg[kUiKinds] = {};
  GLint uScreen[kUiKinds] = {-1, -1, -1};
  GLuint textures = 0, atlas = 0;
  GLuint shadowTex = 0, shadowFbo = 0;
  int shadowSize = 1024;
  GLuint skyVao = 0;
  GLuint particleVao = 0, particleQuad = 0, particleVbo = 0;
  size_t particleCapacity = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiCapacity = 0;
  GLuint minimapTex = 0, minimapFbo = 0, minimapDepth = 0;
  int minimapSize = 160;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneW = 0, sceneH = 0;
  // Uniform locations.
  GLint sLightVP = -1;
  GLint kInvViewProj = -1, kCamPos = -1, kTop = -1, kHorizon = -1, kGround = -1, kToSun = -1, kSunColor = -1;
  UniformCache skySet;
  GLint sunRect = -1, sunColor = -1;
  GLint pViewProj = -1, pRight = -1, pUp = -1;
};

struct Renderer::Impl {
  Gpu gl;
  Atlas atlas;
  // Made by jobs from construction on, while the window opens (worker threads, or the page's start-up steps).
  eng::Job<std::string> atlasReady;
  eng::Job<std::vector<std::vector<std::vector<uint8_t>>>> texturesReady;  // [layer][level]
  // Per frame, reused: no allocation once they have grown.
  // Per primitive, [0] untextured and [1] textured.
  std::array<std::array<std::vector<MeshInstance>, 2>, kPrimitiveCount> casters, others, transparent;
  std::vector<MeshInstance> upload;
  // Instances of one primitive: the untextured ones lead and trail, the casters come first.
  struct Range {
    GLint first = 0;
    GLsizei count = 0, casters = 0;
    GLsizei untexturedLead = 0, untexturedTail = 0;
  };
  // What one pass draws: its ranges in its own instance buffer.
  struct Batch {
    int pass = 0;
    std::array<Range, kPrimitiveCount> opaque, transparent;
  };
  enum Pass { kShadowPass, kViewPass, kMinimapPass };
  Batch batch;
  std::vector<eng::MeshRenderer*> meshes;
  // World matrices by object slot, the same products as GameObject::worldMatrix: a
  // parent's is made once however many meshes hang below it (the excavator's arm is five
  // deep), and one is kept across frames while its object, that object's transform and
  // its parent's matrix stay the same (most of a site never moves).
  struct World {
    eng::Mat4 m{1.0f};
    uint64_t made = 0;        // which making this is; 0: none
    uint64_t parentMade = 0;  // the parent's, when this was made; 0: no parent
    uint32_t gen = 0, version = 0, frame = 0;
  };
  std::vector<World> worlds;
  uint64_t worldsMade = 0, worldsEngine = 0;
  uint32_t frameCount = 0;
  const World& worldOf(const eng::GameObject& o);
  std::vector<eng::ParticleSystem*> systems;
  std::vector<Emitter> emitters;
  std::vector<ParticleInstance> particleData;
  std::vector<UiVertex> ui;
  struct UiRun {
    uint32_t first, count;
    int kind;
    float x0, y0, x1, y1;  // bounds of its quads
  };
  std::vector<UiRun> uiRuns;
  bool uiPieceEnds = false;  // the next quad starts a run of its own (a new widget)
  // The runs regrouped into few draws (render/ui_batch.h), their vertices in draw order.
  std::vector<UiPiece> uiPieces;
  std::vector<uint32_t> uiGroupOf, uiGroupStart;
  std::vector<int> uiGroupKinds;
  std::vector<UiVertex> uiSorted;
  std::vector<uint32_t> textCps;      // code points of the text being laid out
  std::vector<uint32_t> textColors;   // run index of each code point
  std::vector<std::string> warned;    // names already reported as unknown
  uint32_t rng = 0x12345678u;
  bool simulate = true;
  GLuint mainTarget = 0;
  uint64_t sceneSignature = 0;  // of every mesh instance this frame, in any order
  uint64_t shadowSignature = 0, minimapSignature = 0;
  bool shadowFresh = false;
  uint32_t shadowFrame = 0;
  eng::Mat4 shadowViewProj{1.0f};
  bool minimapShown = false;
  eng::GameObject* focused = nullptr;  // the keyboard's choice, framed this frame
  bool minimapFresh = false;  // the minimap texture holds a recent view
  uint32_t minimapFrame = 0;
  eng::Mat4 minimapViewProj{1.0f};
  eng::Engine* engine = nullptr;
  std::vector<TextLine> lines;
  float textScale = 1;  // the player's text size, this frame
  std::vector<eng::MinimapMarker*> markers;
  void visitWidget(const eng::Ui::Visit& v);
  void drawSlider(const eng::Slider& s, const eng::Rect2& r, float scale);
  void drawFocus(const eng::Rect2& r, float scale);
  void drawMinimapWidget(const eng::Rect2& r, float scale);

  float random() {
    rng ^= rng << 13, rng ^= rng >> 17, rng ^= rng << 5;
    return static_cast<float>(rng & 0xffffff) / 16777215.0f;
  }
  void warnOnce(eng::Engine& e, const std::string& what);

  // Programs by bit; `ready` builds the missing ones (a failure is logged once and that
  // pass is skipped from then on).
  static constexpr unsigned kMeshPrograms = 1u << 0;  // << 1: the shadowed pair
  static constexpr unsigned kShadowProgram = 1u << 2, kSkyProgram = 1u << 3, kSunProgram = 1u << 4, kParticleProgram = 1u << 5;
  static constexpr unsigned kUiProgram = 1u << 6;  // << kind
  unsigned builtPrograms = 0, failedPrograms = 0;
  bool ready(unsigned programs);

  bool initGl(std::string& error);
  bool sceneTarget(int w, int h);
  void drawScene(eng::Engine& e, int w, int h, FrameStats& st);
  void collectMeshes(eng::Engine& e, FrameStats& st);
  void signScene();
  // Fills `batch` with the instances inside viewProj's frustum, for one pass.
  void uploadVisible(Pass pass, const eng::Mat4& viewProj, bool castersOnly);
  void drawInstances(const std::array<Range, kPrimitiveCount>& ranges, int firstPart, bool castersOnly, const MeshProgram* untextured, const MeshProgram* textured, FrameStats& st);
  void updateParticles(eng::Engine& e, float dt);
  void drawParticles(const eng::Mat4& viewProj, const eng::Vec3& right, const eng::Vec3& up, FrameStats& st);
  void drawMinimap(eng::Engine& e, FrameStats& st);
  // UI
  void buildUi(eng::Engine& e, int w, int h);
  void drawUi(int w, int h, FrameStats& st);
  void quad(float x0, float y0, float x1, float y1, const eng::Color& c, float radius, float mode, float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0);
  void layoutText(const eng::Text& t, const eng::Rect2& r, float scale);
};

}  // namespace render

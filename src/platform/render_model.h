#pragma once
// What the renderer and the audio output draw and play, as plain components.
// Headless, they only keep their state (and count what happened) for tests.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace eng {

enum class ClearFlags { Skybox, SolidColor, DepthOnly };

class Camera : public Component {
 public:
  float depth = 0;
  float fieldOfView = 60;
  float nearClip = 0.3f, farClip = 1000;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.45f, 0.65f, 0.9f, 1};
  // The shown camera: the active, enabled camera with the highest depth.
  static Camera* main(Engine& e);
  static void describe(TypeBuilder<Camera>& b);
};

// Scene-wide look: sun, ambient light, fog and sky.
class Environment : public Component {
 public:
  Vec3 sunDirection{-0.4f, -1.0f, 0.3f};
  Color sunColor{1, 0.96f, 0.88f, 1};
  float sunIntensity = 1.0f;
  Color ambient{0.42f, 0.45f, 0.5f, 1};
  Color fogColor{0.72f, 0.8f, 0.9f, 1};
  float fogStart = 80, fogEnd = 300;
  Color skyTop{0.35f, 0.58f, 0.9f, 1}, skyHorizon{0.78f, 0.86f, 0.95f, 1};
  bool shadows = true;
  static void describe(TypeBuilder<Environment>& b);
};

// A renderer's own material instance.
struct Material {
  Color color;
  std::string texture;  // procedural texture name: "ground", "sand", "brick", "tracks", "road", ...
  Vec2 tiling{1, 1};
  Vec2 offset{0, 0};
  float emission = 0;  // 0..1: how much the colour glows regardless of light
  // Sets the offset of a texture property; the main texture is "_MainTex".
  void setTextureOffset(std::string_view property, Vec2 v) {
    if (property == "_MainTex") offset = v;
  }
  Vec2 mainTextureOffset() const { return offset; }
  static void fields(RecordFields<Material>& f) {
    f.field("color", &Material::color).field("texture", &Material::texture).field("tiling", &Material::tiling).field("offset", &Material::offset).field("emission", &Material::emission);
  }
};

class MeshRenderer : public Component {
 public:
  std::string mesh = "box";  // box, cylinder, cone, sphere, dome, plane, ring, wedge, taper, mound, terrain
  Material material;
  bool castShadows = true;
  static void describe(TypeBuilder<MeshRenderer>& b);
};

class ParticleSystem : public Component {
 public:
  bool playOnAwake = false;
  bool loop = false;
  float duration = 1.0f;     // seconds a burst lasts before new particles stop
  float rate = 30;           // particles per second while emitting
  int burst = 0;             // particles emitted at once on play
  float lifetime = 1.0f;
  float speed = 3;
  float size = 0.3f;
  float gravity = 0;
  Color color{1, 0.9f, 0.3f, 1};
  Color endColor{1, 0.5f, 0.1f, 0};
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  int plays = 0, stops = 0;
  double startedAt = 0;  // game time of the last play
  // Runs on real time: a load's pour still falls and lands under a result window, which
  // stops game time.
  bool unscaledTime = false;
  double startedAtUnscaled = 0;
  void awake() override;
  static void describe(TypeBuilder<ParticleSystem>& b);

 private:
  bool playing_ = false;
};

// An audio source. The audio output reads `events` and the source state; headless, nothing plays.
// Every sound name the audio output answers (it synthesises one clip for each).
// `--check` holds every scene's sound names to this list.
const std::vector<std::string_view>& soundNames();
bool isSoundName(std::string_view name);

// Which of the player's volumes a source follows (the index into Engine::volumes).
enum class SoundGroup : uint8_t { Machine, Music, Interface };
constexpr int kSoundGroups = 3;

class AudioSource : public Component {
 public:
  std::string clip;  // a sound name the audio output knows (synthesised at start)
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool spatial = false;
  SoundGroup group = SoundGroup::Machine;
  // The volume the player set for this source's group, 0..1.
  float groupVolume() const;
  void play();
  void playOneShot(std::string_view clip);
  void stop();
  bool isPlaying() const { return playing_; }
  int plays = 0;
  std::vector<std::string> oneShots;  // clips played once, in order (tests read these)
  uint32_t playSerial = 0;            // bumped on every play, so the output can restart
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<AudioSource>& b);

 private:
  bool playing_ = false;
};

}  // namespace eng

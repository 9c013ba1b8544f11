#include "game/level/LevelSite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/excavator/ArmReach.h"
#include "game/level/LevelFile.h"
#include "platform/scene_file.h"

namespace game {

using eng::json;

namespace {

// Every number below is a size in metres, a height above the ground or a colour of the
// site's look; the level file says only where things stand.

constexpr double kPi = 3.14159265358979323846;
double degrees(double r) { return r * (180.0 / kPi); }
double radians(double d) { return d * (kPi / 180.0); }

// Half to even, as the site has always rounded its tilings.
long roundEven(double v) { return std::lrint(v); }
// Positions, turns and scales keep four decimals (0.1 mm, 0.0001 degree): the same site
// whatever the platform's last bit of trigonometry.
double round4(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  const double r = std::strtod(buf, nullptr);
  return r == 0 ? 0.0 : r;
}

struct P3 {
  double x = 0, y = 0, z = 0;
};
json vec(const P3& p) { return json::array({p.x, p.y, p.z}); }
json rounded(const P3& p) { return json::array({round4(p.x), round4(p.y), round4(p.z)}); }

struct Mesh {
  const char* texture = nullptr;
  json tiling;
  bool shadows = true;
  double emission = 0;
};
json mesh(const char* shape, const std::string& color, Mesh m = {}) {
  json mat = {{"color", color}};
  if (m.emission != 0) mat["emission"] = m.emission;
  if (m.texture) mat["texture"] = m.texture;
  if (!m.tiling.is_null()) mat["tiling"] = m.tiling;
  json c = {{"type", "MeshRenderer"}, {"mesh", shape}, {"material", mat}};
  if (!m.shadows) c["castShadows"] = false;
  return c;
}
Mesh flat(const char* texture = nullptr, json tiling = nullptr) { return {texture, std::move(tiling), false, 0}; }
Mesh lit(const char* texture = nullptr, json tiling = nullptr) { return {texture, std::move(tiling), true, 0}; }
Mesh glow(double emission, bool shadows = false) { return {nullptr, nullptr, shadows, emission}; }
json tiles(long a, long b) { return json::array({a, b}); }

struct Obj {
  json o;
  explicit Obj(const std::string& name) { o = {{"name", name}}; }
  Obj& tag(const char* t) { return o["tag"] = t, *this; }
  Obj& inactive() { return o["active"] = false, *this; }
  Obj& pos(const P3& p) { return o["position"] = rounded(p), *this; }
  Obj& rot(const P3& r) { return o["rotation"] = rounded(r), *this; }
  Obj& yaw(double y) { return rot({0, y, 0}); }
  Obj& scale(const P3& s) { return o["scale"] = rounded(s), *this; }
  Obj& comp(json c) {
    o["components"].push_back(std::move(c));
    return *this;
  }
  Obj& child(json c) {
    o["children"].push_back(std::move(c));
    return *this;
  }
  Obj& children(std::vector<json> cs) {
    for (auto& c : cs) child(std::move(c));
    return *this;
  }
  json take() { return std::move(o); }
  operator json() && { return take(); }
};

json part(const std::string& name, const char* shape, const P3& at, const P3& size, const std::string& color, Mesh m = {},
          const P3* turn = nullptr) {
  Obj o(name);
  o.pos(at);
  if (turn) o.rot(*turn);
  o.scale(size).comp(mesh(shape, color, std::move(m)));
  return o.take();
}
json turned(const std::string& name, const char* shape, const P3& at, const P3& size, const std::string& color, P3 turn,
            Mesh m = {}) {
  return part(name, shape, at, size, color, std::move(m), &turn);
}

struct Collider {
  P3 size, center;
  const char* layer = "Default";
  const char* shape = "Box";
  bool trigger = false;
  const char* mask = nullptr;
};
json collider(const Collider& c) {
  json j = {{"type", "Collider"}, {"shape", c.shape}, {"size", vec(c.size)}, {"center", vec(c.center)}, {"layer", c.layer}};
  if (c.trigger) j["isTrigger"] = true;
  if (c.mask) j["mask"] = json::array({c.mask});
  return j;
}

// ---- themes -------------------------------------------------------------------------------

// The fenced yard every level works in; scenery outside it has no colliders.
constexpr double kX0 = kYardX0, kX1 = kYardX1, kZ0 = kYardZ0, kZ1 = kYardZ1;

struct Theme {
  const char* name;
  int relief;  // m, how high the land past the fence rises
  const char* fence;
  const char* outerTexture;
  const char* outerColor;
  const char* yardTexture;
  const char* yardColor;
  const char* backdrop;
  const char* trees;
  std::vector<std::string_view> props;  // in the order they are placed
};

const std::vector<Theme>& themes() {
  static const std::vector<Theme> t = {
      {"quarry", 5, "#d9d4c7", "sand", "#dcc38e", "sand", "#c9a96f", "dunes", "bush",
       {"office", "pipes", "barriers", "container", "tank", "pipes", "lights"}},
      {"park", 6, "#2f6e46", "grass", "#6f9a4a", "grass", "#86a860", "hills", "oak",
       {"office", "scaffold", "pipes", "barriers", "container", "lights"}},
      {"city", 0, "#3f5f8a", "concrete", "#8f9294", "concrete", "#b3b1aa", "city", "planter",
       {"scaffold", "office", "barriers", "scaffold", "container", "pipes", "lights"}},
      {"pipeline", 6, "#c8ccd0", "grass", "#7c9a55", "ground", "#8e7352", "forest", "pine",
       {"pipes", "pipes", "office", "pipes", "barriers", "tank", "lights"}},
      {"houses", 5, "#2f6e46", "grass", "#74a24f", "dirt", "#a0825e", "hills", "oak",
       {"scaffold", "scaffold", "office", "pipes", "barriers", "container", "lights"}},
      {"desert", 4, "#d9d4c7", "sand", "#e0c080", "concrete", "#cdb894", "dunes", "palm",
       {"tank", "office", "tank", "container", "barriers", "pipes", "lights"}},
      {"riverside", 4, "#4a6a7a", "grass", "#5f9447", "dirt", "#75654f", "river", "pine",
       {"office", "scaffold", "pipes", "container", "barriers", "lights"}},
      {"harbour", 0, "#3f5f8a", "concrete", "#7d8084", "concrete", "#a3a29c", "port", "planter",
       {"container", "container", "tank", "office", "scaffold", "pipes", "barriers", "lights"}},
  };
  return t;
}

const Theme& themeNamed(const std::string& name) {
  for (const Theme& t : themes())
    if (name == t.name) return t;
  return themes().front();  // the level file's check names the known themes
}

// ---- ground, fence and roads ----------------------------------------------------------------

// The collider is one slab; what shows is the worked yard inside the fence and the land round
// it in four strips. Nothing overlaps, so software rendering fills every ground pixel once.
// Past the fence (closed all round) the land rises in low hills; it lies flat where it meets
// the yard and where the trees stand.
json ground(const Theme& t) {
  const double far = 240.0, cx = (kX0 + kX1) / 2, cz = (kZ0 + kZ1) / 2;
  struct Strip {
    const char* name;
    double px, pz, sx, sz;
  };
  const Strip strips[] = {{"North", cx, kZ1 + (far - kZ1) / 2, 2 * far, far - kZ1},
                          {"South", cx, (kZ0 - far) / 2, 2 * far, far + kZ0},
                          {"East", (kX1 + far) / 2, cz, far - kX1, kZ1 - kZ0},
                          {"West", (kX0 - far) / 2, cz, far + kX0, kZ1 - kZ0}};
  Obj g("Ground");
  g.pos({0, -0.5, 0}).comp(collider({{240, 1, 240}, {}, "Ground"}));
  g.child(part("GroundMesh", "plane", {cx, 0.5, cz}, {kX1 - kX0, 1, kZ1 - kZ0}, t.yardColor, flat(t.yardTexture, tiles(22, 18))));
  const std::string_view backdrop = t.backdrop;
  for (const Strip& s : strips) {
    // Water lies on the northern land of some sites: that strip stays flat.
    const bool rises = t.relief > 0 && !(std::string_view(s.name) == "North" && (backdrop == "river" || backdrop == "port"));
    g.child(part(std::string("Land") + s.name, rises ? "terrain" : "plane", {s.px, 0.5, s.pz},
                 {s.sx, rises ? 2.0 * t.relief : 1.0, s.sz}, t.outerColor,
                 flat(t.outerTexture, tiles(std::max(1L, roundEven(s.sx / 8)), std::max(1L, roundEven(s.sz / 8))))));
  }
  return g.take();
}

constexpr double kRoadWidth = 5.5;

struct Route {
  P3 a, b;
};

double segDist(const P3& p, const P3& a, const P3& b) {
  const double vx = b.x - a.x, vz = b.z - a.z, len2 = vx * vx + vz * vz;
  const double t = len2 > 0 ? std::max(0.0, std::min(1.0, ((p.x - a.x) * vx + (p.z - a.z) * vz) / len2)) : 0.0;
  return std::hypot(a.x + t * vx - p.x, a.z + t * vz - p.z);
}
double flatDist(const P3& p, const P3& q) { return std::hypot(p.x - q.x, p.z - q.z); }

// The yard's hoarding: one opaque panel per stretch (far cheaper to fill under software
// rendering than see-through mesh), with a shut gate on the south side where the road comes in.
json fences(const std::string& colour) {
  struct Run {
    const char* name;
    double ax, az, bx, bz;
  };
  const Run runs[] = {{"N", kX0, kZ1, kX1, kZ1}, {"E", kX1, kZ0, kX1, kZ1}, {"W", kX0, kZ0, kX0, kZ1},
                      {"SW", kX0, kZ0, -6, kZ0}, {"SE", 6, kZ0, kX1, kZ0}};
  Obj out("Fences");
  for (const Run& r : runs) {
    const double length = std::hypot(r.bx - r.ax, r.bz - r.az);
    Obj f(std::string("Fence") + r.name);
    f.pos({(r.ax + r.bx) / 2, 0, (r.az + r.bz) / 2}).yaw(degrees(std::atan2(r.bx - r.ax, r.bz - r.az)));
    f.comp(collider({{0.2, 1.6, length}, {0, 0.8, 0}, "Scenery"}));
    f.child(part("Panel", "box", {0, 1.0, 0}, {0.08, 2.0, length}, colour,
                 flat("metal", tiles(1, std::max(1L, static_cast<long>(length / 3))))));
    f.child(part("Rail", "box", {0, 2.05, 0}, {0.14, 0.12, length}, "#f2b705", flat()));
    out.child(std::move(f));
  }
  out.child(part("GateL", "box", {-6, 1.6, kZ0}, {0.5, 3.2, 0.5}, "#f2b705"));
  out.child(part("GateR", "box", {6, 1.6, kZ0}, {0.5, 3.2, 0.5}, "#f2b705"));
  // A lowered boom over a low bar, so the land outside is out of reach.
  Obj gate("Gate");
  gate.pos({0, 0, kZ0}).comp(collider({{12, 1.6, 0.4}, {0, 0.8, 0}, "Scenery"}));
  gate.child(part("Boom", "box", {0, 1.05, 0}, {11.5, 0.22, 0.22}, "#ffffff", lit("stripes", tiles(8, 1))));
  gate.child(part("Bar", "box", {0, 0.35, 0}, {11.5, 0.5, 0.3}, "#d8342c"));
  out.child(std::move(gate));
  return out.take();
}

// Tarmac along each way the vehicles must go. Each strip ends where its route does, and a round
// patch covers every end, so where roads meet their kerb lines stop under the patch instead of
// crossing the other road.
json roads(const std::vector<Route>& routes) {
  Obj out("Roads");
  std::vector<P3> ends;
  for (size_t i = 0; i < routes.size(); ++i) {
    const P3 &a = routes[i].a, &b = routes[i].b;
    const double dx = b.x - a.x, dz = b.z - a.z, length = std::hypot(dx, dz);
    if (length < 1) continue;
    out.child(turned("Road" + std::to_string(i), "plane", {(a.x + b.x) / 2, 0.06 + 0.004 * static_cast<double>(i), (a.z + b.z) / 2},
                     {kRoadWidth, 1, length}, "#8a8a88", {0, degrees(std::atan2(dx, dz)), 0},
                     flat("road", tiles(1, std::max(1L, roundEven(length / 8))))));
    for (const P3* p : {&a, &b})
      if (std::all_of(ends.begin(), ends.end(), [&](const P3& q) { return flatDist(*p, q) > 0.5; })) ends.push_back(*p);
  }
  for (size_t k = 0; k < ends.size(); ++k)
    // The road texture's mean asphalt times the strips' tint: the shader multiplies the encoded
    // texel by the encoded colour, so the product is of the encoded values.
    out.child(part("Joint" + std::to_string(k), "cylinder", {ends[k].x, 0.1, ends[k].z}, {kRoadWidth, 0.004, kRoadWidth}, "#2a2a2c", flat()));
  return out.take();
}

json roadCones(const std::vector<Route>& routes) {
  Obj out("Cones");
  int k = 0;
  for (const Route& r : routes) {
    const double dx = r.b.x - r.a.x, dz = r.b.z - r.a.z, length = std::hypot(dx, dz);
    if (length < 12) continue;
    const double ux = dx / length, uz = dz / length;
    for (double t = 7.0; t < length - 6; t += 11.0, ++k) {
      const double side = k % 2 ? 1 : -1;
      out.child(part("Cone" + std::to_string(k), "cone", {r.a.x + ux * t + uz * 3.4 * side, 0.35, r.a.z + uz * t - ux * 3.4 * side},
                     {0.45, 0.7, 0.45}, "#ff6a00", flat()));
    }
  }
  return out.take();
}

// ---- piles, drop area, pits -----------------------------------------------------------------

// Kerbs keep the tracks where the bucket still works the target: round a heap far enough out
// that a machine against it reaches in, even side-on.
constexpr double kPileKerb = 2.9;

json kerb() {
  Obj k("Kerb");
  k.comp(collider({{2 * kPileKerb, 0.5, 2 * kPileKerb}, {0, 0.25, 0}, "Scenery", "Cylinder"}));
  k.child(part("KerbRing", "ring", {0, 0.12, 0}, {2 * kPileKerb, 0.24, 2 * kPileKerb}, "#b9b4a8", flat("concrete")));
  return k.take();
}

json dust(int burst, double lifetime, double speed, double size, double gravity, const char* color, const char* endColor) {
  Obj d("Dust");
  d.pos({0, 1.3, 0});
  d.comp({{"type", "ParticleSystem"}, {"burst", burst}, {"duration", 0.3}, {"lifetime", lifetime}, {"speed", speed},
          {"size", size}, {"gravity", gravity}, {"color", color}, {"endColor", endColor}});
  return d.take();
}

// A heap the bucket meets at its surface: the collider stops a little below the heap's top, by
// what the bucket's trigger reaches below its shell, so the pick comes as the shell touches the
// load. Every scoop takes a step off it (PileHeap). Paths are from the site's root.
json pile(bool sand, const P3& at, const std::string& name) {
  Obj p(name);
  p.tag(sand ? "sand" : "bricks").pos(at);
  if (sand) {
    // Low enough that the bucket carried at the travel pose clears it.
    p.comp(collider({{2.4, 1.2, 2.4}, {0, 0.6, 0}, "Pile", "Cylinder"}));
    p.comp({{"type", "PileHeap"}, {"heap", "~/" + name + "/SandMound"}, {"dust", "~/" + name + "/Dust"}});
    p.child(kerb());
    p.child(part("SandMound", "mound", {0, 0.75, 0}, {3.8, 1.5, 3.8}, "#d9b26a", lit("sand")));
    p.child(part("SandSpill", "mound", {1.6, 0.12, -1.1}, {1.4, 0.3, 1.1}, "#cfa862", flat("sand")));
    p.child(dust(24, 0.9, 1.8, 0.35, 2, "#e0c48acc", "#e0c48a00"));
    return p.take();
  }
  p.comp(collider({{3.0, 1.2, 2.2}, {0, 0.6, 0}, "Pile"}));
  p.comp({{"type", "PileHeap"}, {"heap", "~/" + name + "/Stack"}, {"dust", "~/" + name + "/Dust"}, {"centred", false}});
  p.child(kerb());
  p.child(part("Pallet", "box", {0, 0.1, 0}, {3.0, 0.2, 2.2}, "#8a6238"));
  Obj stack("Stack");
  stack.pos({0, 0.2, 0});
  for (int i = 0; i < 3; ++i)
    stack.child(part("Layer" + std::to_string(i), "box", {0.08 * (i % 2), 0.2 + 0.4 * i, 0.05 * (i % 3)},
                     {2.6 - 0.25 * i, 0.4, 1.8 - 0.15 * i}, "#b5462f", lit("brick", tiles(2, 1))));
  p.child(std::move(stack));
  p.child(dust(16, 0.8, 1.6, 0.3, 3, "#b5462fcc", "#8a623800"));
  return p.take();
}

json brickBars(const P3& c) {
  constexpr int n = 6;
  Obj out("BrickBars");
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    Obj b("BrickBar" + std::to_string(i));
    b.tag("brickBar").pos({c.x + 3.6 * std::cos(a), 0.4, c.z + 3.6 * std::sin(a)}).yaw(degrees(a)).scale({0.5, 0.8, 1.2});
    b.comp(mesh("box", "#b5462f", lit("brick")));
    out.child(std::move(b));
  }
  return out.take();
}

json dropArea(const P3& at, double size) {
  const double h = size / 2;
  Obj d("DropArea");
  d.tag("bounds").pos(at).comp(collider({{size, 3, size}, {0, 1.5, 0}, "DropArea", "Box", true, "Bucket"}));
  d.child(part("Pad", "box", {0, 0.03, 0}, {size, 0.06, size}, "#f2d43a", {"concrete", nullptr, false, 0.25}));
  d.child(turned("Cross", "box", {0, 0.065, 0}, {0.35, 0.02, size * 1.15}, "#2b2b2b", {0, 45, 0}, flat()));
  d.child(turned("Cross2", "box", {0, 0.065, 0}, {0.35, 0.02, size * 1.15}, "#2b2b2b", {0, -45, 0}, flat()));
  // The striped edges are kerbs: a machine driven onto the pad could not reach it.
  const std::pair<P3, double> edges[] = {{{0, 0.17, h + 0.15}, 0}, {{0, 0.17, -h - 0.15}, 0}, {{h + 0.15, 0.17, 0}, 90}, {{-h - 0.15, 0.17, 0}, 90}};
  for (int i = 0; i < 4; ++i) {
    Obj e("Edge" + std::to_string(i));
    e.pos(edges[i].first).yaw(edges[i].second).scale({size + 0.6, 0.35, 0.3});
    e.comp(mesh("box", "#ffffff", lit("stripes", tiles(4, 1)))).comp(collider({{1, 1, 1}, {}, "Scenery"}));
    d.child(std::move(e));
  }
  return d.take();
}

// An open pit: a dark hole inside banks of dug-out earth, a barrier rail on posts round the edge
// and a warning sign. Everything stays inside the trigger's footprint, so what looks like the
// edge is where a vehicle falls in.
json pit(const std::string& name, const P3& at, double size) {
  const double sx = size, sz = size;
  const double bank = std::min({0.9, sx / 4, sz / 4}), hx = sx - 2 * bank, hz = sz - 2 * bank;
  Obj p(name);
  p.tag("env").pos(at).comp(collider({{sx, 2, sz}, {0, 1.0, 0}, "Hazard", "Box", true, "Vehicle"}));
  p.child(part("Pit", "box", {0, 0.02, 0}, {hx, 0.04, hz}, "#1c140e", flat("dirt")));
  p.child(part("PitDeep", "box", {0, 0.045, 0}, {hx * 0.6, 0.01, hz * 0.6}, "#0b0806", flat()));
  // Banks: wedges, steep face to the hole, sloping down outwards.
  struct Side {
    const char* tag;
    double px, pz, yaw, length;
  };
  const Side banks[] = {{"N", 0, hz / 2 + bank / 2, 0, sx}, {"S", 0, -hz / 2 - bank / 2, 180, sx},
                        {"E", hx / 2 + bank / 2, 0, 90, hz}, {"W", -hx / 2 - bank / 2, 0, 270, hz}};
  for (const Side& s : banks)
    p.child(turned(std::string("Bank") + s.tag, "wedge", {s.px, 0.25, s.pz}, {s.length, 0.5, bank}, "#7a5a3c", {0, s.yaw, 0}, flat("dirt")));
  // Barrier: four posts, a striped rail between each pair, their outer faces on the trigger's
  // edge: the stripes are where a vehicle falls in.
  const double cx = sx / 2 - 0.06, cz = sz / 2 - 0.06, rx = sx / 2 - 0.04, rz = sz / 2 - 0.04;
  const std::pair<double, double> posts[] = {{-cx, -cz}, {cx, -cz}, {cx, cz}, {-cx, cz}};
  for (int i = 0; i < 4; ++i)
    p.child(part("Post" + std::to_string(i), "box", {posts[i].first, 0.55, posts[i].second}, {0.12, 1.1, 0.12}, "#e8e8e8"));
  const Side rails[] = {{"N", 0, rz, 90, sx}, {"S", 0, -rz, 90, sx}, {"E", rx, 0, 0, sz}, {"W", -rx, 0, 0, sz}};
  for (const Side& s : rails)
    p.child(turned(std::string("Rail") + s.tag, "box", {s.px, 0.95, s.pz}, {0.08, 0.16, s.length - 0.1}, "#ffffff", {0, s.yaw, 0},
                   lit("stripes", tiles(1, std::max(1L, roundEven(s.length))))));
  p.child(part("Sign", "box", {0, 1.75, -cz}, {1.0, 1.0, 0.05}, "#ffffff", flat("warning")));
  p.child(part("SignPost", "cylinder", {0, 0.65, -cz - 0.04}, {0.08, 1.3, 0.08}, "#6d7277"));
  return p.take();
}

// ---- work spots and the delivery point -------------------------------------------------------

// A marker that reads from across the site: a glowing ring, corner posts, a tall beam and its
// kind's symbol above the ring, so a work spot and a delivery read apart without their colours:
// a cone pointing down (dig here) or a crate (bring the load here).
enum class BeaconSymbol { Dig, Delivery };
json beacon(const std::string& color, BeaconSymbol symbol) {
  constexpr double size = 6.0, h = size / 2;
  Obj b("Beacon");
  b.pos({0, 0.2, 0});
  b.comp({{"type", "ParticleSystem"}, {"playOnAwake", true}, {"loop", true}, {"rate", 18}, {"lifetime", 1.4}, {"speed", 2.5},
          {"size", 0.3}, {"color", color}, {"endColor", "#ffffff00"}});
  b.child(part("Ring", "ring", {}, {size, 0.05, size}, color, glow(1.0)));
  b.o["children"][0].erase("position");
  b.child(part("Beam", "cylinder", {0, 9, 0}, {0.7, 18, 0.7}, color + "60", glow(0.7)));
  if (symbol == BeaconSymbol::Dig)
    b.child(turned("Symbol", "cone", {0, 6.5, 0}, {1.6, 1.8, 1.6}, color, {180, 0, 0}, glow(0.8)));
  else
    b.child(turned("Symbol", "box", {0, 6.5, 0}, {1.4, 1.4, 1.4}, color, {0, 45, 0}, glow(0.8)));
  const std::pair<double, double> corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i)
    b.child(part("Post" + std::to_string(i), "cylinder", {corners[i].first * h, 0.7, corners[i].second * h}, {0.22, 1.8, 0.22}, color, glow(0.9)));
  return b.take();
}

// The dig zone takes the machine wherever its arm can do the work: a ring round the target
// holding every stop of the swing centre from which some pose of the boom and bucket reaches it,
// with the swing turned to it. The bands are the arm's reach (game::reach), distances from the
// swing centre to the target's centre with the bucket at least 0.35 m into it; the layout tests
// hold them to the model. A round target is its collider; a drop area or a truck bed is the
// circle inside its box.
struct ReachTarget {
  double nearest, farthest, radius, bottom, top;
  bool scoop;
};
constexpr ReachTarget kSandReach{4.022, 7.556, 1.2, 0, 1.2, true}, kBrickReach{4.122, 7.456, 1.1, 0, 1.2, true},
    kBedReach{3.353, 7.036, 1.3, 1.2, 3.0, false};

// The drop area's band for its size, from the reach model at the sizes the shipped sites use.
ReachTarget dropReach(double size) {
  if (size == 4.5) return {2.402, 7.986, 2.25, 0, 3, false};
  if (size == 3.4) return {2.952, 7.436, 1.7, 0, 3, false};
  const reach::ArmGeometry arm;
  const reach::Band b = reach::reachBand(arm, {static_cast<float>(size / 2), 0, 3}, reach::Work::Tip, 0.35f);
  return {std::round(b.nearest * 1000.0) / 1000.0, std::round(b.farthest * 1000.0) / 1000.0, size / 2, 0, 3, false};
}

// Only a probe on the excavator's swing centre meets a zone. The ring is upright cylinders side
// by side, each touching the band's two edges, all on the zone's one object so the machine meets
// the zone once however many it touches. Between two of them the edges dip in by under 0.1 m.
constexpr double kProbeSize = 0.2;
constexpr int kRingDiscs = 36;
constexpr double kFootW = 2.8, kFootL = 4.2;  // the excavator's body collider

// Where to stop: the excavator's footprint painted on the work spot, a bar at its front.
json stopMark(const std::string& color) {
  struct Edge {
    const char* name;
    P3 at, size;
  };
  const Edge edges[] = {{"Front", {0, 0.07, kFootL / 2}, {kFootW + 0.6, 0.03, 0.5}},
                        {"Back", {0, 0.07, -kFootL / 2}, {kFootW, 0.03, 0.15}},
                        {"Left", {-kFootW / 2, 0.07, 0}, {0.15, 0.03, kFootL}},
                        {"Right", {kFootW / 2, 0.07, 0}, {0.15, 0.03, kFootL}}};
  Obj m("StopMark");
  for (const Edge& e : edges) m.child(part(std::string("Stop") + e.name, "box", e.at, e.size, color, glow(0.6)));
  return m.take();
}

// A work spot: the painted mark where the arm reaches the target ahead of it, and the ring of
// stops from which it reaches the target at all. `what`: how the guidance names the target.
json workSpot(const std::string& name, const P3& at, double yaw, const P3& target, const ReachTarget& band, const char* what,
              const std::string& color) {
  const double a = radians(yaw), dx = target.x - at.x, dz = target.z - at.z;
  Obj zone("Zone");
  zone.pos({dx * std::cos(a) - dz * std::sin(a), 0, dx * std::sin(a) + dz * std::cos(a)});
  zone.comp({{"type", "checkingStatus"}});
  zone.comp({{"type", "ReachZone"}, {"nearest", band.nearest}, {"farthest", band.farthest}, {"target", what}, {"radius", band.radius},
             {"bottom", band.bottom}, {"top", band.top}, {"scoop", band.scoop}});
  const double inner = band.nearest + kProbeSize / 2, outer = band.farthest - kProbeSize / 2;
  const double mid = (inner + outer) / 2, half = (outer - inner) / 2;
  for (int k = 0; k < kRingDiscs; ++k) {
    const double t = 2 * kPi * k / kRingDiscs;
    zone.comp(collider({{2 * half, 4, 2 * half}, {mid * std::sin(t), 2, mid * std::cos(t)}, "Zone", "Cylinder", true, "Reach"}));
  }
  Obj spot(name);
  spot.pos(at).yaw(yaw).inactive().comp({{"type", "MinimapMarker"}, {"color", color}});
  spot.child(beacon(color, BeaconSymbol::Dig)).child(stopMark(color)).child(std::move(zone));
  return spot.take();
}

// Where the truck delivers; the trigger is the destination marker itself.
json deliveryPoint(const std::string& name, const P3& at) {
  const std::string color = "#2f8cff";
  Obj d(name);
  d.tag("destination").pos(at).inactive().comp({{"type", "MinimapMarker"}, {"color", color}});
  d.comp(collider({{8, 4, 8}, {0, 2, 0}, "Destination", "Box", true, "Vehicle"}));
  d.child(beacon(color, BeaconSymbol::Delivery));
  return d.take();
}

// ---- props, trees, backdrop ----------------------------------------------------------------

// A prop that vehicles bump into: one box collider over its footprint.
json solid(const std::string& name, const P3& at, double yaw, const P3& size, std::vector<json> kids) {
  Obj o(name);
  o.pos(at).yaw(yaw).comp(collider({size, {0, size.y / 2, 0}, "Scenery"})).children(std::move(kids));
  return o.take();
}

// Two portacabins, one on the other, with windows, a door and a stair.
json siteOffice(const std::string& name, const P3& at, double yaw) {
  std::vector<json> k;
  const std::pair<const char*, double> floors[] = {{"#e9e4d6", 0.0}, {"#d8e2ea", 2.7}};
  for (int i = 0; i < 2; ++i) {
    const double dy = floors[i].second;
    k.push_back(part("Cabin" + std::to_string(i), "box", {0, 1.3 + dy, 0}, {7, 2.6, 2.6}, floors[i].first, lit("metal", tiles(3, 1))));
    k.push_back(part("Windows" + std::to_string(i), "box", {0.8, 1.55 + dy, 1.31}, {4.4, 0.9, 0.04}, "#35556e", glow(0.15, true)));
  }
  k.push_back(part("Door", "box", {-2.6, 1.05, 1.31}, {0.9, 2.0, 0.04}, "#5a6b78"));
  k.push_back(turned("Stair", "wedge", {-2.6, 1.35, 2.6}, {1.0, 2.7, 2.2}, "#6d7277", {0, 180, 0}));
  k.push_back(part("Sign", "box", {0, 5.7, 1.2}, {3.4, 0.6, 0.08}, "#f2b705", glow(0.2, true)));
  return solid(name, at, yaw, {7.2, 5.5, 5.0}, std::move(k));
}

json pipeStack(const std::string& name, const P3& at, double yaw, const char* color) {
  std::vector<json> k;
  int n = 0;
  const int rows[] = {3, 2, 1};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < rows[row]; ++i)
      k.push_back(turned("Pipe" + std::to_string(n++), "cylinder", {(i - (rows[row] - 1) / 2.0) * 1.0, 0.5 + row * 0.86, 0}, {0.95, 6, 0.95},
                         color, {90, 0, 0}, lit("concrete")));
  k.push_back(part("Chock", "box", {0, 0.12, -2.2}, {3.4, 0.24, 0.3}, "#8a6238", lit("wood")));
  k.push_back(part("Chock2", "box", {0, 0.12, 2.2}, {3.4, 0.24, 0.3}, "#8a6238", lit("wood")));
  return solid(name, at, yaw, {3.2, 2.6, 6.2}, std::move(k));
}

// A building going up: a concrete shell with scaffolding poles and planks along its front.
json scaffoldBlock(const std::string& name, const P3& at, double yaw, double height) {
  const double w = 10.0, d = 8.0;
  std::vector<json> k;
  k.push_back(part("Shell", "box", {0, height / 2, 0}, {w, height, d}, "#b9b6ae", lit("concrete", tiles(3, 3))));
  k.push_back(part("Openings", "box", {0, height / 2, d / 2 + 0.02}, {w * 0.8, height * 0.75, 0.04}, "#c9c5bb",
                   lit("facade", tiles(2, std::max(1L, roundEven(height * 0.75 / 6))))));
  for (int i = 0; i < 5; ++i)
    k.push_back(part("Pole" + std::to_string(i), "box", {-w / 2 + i * w / 4, height / 2 + 0.5, d / 2 + 1.2}, {0.12, height + 1, 0.12}, "#c8ccd0",
                     lit("metal")));
  for (int j = 0; j < 3; ++j)
    k.push_back(part("Plank" + std::to_string(j), "box", {0, 2.0 + j * (height - 2) / 2.5, d / 2 + 1.2}, {w + 0.4, 0.12, 1.1}, "#a87b48",
                     lit("wood", tiles(6, 1))));
  k.push_back(turned("Brace", "box", {0, height / 2, d / 2 + 1.25}, {0.1, height * 1.15, 0.1}, "#c8ccd0", {0, 0, 48}));
  k.push_back(part("Net", "box", {w / 2 + 0.1, height / 2, 0}, {0.05, height, d}, "#3f7a3fbf", flat("metal", tiles(2, 2))));
  return solid(name, at, yaw, {w + 0.6, height, d + 3.0}, std::move(k));
}

json container(const std::string& name, const P3& at, double yaw, const char* color) {
  return solid(name, at, yaw, {2.5, 2.6, 6.1},
               {part("Box", "box", {0, 1.3, 0}, {2.45, 2.6, 6.0}, color, lit("metal", tiles(1, 3))),
                part("Doors", "box", {0, 1.3, -3.01}, {2.3, 2.4, 0.04}, "#3b3b3b")});
}

json tank(const std::string& name, const P3& at, double yaw) {
  return solid(name, at, yaw, {3.6, 4.8, 3.6},
               {part("Drum", "cylinder", {0, 2.2, 0}, {3.4, 4.4, 3.4}, "#aab3b8", lit("metal", tiles(3, 2))),
                part("Lid", "cylinder", {0, 4.45, 0}, {3.0, 0.1, 3.0}, "#7d858a"),
                part("Band", "cylinder", {0, 1.2, 0}, {3.45, 0.35, 3.45}, "#ffffff", lit("stripes", tiles(6, 1)))});
}

// A row of red and white road barriers.
json barriers(const std::string& name, const P3& at, double yaw) {
  std::vector<json> k;
  for (int i = 0; i < 5; ++i)
    k.push_back(part("Barrier" + std::to_string(i), "box", {0, 0.45, (i - 2) * 2.05}, {0.6, 0.9, 2.0}, i % 2 ? "#d8342c" : "#f2f2f2"));
  return solid(name, at, yaw, {0.7, 0.9, 10.3}, std::move(k));
}

json lightTower(const std::string& name, const P3& at) {
  Obj o(name);
  o.pos(at);
  o.child(part("Mast", "cylinder", {0, 5, 0}, {0.25, 10, 0.25}, "#6d7277", flat()));
  o.child(part("Lamp", "box", {0, 10.2, 0}, {1.8, 0.6, 0.4}, "#fff6c8", glow(1.0)));
  o.child(part("Foot", "box", {0, 0.3, 0}, {1.4, 0.6, 1.4}, "#f2b705"));
  return o.take();
}

// Trees and bushes have no colliders: they stand outside the fence or at its foot.
json tree(const std::string& name, const P3& at, std::string_view kind, int k) {
  const double s = 0.8 + 0.45 * ((k * 37) % 10) / 10;
  Obj o(name);
  o.pos(at);
  if (kind == "pine") {
    o.child(part("Trunk", "cylinder", {0, 1.2 * s, 0}, {0.45 * s, 2.4 * s, 0.45 * s}, "#6b4a2f", flat()));
    o.child(part("Crown", "cone", {0, 4.6 * s, 0}, {3.4 * s, 6.5 * s, 3.4 * s}, "#2f5e34", flat()));
  } else if (kind == "palm") {
    o.child(part("Trunk", "cylinder", {0, 3.0 * s, 0}, {0.4 * s, 6 * s, 0.4 * s}, "#8b6a45", flat()));
    o.child(part("Crown", "sphere", {0, 6.2 * s, 0}, {4.2 * s, 1.1 * s, 4.2 * s}, "#4f8a3a", flat()));
  } else if (kind == "bush") {
    o.child(part("Crown", "sphere", {0, 0.6 * s, 0}, {2.6 * s, 1.6 * s, 2.2 * s}, "#8a9450", flat()));
  } else if (kind == "planter") {
    o.child(part("Planter", "box", {0, 0.4, 0}, {1.8, 0.8, 1.8}, "#8f9294", flat("concrete")));
    o.child(part("Crown", "sphere", {0, 2.4 * s, 0}, {2.4 * s, 2.6 * s, 2.4 * s}, "#4e8a3c", flat()));
  } else {
    o.child(part("Trunk", "cylinder", {0, 1.3 * s, 0}, {0.5 * s, 2.6 * s, 0.5 * s}, "#6b4a2f", flat()));
    o.child(part("Crown", "sphere", {0, 3.8 * s, 0}, {4.2 * s, 3.8 * s, 4.2 * s}, "#3f7a36", flat()));
  }
  return o.take();
}

// Far shapes past the trees that give each site its skyline; the fog softens them.
json backdrop(std::string_view kind) {
  Obj out("Backdrop");
  struct Dome {
    double x, z, w, h;
  };
  if (kind == "hills" || kind == "forest" || kind == "river") {
    const char* col = kind != "forest" ? "#5f8a52" : "#3f6a40";
    const Dome hills[] = {{-150, 170, 170, 45}, {0, 215, 170, 60}, {150, 170, 170, 50}, {215, 20, 120, 40}};
    for (int i = 0; i < 4; ++i)
      out.child(part("Hill" + std::to_string(i), "dome", {hills[i].x, 0, hills[i].z}, {hills[i].w, hills[i].h, hills[i].w * 0.6}, col, flat()));
  }
  if (kind == "dunes") {
    const Dome dunes[] = {{-150, 170, 170, 26}, {20, 200, 200, 34}, {170, 140, 150, 24}, {-200, 10, 130, 22}};
    for (int i = 0; i < 4; ++i)
      out.child(part("Dune" + std::to_string(i), "dome", {dunes[i].x, 0, dunes[i].z}, {dunes[i].w, dunes[i].h, dunes[i].w * 0.5}, "#e2c48a", flat()));
  }
  if (kind == "city" || kind == "port") {
    const char* colors[] = {"#9aa3ad", "#b7b0a3", "#7f8b96", "#c4c8cc"};
    for (int i = 0; i < 14; ++i) {
      const double a = -0.35 * kPi + i * 0.7 * kPi / 13;
      const double r = 190 + (i * 29) % 40, h = 18 + (i * 53) % 36;
      out.child(part("Tower" + std::to_string(i), "box", {r * std::sin(a), h / 2, 40 + r * std::cos(a)}, {18, h, 18}, colors[i % 4],
                     flat("facade", tiles(4, std::max(1L, roundEven(h / 6))))));
    }
  }
  if (kind == "port") {
    const double xs[] = {-60, -20, 25};
    for (int i = 0; i < 3; ++i) {
      Obj c("Crane" + std::to_string(i));
      c.pos({xs[i], 0, 125});
      c.child(part("Leg", "box", {0, 17, 0}, {2, 34, 2}, "#d8342c"));
      c.child(part("Jib", "box", {0, 34, 8}, {2, 2, 40}, "#d8342c"));
      c.child(part("Cab", "box", {0, 31.5, 1.5}, {3, 3, 3}, "#f2f2f2"));
      out.child(std::move(c));
    }
    out.child(part("Sea", "plane", {0, 0.02, 150}, {480, 1, 80}, "#3d6f8f", flat("metal", tiles(20, 4))));
  }
  if (kind == "river") {
    Obj r("River");
    r.pos({0, 0.04, 112}).scale({480, 1, 26});
    r.comp(mesh("plane", "#3f7fa8", {"metal", tiles(40, 2), false, 0.1}));
    r.comp({{"type", "TexturePan"}, {"scrollSpeed", 0.05}});
    out.child(std::move(r));
  }
  return out.take();
}

long floorMod(long a, long m) { return ((a % m) + m) % m; }

// The theme's props on free spots of the yard, clear of every road and work spot, near the roads
// where the player sees them, each level in the order its dressing seed gives; floodlights at the
// yard's corners; trees (or bushes, palms, planters) round the outside of the fence.
std::pair<json, json> dress(long seed, const Theme& theme, const std::vector<P3>& avoid, const std::vector<Route>& routes) {
  std::vector<P3> spots;
  for (int z = static_cast<int>(kZ0) + 8; z < static_cast<int>(kZ1) - 4; z += 7)
    for (int x = static_cast<int>(kX0) + 8; x < static_cast<int>(kX1) - 4; x += 7) spots.push_back({static_cast<double>(x), 0, static_cast<double>(z)});
  std::vector<P3> used;
  Obj props("Scenery");
  const char* colors[] = {"#2d6db5", "#c2462d", "#2f8a4c", "#e0a31f"};
  auto clear = [&](const P3& p, double r) {
    for (const Route& rt : routes)
      if (segDist(p, rt.a, rt.b) < r + 5.0) return false;
    for (const std::vector<P3>* list : std::initializer_list<const std::vector<P3>*>{&avoid, &used})
      for (const P3& q : *list)
        if (flatDist(p, q) < r + 7.0) return false;
    return kX0 + r < p.x && p.x < kX1 - r && kZ0 + r < p.z && p.z < kZ1 - r;
  };
  auto nearestRoad = [&](const P3& p) {
    double best = 1e300;
    for (const Route& rt : routes) best = std::min(best, segDist(p, rt.a, rt.b));
    return best;
  };
  for (size_t i = 0; i < theme.props.size(); ++i) {
    const std::string_view kind = theme.props[i];
    if (kind == "lights") continue;
    const double r = kind == "office" ? 4.5 : kind == "pipes" ? 3.5 : kind == "scaffold" ? 7.0 : kind == "container" ? 3.5 : kind == "tank" ? 2.5 : 5.5;
    std::vector<std::pair<double, P3>> near;
    for (const P3& p : spots)
      if (clear(p, r))
        near.push_back({nearestRoad(p) + static_cast<double>(floorMod(static_cast<long>(p.x) * 7 + static_cast<long>(p.z) * 13 + seed * 29, 23)), p});
    if (near.empty() || routes.empty()) continue;
    const P3 p = std::min_element(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; })->second;
    // Lined up with the nearest road; offices and buildings turn their fronts to it.
    const Route* road = &routes[0];
    for (const Route& rt : routes)
      if (segDist(p, rt.a, rt.b) < segDist(p, road->a, road->b)) road = &rt;
    const P3 &a = road->a, &b = road->b;
    const double roadYaw = degrees(std::atan2(b.x - a.x, b.z - a.z));
    const double side = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
    const bool along = kind == "pipes" || kind == "container" || kind == "barriers" || kind == "tank";
    const double yaw = along ? roadYaw : roadYaw + (side > 0 ? 90 : -90);
    std::string name(kind);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    name += std::to_string(i);
    const int n = static_cast<int>(i);
    if (kind == "office") props.child(siteOffice(name, p, yaw));
    else if (kind == "pipes") props.child(pipeStack(name, p, yaw, n % 2 ? "#9aa0a4" : "#3e6fb0"));
    else if (kind == "scaffold") props.child(scaffoldBlock(name, p, yaw, 8 + (n % 3) * 3));
    else if (kind == "container") props.child(container(name, p, yaw, colors[floorMod(n + seed, 4)]));
    else if (kind == "tank") props.child(tank(name, p, yaw));
    else props.child(barriers(name, p, yaw));
    used.push_back(p);
  }
  const std::pair<double, double> corners[] = {{kX0 + 3, kZ0 + 3}, {kX1 - 3, kZ0 + 3}, {kX0 + 3, kZ1 - 3}, {kX1 - 3, kZ1 - 3}};
  for (int j = 0; j < 4; ++j) props.child(lightTower("Floodlight" + std::to_string(j), {corners[j].first, 0, corners[j].second}));

  Obj trees("Trees");
  const std::string_view backdropKind = theme.backdrop;
  int k = 0;
  for (int x = static_cast<int>(kX0) - 6; x < static_cast<int>(kX1) + 8; x += 19) {
    const double zs[] = {kZ0 - 7 - (k % 3) * 2, kZ1 + 7 + (k % 2) * 3};
    for (double z : zs) {
      if (backdropKind == "river" && z > kZ1) continue;
      if (std::abs(x) < 12 && z < kZ0) continue;  // the gate road
      trees.child(tree("Tree" + std::to_string(k), {static_cast<double>(x + (k * 7) % 4), 0, z}, theme.trees, k));
      ++k;
    }
  }
  for (int z = static_cast<int>(kZ0) + 4; z < static_cast<int>(kZ1); z += 22) {
    const double xs[] = {kX0 - 7 - (k % 2) * 3, kX1 + 7 + (k % 3) * 2};
    for (double x : xs) {
      trees.child(tree("Tree" + std::to_string(k), {x, 0, static_cast<double>(z + (k * 5) % 4)}, theme.trees, k));
      ++k;
    }
  }
  return {std::move(props), std::move(trees)};
}

P3 ground3(const json& at) { return {at[0].get<double>(), 0, at[1].get<double>()}; }

// The bed's centre, behind the truck's.
P3 bedOf(const P3& truck, double yaw) {
  const double a = radians(yaw);
  return {truck.x - 1.1 * std::sin(a), 0, truck.z - 1.1 * std::cos(a)};
}

}  // namespace

json buildLevelSite(const json& level, const std::string& name) {
  const json& lay = level["layout"];
  const json& steps = level["steps"];
  const Theme& theme = themeNamed(lay["theme"].get<std::string>());
  const P3 spawnAt = ground3(lay["spawn"]["at"]);
  const P3 spawn{spawnAt.x, 0.05, spawnAt.z};
  std::vector<P3> piles;
  std::vector<bool> sand;
  for (const json& p : lay["piles"]) piles.push_back(ground3(p["at"])), sand.push_back(p["kind"] == "sand");
  std::vector<P3> avoid{spawn};
  avoid.insert(avoid.end(), piles.begin(), piles.end());
  for (const json& s : steps) avoid.push_back(ground3(s["at"]));

  std::vector<json> kids;
  auto pileName = [&](size_t i) {
    // Two heaps of one load need their own names: their parts are found by path.
    std::string n = sand[i] ? "SandPile" : "BrickPile";
    return i > 0 && sand[i] == sand[0] ? n + std::to_string(i + 1) : n;
  };
  auto addPile = [&](size_t i) {
    kids.push_back(pile(sand[i], piles[i], pileName(i)));
    if (!sand[i]) kids.push_back(brickBars(piles[i]));
  };
  addPile(0);
  const bool truck = lay.contains("truck");
  P3 drop, truckAt;
  double dropSize = 0, truckYaw = 0;
  if (lay.contains("dropArea")) {
    drop = ground3(lay["dropArea"]["at"]);
    dropSize = lay["dropArea"]["size"].get<double>();
    kids.push_back(dropArea(drop, dropSize));
    avoid.push_back(drop);
  }
  if (truck) {
    truckAt = ground3(lay["truck"]["at"]);
    truckYaw = lay["truck"].value("yaw", 0.0);
    json t = {{"prefab", "truck"}, {"position", vec(truckAt)}, {"rotation", json::array({0, truckYaw, 0})}};
    // In a one-part level the delivery point is the last marker, reached by the truck.
    if (level.value("parts", 1) == 1) t["components"] = json::array({{{"type", "playerCOl"}}});
    kids.push_back(std::move(t));
    avoid.push_back(truckAt);
  }
  for (size_t i = 1; i < piles.size(); ++i) addPile(i);

  std::vector<json> dests;
  size_t part = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const json& s = steps[i];
    const std::string dn = "D" + std::to_string(i);
    const P3 at = ground3(s["at"]);
    const double yaw = s.value("yaw", 0.0);
    const std::string task = s["task"].get<std::string>();
    if (task == "deliver") {
      dests.push_back(deliveryPoint(dn, at));
      ++part;
    } else if (task == "pick") {
      const size_t k = std::min(part, piles.size() - 1);
      dests.push_back(workSpot(dn, at, yaw, piles[k], sand[k] ? kSandReach : kBrickReach, "the pile", "#31c46c"));
    } else if (truck) {
      // The second load goes into the truck where it waits, on the delivery point.
      const P3 bed = bedOf(part == 0 || steps.size() < 3 ? truckAt : ground3(steps[2]["at"]), truckYaw);
      dests.push_back(workSpot(dn, at, yaw, bed, kBedReach, "the truck", "#f0a020"));
    } else {
      dests.push_back(workSpot(dn, at, yaw, drop, dropReach(dropSize), "the drop area", "#31c46c"));
    }
  }
  std::vector<P3> pits;
  for (size_t i = 0; i < lay["pits"].size(); ++i) {
    const json& hp = lay["pits"][i];
    const P3 at = ground3(hp["at"]);
    kids.push_back(pit("Hazard" + std::to_string(i), at, hp["size"].get<double>()));
    pits.push_back({round4(at.x), 0, round4(at.z)});
  }
  {
    Obj sp("SpawnPoint");
    sp.pos(spawn).yaw(lay["spawn"].value("yaw", 0.0));
    kids.insert(kids.begin() + 1, std::move(sp));
  }
  {
    Obj d("Destinations");
    d.children(std::move(dests));
    kids.push_back(std::move(d));
  }
  const P3 gate{0, 0, kZ0};
  std::vector<Route> routes, all{{gate, spawn}};
  for (const json& r : lay["roads"]) routes.push_back({ground3(r[0]), ground3(r[1])});
  all.insert(all.end(), routes.begin(), routes.end());
  kids.push_back(ground(theme));
  kids.push_back(roads(all));
  kids.push_back(roadCones(routes));
  kids.push_back(fences(theme.fence));
  // The gameplay scene's decorative heaps (SandSet, BrickSet) stand at these spots.
  avoid.insert(avoid.end(), pits.begin(), pits.end());
  for (const P3& h : {P3{-40, 0, 60}, P3{45, 0, 70}, P3{-55, 0, -10}, P3{60, 0, 10}}) avoid.push_back(h);
  avoid.push_back(gate);
  auto [props, trees] = dress(lay.value("dressingSeed", 0L), theme, avoid, all);
  kids.push_back(std::move(props));
  kids.push_back(std::move(trees));
  kids.push_back(backdrop(theme.backdrop));
  Obj site(name);
  site.inactive().children(std::move(kids));
  return site.take();
}

bool buildLevelSiteFromFile(const std::string& file, const std::string& name, json& out, std::vector<eng::LoadError>& errors) {
  json j;
  if (!eng::readJsonFile(file, kMaxLevelFileBytes, j, errors)) return false;
  LevelFile checked;
  if (!loadLevelJson(j, file, checked, errors)) return false;
  out = buildLevelSite(j, name);
  return true;
}

}  // namespace game

namespace game {
namespace {

// "levels/NAME" in a scene is the site of assets/levels/NAME.json, built as the scene loads.
bool buildSitePrefab(const std::string& assetDir, const std::string& rest, eng::json& out, std::string& source,
                     std::vector<eng::LoadError>& errors) {
  source = levelFilePath(assetDir, rest);
  if (source.empty()) {
    errors.push_back({assetDir + "/levels", "", "\"" + rest.substr(0, 64) + "\" is not a level file name (letters, digits, _ and -)"});
    return false;
  }
  return buildLevelSiteFromFile(source, "Level", out, errors);
}

const bool kSitesRegistered = (eng::registerPrefabBuilder("levels", buildSitePrefab), true);

}  // namespace
}  // namespace game

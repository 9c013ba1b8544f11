/*
 * Decodes a level's JSON into a LevelFile record and then checks that the level can be played.
 * loadLevelJson() first refuses oversized lists, next fills the record through field tables, then
 * asks for the keys that have no usable default, and hands the result to Checker only if all of
 * that added no error. Checker goes from single values to geometry, each stage relying on what the
 * earlier ones established. Problems are collected in the caller's error list with a JSON pointer,
 * so one run can report several.
 */
#include "game/level/LevelFile.h"

#include <cmath>

#include "game/excavator/ArmReach.h"
#include "platform/codec.h"
#include "platform/number_text.h"
#include "platform/scene_file.h"

namespace game {

namespace {

// The variable exists so that the registration runs during static initialisation. The numbers have
// to follow the order of StepTask's values.
const bool kTaskNames = [] {
  eng::registerEnumNames(typeid(StepTask), {{"pick", 0}, {"drop", 1}, {"deliver", 2}});
  return true;
}();

// The sites the level builder dresses (src/game/level/LevelSite.cpp, themes()).
constexpr const char* kThemes[] = {"quarry", "park", "city", "pipeline", "houses", "desert", "riverside", "harbour"};

constexpr float kRoadWidth = 5.5f;  // the tarmac strip the builder lays along a road
constexpr float kBedBehind = 1.1f;  // the bed's centre behind the truck's
// What the bucket works, as the arm's reach model takes it: the pile's collider, the circle
// inside a drop area's or the truck bed's trigger box (the prefabs' own sizes).
constexpr game::reach::Target kSandPile{1.2f, 0, 1.2f}, kBrickPile{1.1f, 0, 1.2f}, kBed{1.3f, 1.2f, 3.0f};
constexpr float kOverlap = 0.35f;  // how far into its target the bucket must get
constexpr float kYardMargin = 3.0f;  // a vehicle's half length: nothing stands closer to the fence
constexpr float kPileKerb = 2.9f;    // the kerb round a heap, as the site builds it

// The loader captures the member pointer and casts the untyped object back to LevelFile, so a
// table built with it may be applied to a LevelFile and nothing else.
template <class M>
void addField(eng::FieldTable& t, const char* name, M LevelFile::*member) {
  t.push_back({name, [member](void* o, const eng::json& j, eng::LoadContext& c, const std::string& p) {
                 eng::Codec<M>::load(static_cast<LevelFile*>(o)->*member, j, c, p);
               }});
}
// As above, but one level deeper: load, delivery, parts and secondLoad are top-level keys in the
// JSON although the record keeps them inside `kind`.
template <class M>
void addKindField(eng::FieldTable& t, const char* name, M LevelKind::*member) {
  t.push_back({name, [member](void* o, const eng::json& j, eng::LoadContext& c, const std::string& p) {
                 eng::Codec<M>::load(static_cast<LevelFile*>(o)->kind.*member, j, c, p);
               }});
}

// Built on the first call and shared afterwards. The strings are the file format's keys, so
// renaming one changes which files load.
const eng::FieldTable& topFields() {
  static const eng::FieldTable t = [] {
    eng::FieldTable f;
    addField(f, "name", &LevelFile::name);
    addKindField(f, "load", &LevelKind::load);
    addKindField(f, "delivery", &LevelKind::delivery);
    addKindField(f, "parts", &LevelKind::parts);
    addKindField(f, "secondLoad", &LevelKind::secondLoad);
    addField(f, "countdown", &LevelFile::countdown);
    addField(f, "par", &LevelFile::par);
    addField(f, "startCamera", &LevelFile::startCamera);
    addField(f, "instruction", &LevelFile::instruction);
    addField(f, "steps", &LevelFile::steps);
    addField(f, "layout", &LevelFile::layout);
    return f;
  }();
  return t;
}

// Projects p onto the line through a and b and clamps the result to the segment. For a (0, 0) and
// b (0, 10), p (3, 4) gives t = 0.4 and distance 3, while p (3, 14) gives 1.4, clamped to 1, and
// distance 5 from the end. When a equals b, t is 0 and the distance is to that point, which avoids
// a division by zero.
float segmentDistance(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b) {
  const eng::Vec2 v = b - a;
  const float len2 = v.x * v.x + v.y * v.y;
  const float t = len2 > 0 ? std::fmax(0.0f, std::fmin(1.0f, ((p.x - a.x) * v.x + (p.y - a.y) * v.y) / len2)) : 0.0f;
  const eng::Vec2 d = a + t * v - p;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Yaw 0 faces along +y of the ground plane and 90 along +x. A truck at (10, 20) has its bed's
// centre at (10, 18.9) with yaw 0 and at about (8.9, 20) with yaw 90.
eng::Vec2 bedOf(eng::Vec2 truckAt, float yawDegrees) {
  const float a = yawDegrees * 3.14159265f / 180.0f;
  return {truckAt.x - kBedBehind * std::sin(a), truckAt.y - kBedBehind * std::cos(a)};
}

// Most values arrive as floats widened to double; the cast back keeps the digits that widening
// exposes out of the messages.
std::string num(double v) {
  char buf[40];
  return std::string(buf, eng::shortestText(buf, buf + sizeof buf, static_cast<float>(v)));
}

const char* loadName(LoadKind k) { return k == LoadKind::Sand ? "sand" : k == LoadKind::Bricks ? "bricks" : "none"; }
const char* taskName(StepTask t) { return t == StepTask::Pick ? "pick" : t == StepTask::Drop ? "drop" : "deliver"; }

// Holds references to the record, the file name and the error list, so it must not outlive them;
// loadLevelJson() uses it as a temporary.
class Checker {
 public:
  Checker(const LevelFile& l, const std::string& file, std::vector<eng::LoadError>& errors)
      : l_(l), file_(file), errors_(errors) {}

  // The order matters. kind() settles the number of piles and numbers() that a road has two ends,
  // which reach() and pits() index without looking again. steps() settles the count and order of
  // tasks, on which reach() relies when it reads steps[2].
  void run() {
    kind();
    numbers();
    if (!errors_.empty()) return;  // the checks below read fields the ones above vouched for
    steps();
    if (!errors_.empty()) return;
    places();
    reach();
    pits();
  }

 private:
  void error(const std::string& path, const std::string& msg) { errors_.push_back({file_, path, msg}); }

  void kind() {
    const LevelKind& k = l_.kind;
    if (k.load != LoadKind::Sand && k.load != LoadKind::Bricks) error("/load", "expected sand or bricks");
    if (k.delivery != DeliveryKind::DropArea && k.delivery != DeliveryKind::Truck) error("/delivery", "expected drop or truck");
    if (k.parts != 1 && k.parts != 2) error("/parts", "expected 1 or 2, found " + std::to_string(k.parts));
    if (k.parts == 2 && k.secondLoad != LoadKind::Sand && k.secondLoad != LoadKind::Bricks)
      error("/secondLoad", "a two-part level needs its second load (sand or bricks)");
    if (k.parts == 1 && k.secondLoad != LoadKind::None) error("/secondLoad", "a one-part level has no second load");
    // Parts, delivery and layout are checked against each other here, so later stages can take
    // truck() to mean that a truck spot was given, and its opposite to mean a drop area.
    if (k.parts == 2 && !k.truck()) error("/parts", "a two-part level delivers by truck: the second load goes into the truck");
    const LevelLayout& lay = l_.layout;
    if (k.truck() && !lay.hasTruck) error("/layout/truck", "a truck level needs a truck spot");
    if (!k.truck() && !lay.hasDropArea) error("/layout/dropArea", "a drop-area level needs a drop area");
    if (k.truck() && lay.hasDropArea) error("/layout/dropArea", "a truck level has no drop area: the load goes into the truck");
    if (!k.truck() && lay.hasTruck) error("/layout/truck", "a drop-area level has no truck");
    // A part count other than 2 is treated as one part here, so a bad /parts value still gets a
    // definite pile count to compare with.
    if (lay.piles.size() != static_cast<size_t>(k.parts == 2 ? 2 : 1))
      error("/layout/piles", "expected one pile per part (" + std::to_string(k.parts == 2 ? 2 : 1) + "), found " +
                                 std::to_string(lay.piles.size()));
    // Stops after two piles because a level has two parts at most; surplus piles were reported by
    // the count above.
    for (size_t i = 0; i < lay.piles.size() && i < 2; ++i) {
      const LoadKind want = k.loadOf(static_cast<int>(i));
      if (lay.piles[i].kind != want)
        error("/layout/piles/" + std::to_string(i) + "/kind",
              std::string("part ") + std::to_string(i + 1) + " carries " + loadName(want) + ", the pile holds " +
                  loadName(lay.piles[i].kind));
    }
    bool known = false;
    for (const char* t : kThemes) known = known || lay.theme == t;
    if (!known) {
      std::string names;
      for (const char* t : kThemes) names += (names.empty() ? "" : ", ") + std::string(t);
      // The unknown name is cut to 40 characters so that a very long one cannot swamp the message.
      error("/layout/theme", "unknown theme \"" + lay.theme.substr(0, 40) + "\" (expected one of " + names + ")");
    }
  }

  void range(const std::string& path, double v, double lo, double hi, const char* unit) {
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
    // too. inYard() does the same.
    if (!(v >= lo && v <= hi))
      error(path, "out of range: " + num(v) + " (expected " + num(lo) +
                      " to " + num(hi) + unit + ")");
  }
  void text(const std::string& path, const std::string& s, size_t most, bool needed) {
    if (needed && s.empty()) error(path, "must not be empty");
    if (s.size() > most) error(path, "longer than " + std::to_string(most) + " characters");
  }

  void numbers() {
    // Zero has to skip the range, whose lower end is 10: 0 means no clock, 10 is the shortest one,
    // and 5 or a negative value is an error.
    if (l_.countdown != 0) range("/countdown", l_.countdown, 10, 3600, " s, or 0 for no clock");
    range("/par", l_.par, 1, 3600, " s");
    range("/startCamera", l_.startCamera, 0, 3, "");
    range("/layout/dressingSeed", l_.layout.dressingSeed, 0, 1000000, "");
    text("/name", l_.name, 60, false);
    text("/instruction", l_.instruction, kMaxInstructionChars, true);
    for (size_t i = 0; i < l_.steps.size(); ++i) {
      const std::string p = "/steps/" + std::to_string(i);
      text(p + "/go", l_.steps[i].go, kMaxPromptChars, false);
      text(p + "/work", l_.steps[i].work, kMaxPromptChars, false);
      range(p + "/yaw", l_.steps[i].yaw, -360, 360, " degrees");
    }
    range("/layout/spawn/yaw", l_.layout.spawn.yaw, -360, 360, " degrees");
    range("/layout/truck/yaw", l_.layout.truck.yaw, -360, 360, " degrees");
    if (l_.layout.hasDropArea) range("/layout/dropArea/size", l_.layout.dropArea.size, 2, 10, " m");
    if (l_.layout.roads.size() > kMaxLevelRoads)
      error("/layout/roads", "more than " + std::to_string(kMaxLevelRoads) + " roads");
    // The bound keeps an overlong list from adding an error per entry: at most 25 roads are looked
    // at, one past the limit of 24. The pits below work the same way.
    for (size_t i = 0; i < l_.layout.roads.size() && i <= kMaxLevelRoads; ++i)
      if (l_.layout.roads[i].size() != 2) error("/layout/roads/" + std::to_string(i), "expected its two ends, [[x, z], [x, z]]");
    if (l_.layout.pits.size() > kMaxLevelPits) error("/layout/pits", "more than " + std::to_string(kMaxLevelPits) + " pits");
    for (size_t i = 0; i < l_.layout.pits.size() && i <= kMaxLevelPits; ++i)
      range("/layout/pits/" + std::to_string(i) + "/size", l_.layout.pits[i].size, 2, 10, " m");
  }

  // The steps a kind of level walks through, in order.
  void steps() {
    // Each kind of level uses the start of this one sequence: two steps for a drop area, three for
    // a truck, all five for two parts.
    constexpr StepTask kAll[] = {StepTask::Pick, StepTask::Drop, StepTask::Deliver, StepTask::Pick, StepTask::Drop};
    const size_t count = l_.kind.twoPart() ? 5 : l_.kind.truck() ? 3 : 2;
    const std::vector<StepTask> want(kAll, kAll + count);
    std::string names;
    for (StepTask t : want) names += (names.empty() ? "" : ", ") + std::string(taskName(t));
    if (l_.steps.size() != want.size()) {
      error("/steps", "this kind of level has " + std::to_string(want.size()) + " steps (" + names + "), found " +
                          std::to_string(l_.steps.size()));
      // With a different count the comparison below would run past the shorter list.
      return;
    }
    for (size_t i = 0; i < want.size(); ++i)
      if (l_.steps[i].task != want[i])
        error("/steps/" + std::to_string(i) + "/task", std::string("expected ") + taskName(want[i]) + " (steps: " + names + ")");
  }

  // The margin shrinks the yard on all four sides: with 3 m, x may run from -67 to 67 and z from
  // -27 to 77.
  void inYard(const std::string& path, eng::Vec2 p, float margin) {
    if (!(p.x >= kYardX0 + margin && p.x <= kYardX1 - margin && p.y >= kYardZ0 + margin && p.y <= kYardZ1 - margin))
      error(path, "outside the yard: (" + num(p.x) + ", " + num(p.y) + ") (x " +
                      num(kYardX0 + margin) + " to " + num(kYardX1 - margin) + ", z " +
                      num(kYardZ0 + margin) + " to " + num(kYardZ1 - margin) + ")");
  }

  // Squares use half their side as the margin, so their edges stay inside the fence. Road ends use
  // 0 and may lie right on it.
  void places() {
    const LevelLayout& lay = l_.layout;
    inYard("/layout/spawn/at", lay.spawn.at, kYardMargin);
    for (size_t i = 0; i < lay.piles.size(); ++i) inYard("/layout/piles/" + std::to_string(i) + "/at", lay.piles[i].at, kYardMargin);
    if (lay.hasDropArea) inYard("/layout/dropArea/at", lay.dropArea.at, lay.dropArea.size / 2);
    if (lay.hasTruck) inYard("/layout/truck/at", lay.truck.at, kYardMargin);
    for (size_t i = 0; i < l_.steps.size(); ++i) inYard("/steps/" + std::to_string(i) + "/at", l_.steps[i].at, kYardMargin);
    for (size_t i = 0; i < lay.roads.size(); ++i)
      for (size_t k = 0; k < lay.roads[i].size(); ++k)
        inYard("/layout/roads/" + std::to_string(i) + "/" + std::to_string(k), lay.roads[i][k], 0);
    for (size_t i = 0; i < lay.pits.size(); ++i) inYard("/layout/pits/" + std::to_string(i) + "/at", lay.pits[i].at, lay.pits[i].size / 2);
  }

  // Each work spot must let the arm reach what it works on.
  void reach() {
    const LevelLayout& lay = l_.layout;
    // Counts the deliveries passed so far, which is also the index of the pile in use: 0 before
    // the Deliver step and 1 after it.
    int part = 0;
    for (size_t i = 0; i < l_.steps.size(); ++i) {
      const LevelStep& s = l_.steps[i];
      if (s.task == StepTask::Deliver) {
        ++part;
        continue;
      }
      eng::Vec2 target;
      reach::Target shape;
      const char* what;
      if (s.task == StepTask::Pick) {
        const LevelPile& pile = lay.piles[static_cast<size_t>(std::min(part, static_cast<int>(lay.piles.size()) - 1))];
        target = pile.at, shape = pile.kind == LoadKind::Bricks ? kBrickPile : kSandPile, what = "its pile";
      } else if (!l_.kind.truck()) {
        // Half the side is the radius of the circle that fits inside the square, so the corners do
        // not count as reachable.
        target = lay.dropArea.at, shape = {lay.dropArea.size / 2, 0, 3}, what = "the drop area";
      } else {
        // The second load goes into the truck where it waits, on the delivery point.
        const eng::Vec2 truckAt = part == 0 ? lay.truck.at : l_.steps[2].at;
        // steps[2] above is the delivery: part gets past 0 in a truck level alone, where steps()
        // has fixed Deliver at index 2. The bed is placed with the yaw the truck has at its
        // starting spot.
        target = bedOf(truckAt, lay.truck.yaw), shape = kBed, what = "the truck's bed";
      }
      const reach::Band band =
          reach::reachBand(arm_, shape, s.task == StepTask::Pick ? reach::Work::Scoop : reach::Work::Tip, kOverlap);
      const eng::Vec2 d = target - s.at;
      float swing = 0;
      // Both must hold: the distance lies within the band the arm covers for this kind of work,
      // and the target's bearing, seen from the spot's yaw, lies within the arm's swing.
      const bool reaches = band.holds(std::sqrt(d.x * d.x + d.y * d.y)) &&
                           reach::swingFor(arm_, reach::bearingTo(s.at.x, s.at.y, s.yaw, target.x, target.y), swing);
      if (!reaches)
        error("/steps/" + std::to_string(i) + "/at", std::string("the arm cannot reach ") + what + " from this work spot (facing " +
                                                        num(s.yaw) + " degrees)");
    }
  }

  // A pit may not lie on a road the level needs, nor on the drives between its steps.
  void pits() {
    const LevelLayout& lay = l_.layout;
    // Besides the roads, straight lines stand in for the drives. Two parts give spawn to first
    // pick, pick to drop, truck to delivery, spawn to second pick, and that pick to its drop.
    std::vector<std::pair<eng::Vec2, eng::Vec2>> drives;
    for (auto& r : lay.roads) drives.push_back({r[0], r[1]});
    eng::Vec2 from = lay.spawn.at;
    for (size_t i = 0; i < l_.steps.size(); ++i) {
      const LevelStep& s = l_.steps[i];
      if (s.task == StepTask::Deliver) {
        drives.push_back({lay.truck.at, s.at});
        from = lay.spawn.at;  // the excavator starts the second part at its spawn
        continue;
      }
      drives.push_back({from, s.at});
      from = s.at;
    }
    // What stands on the ground: a pit under it would swallow the machine that works there.
    struct Place {
      eng::Vec2 at;
      float radius;
      std::string what;
    };
    // Each place is a circle, which makes the test against a pit a plain comparison of distances.
    std::vector<Place> places{{lay.spawn.at, kYardMargin, "the spawn"}};
    for (size_t i = 0; i < lay.piles.size(); ++i) places.push_back({lay.piles[i].at, kPileKerb, "pile " + std::to_string(i)});
    // 0.7072 is just above half the square root of 2, so this is the distance from a square's
    // centre to its corner: 4 m of side gives about 2.83 m.
    if (lay.hasDropArea) places.push_back({lay.dropArea.at, lay.dropArea.size * 0.7072f, "the drop area"});
    if (lay.hasTruck) places.push_back({lay.truck.at, kYardMargin, "the truck spot"});
    for (size_t i = 0; i < lay.pits.size(); ++i) {
      for (const Place& p : places) {
        const eng::Vec2 d = lay.pits[i].at - p.at;
        // The pit is taken as the circle through its corners. A 4 m pit therefore has to keep its
        // centre about 5.83 m from the spawn, 3 m for the vehicle and 2.83 m for the pit.
        if (std::sqrt(d.x * d.x + d.y * d.y) < p.radius + lay.pits[i].size * 0.7072f) {
          error("/layout/pits/" + std::to_string(i) + "/at", "a pit on " + p.what + " (" + num(p.at.x) + ", " + num(p.at.y) + ")");
          // One error per pit is enough here; the first place it touches is the one named.
          break;
        }
      }
    }
    for (size_t i = 0; i < lay.pits.size(); ++i) {
      // For a 4 m pit this is 2.75 + 2.83, about 5.58 m between its centre and the line driven.
      const float clear = kRoadWidth / 2 + lay.pits[i].size * 0.7072f;  // the pit's corner off the tarmac
      for (auto& [a, b] : drives)
        if (segmentDistance(lay.pits[i].at, a, b) < clear) {
          error("/layout/pits/" + std::to_string(i) + "/at",
                "a pit on a road the level needs (from (" + num(a.x) + ", " + num(a.y) + ") to (" +
                    num(b.x) + ", " + num(b.y) + "))");
          break;
        }
    }
  }

  const LevelFile& l_;
  const reach::ArmGeometry arm_;
  const std::string& file_;
  std::vector<eng::LoadError>& errors_;
};

}  // namespace

// The names in this and the following field lists are the JSON keys inside each record.
void LevelStep::fields(eng::RecordFields<LevelStep>& f) {
  f.field("task", &LevelStep::task).field("at", &LevelStep::at).field("yaw", &LevelStep::yaw).field("go", &LevelStep::go).field("work", &LevelStep::work);
}
void LevelPlace::fields(eng::RecordFields<LevelPlace>& f) { f.field("at", &LevelPlace::at).field("yaw", &LevelPlace::yaw); }
void LevelPile::fields(eng::RecordFields<LevelPile>& f) { f.field("kind", &LevelPile::kind).field("at", &LevelPile::at); }
void LevelArea::fields(eng::RecordFields<LevelArea>& f) { f.field("at", &LevelArea::at).field("size", &LevelArea::size); }
void LevelLayout::fields(eng::RecordFields<LevelLayout>& f) {
  f.field("theme", &LevelLayout::theme)
      .field("dressingSeed", &LevelLayout::dressingSeed)
      .field("spawn", &LevelLayout::spawn)
      .field("piles", &LevelLayout::piles)
      .field("dropArea", &LevelLayout::dropArea)
      .field("truck", &LevelLayout::truck)
      .field("roads", &LevelLayout::roads)
      .field("pits", &LevelLayout::pits);
}

// Keeps one entry per step, even when both texts are empty, so that a prompt has the same index as
// its step.
std::vector<LevelPrompt> LevelFile::prompts() const {
  std::vector<LevelPrompt> out;
  for (const LevelStep& s : steps) out.push_back({s.go, s.work});
  return out;
}

bool loadLevelJson(const eng::json& j, const std::string& file, LevelFile& out, std::vector<eng::LoadError>& errors) {
  // The list may already hold entries from elsewhere; success is judged by whether this call added
  // any.
  const size_t before = errors.size();
  if (!j.is_object()) {
    errors.push_back({file, "", "expected an object (a level), found " + eng::jsonTypeName(j)});
    return false;
  }
  // Hostile sizes are refused before anything is decoded: a level is a handful of places.
  for (const char* list : {"steps", "piles", "roads", "pits"}) {
    const eng::json* v = nullptr;
    std::string path;
    if (std::string_view(list) == "steps") {
      if (j.contains(list)) v = &j[list], path = "/steps";
    } else if (j.contains("layout") && j["layout"].is_object() && j["layout"].contains(list)) {
      v = &j["layout"][list], path = std::string("/layout/") + list;
    }
    // A coarse limit that protects the decoding itself. The tighter ones, such as 24 roads or an
    // exact number of steps, follow in Checker.
    if (v && v->is_array() && v->size() > 64) errors.push_back({file, path, "more than 64 entries"});
  }
  if (errors.size() > before) return false;
  eng::LoadContext ctx;
  ctx.file = file;
  ctx.errors = &errors;
  // Starts from defaults so that nothing from an earlier load survives in keys this file leaves
  // out.
  out = LevelFile{};
  for (const char* need : {"load", "delivery", "par", "instruction", "steps", "layout"})
    if (!j.contains(need)) errors.push_back({file, std::string("/") + need, "missing"});
  eng::loadFields(&out, topFields(), j, ctx, "", "level", {"comment"});
  // A missing layout has been reported by now, so the first half of the test keeps j["layout"]
  // from being read when the key is absent.
  if (errors.size() == before && j["layout"].is_object()) {
    const eng::json& lay = j["layout"];
    // Taken from the JSON because a decoded record looks the same whether the key was left out or
    // held default values.
    out.layout.hasDropArea = lay.contains("dropArea");
    out.layout.hasTruck = lay.contains("truck");
    for (const char* need : {"theme", "spawn", "piles", "roads"})
      if (!lay.contains(need)) errors.push_back({file, std::string("/layout/") + need, "missing"});
    // The site is built from these: a place or a size left out is no level, not a default.
    auto needIn = [&](const eng::json& o, const std::string& path, std::initializer_list<const char*> keys) {
      if (!o.is_object()) return;
      for (const char* k : keys)
        if (!o.contains(k)) errors.push_back({file, path + "/" + k, "missing"});
    };
    auto needEach = [&](const eng::json& list, const std::string& path, std::initializer_list<const char*> keys) {
      if (!list.is_array()) return;
      for (size_t i = 0; i < list.size(); ++i) needIn(list[i], path + "/" + std::to_string(i), keys);
    };
    // yaw, go and work may be left out of a step: their defaults, 0 and empty texts, are valid.
    needEach(j["steps"], "/steps", {"task", "at"});
    if (lay.contains("spawn")) needIn(lay["spawn"], "/layout/spawn", {"at"});
    if (lay.contains("piles")) needEach(lay["piles"], "/layout/piles", {"kind", "at"});
    if (lay.contains("dropArea")) needIn(lay["dropArea"], "/layout/dropArea", {"at", "size"});
    if (lay.contains("truck")) needIn(lay["truck"], "/layout/truck", {"at"});
    if (lay.contains("pits")) needEach(lay["pits"], "/layout/pits", {"at", "size"});
  }
  if (errors.size() == before) Checker(out, file, errors).run();
  return errors.size() == before;
}

// The size limit goes to the reader, so an oversized file is turned down before loadLevelJson()
// sees any of it.
bool readLevelFile(const std::string& file, LevelFile& out, std::vector<eng::LoadError>& errors) {
  eng::json j;
  if (!eng::readJsonFile(file, kMaxLevelFileBytes, j, errors)) return false;
  return loadLevelJson(j, file, out, errors);
}

// Takes 1 to 64 ASCII letters, digits, '_' or '-'. "level-03" becomes
// <assetDir>/levels/level-03.json, while "../x" gives an empty string because dots and slashes are
// not in the set. Callers have to test for empty.
std::string levelFilePath(const std::string& assetDir, const std::string& name) {
  if (name.empty() || name.size() > 64) return {};
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return {};
  return assetDir + "/levels/" + name + ".json";
}

}  // namespace game

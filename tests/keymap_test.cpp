// The one keymap: no key with two meanings in a scene, and what the README and the
// screen say about keys is what the keys do.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/session.h"
#include "game/level/LevelManager.h"
#include "level_world.h"
#include "platform/keymap.h"

namespace {

using eng::Key;
using eng::KeyAction;

// Compares each pair of bindings once, since j starts past i. Two bindings clash when they share a
// key and their scope masks have a bit in common, so one key may serve different actions in scenes
// that don't overlap.
TEST(Keymap, NoKeyHasTwoMeaningsInOneScene) {
  const auto& m = eng::keymap();
  for (size_t i = 0; i < m.size(); ++i)
    for (size_t j = i + 1; j < m.size(); ++j)
      if (m[i].key == m[j].key && (m[i].scope & m[j].scope)) {
        // Between them these two checks fail on every clashing pair: the first reports two
        // different actions on a key, the second the same action listed twice. Only the message
        // differs.
        EXPECT_EQ(m[i].action, m[j].action) << eng::keyLabel(m[i].key) << ": \"" << m[i].what << "\" and \"" << m[j].what << "\"";
        EXPECT_NE(m[i].action, m[j].action) << eng::keyLabel(m[i].key) << " is listed twice for \"" << m[i].what << "\"";
      }
}

TEST(Keymap, ReadmeTableIsTheKeymaps) {
  std::ifstream f(std::string(EXC_TEST_DATA) + "/../../README.md");
  ASSERT_TRUE(f) << "README.md not found";
  std::string line, table;
  bool in = false;
  while (std::getline(f, line)) {
    // Copying starts at the table's header row and stops at the first blank line or the end of the
    // file. With no such header, the table stays empty.
    if (line.rfind("| | keyboard", 0) == 0) in = true;
    if (in && line.empty()) break;
    // getline strips the newline, so it is put back; the generated table must therefore end its
    // last row with one too.
    if (in) table += line + "\n";
  }
  EXPECT_EQ(table, eng::keyTableMarkdown()) << "the README's key table should read:\n" << eng::keyTableMarkdown();
}

// Keys a text names: single capital letters, arrows and key labels, split at spaces and '/'.
std::set<Key> namedKeys(const std::string& s) {
  static const std::pair<const char*, Key> words[] = {{"\u2191", Key::Up}, {"\u2193", Key::Down}, {"\u2190", Key::Left},
                                                      {"\u2192", Key::Right}, {"Space", Key::Space}, {"Escape", Key::Escape},
                                                      {"Esc", Key::Escape}, {"F11", Key::F11}};
  std::set<Key> out;
  std::string w;
  std::istringstream in(s);
  while (in >> w) {
    // Relies on letter keys having their capital's character code as enum value. A word has to
    // match whole: "A D" gives two keys, "GO" gives none.
    if (w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z') out.insert(static_cast<Key>(w[0]));
    for (auto& [name, k] : words)
      if (w == name) out.insert(k);
  }
  return out;
}

// Collects every key bound to any of the actions, leaving out bindings whose scope lacks the
// gameplay scene.
std::set<Key> keysOf(std::initializer_list<KeyAction> actions) {
  std::set<Key> out;
  for (const eng::KeyBinding& b : eng::keymap())
    for (KeyAction a : actions)
      if (b.action == a && (b.scope & eng::kGameplayScene)) out.insert(b.key);
  return out;
}

// Walks the tree depth first, parent before children, without looking at active state. The path
// built on the way serves only to place a failure.
void allTexts(eng::GameObject& o, std::vector<std::pair<std::string, std::string>>& out, const std::string& path) {
  const std::string p = path.empty() ? o.name() : path + "/" + o.name();
  if (auto* t = o.getComponent<eng::Text>()) out.emplace_back(p, t->text());
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::GameObject* c = o.child(i)) allTexts(*c, out, p);
}

// Each highlighted key hint sits next to the word saying what it does ("GO", "swing",
// "closes the panel"); the keys it names must be the keys of that action.
TEST(Keymap, OnScreenHintsNameTheKeysThatDoWhatTheySay) {
  leveltest::World w;
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  std::vector<std::pair<std::string, std::string>> texts;
  for (size_t i = 0; eng::GameObject* r = w.e->rootObject(i); ++i) allTexts(*r, texts, "");
  // Instructions of all levels are added, not just the current one's.
  for (const game::Level_Data& l : w.lm().Levels) texts.emplace_back("level instruction", l.Instruction);

  struct Word {
    const char* word;
    std::set<Key> keys;
  };
  // Matched as case-sensitive substrings; "wing", "oom" and "ucket" lack their first letter so
  // that "Swing" and "swing" both match. When several entries match, the last one listed here
  // wins.
  const Word words[] = {
      {"GO", keysOf({KeyAction::DriveForward})},
      {"REV", keysOf({KeyAction::DriveReverse})},
      {"BRAKE", keysOf({KeyAction::Brake})},
      {"brakes", keysOf({KeyAction::Brake})},
      {"drive", keysOf({KeyAction::DriveForward, KeyAction::DriveReverse, KeyAction::SteerLeft, KeyAction::SteerRight})},
      {"Arm controls", keysOf({KeyAction::ArmPanel})},
      {"arm panel", keysOf({KeyAction::ArmPanel})},
      {"closes the panel", keysOf({KeyAction::ArmPanel})},
      {"arm controls", keysOf({KeyAction::ArmPanel})},
      {"wing", keysOf({KeyAction::SwingLeft, KeyAction::SwingRight})},
      {"oom", keysOf({KeyAction::BoomDown, KeyAction::BoomUp})},
      {"ucket", keysOf({KeyAction::BucketScoop, KeyAction::BucketTip})},
  };
  int checked = 0;
  for (auto& [path, text] : texts) {
    // A highlighted span and the word beside it.
    for (size_t at = 0; (at = text.find("<color=", at)) != std::string::npos;) {
      const size_t open = text.find('>', at), close = text.find("</color>", at);
      if (open == std::string::npos || close == std::string::npos) break;
      const std::string keys = text.substr(open + 1, close - open - 1);
      const std::set<Key> named = namedKeys(keys);
      // Moves past this closing tag's '<', so the next search finds a later span.
      at = close + 1;
      // Highlights that name no key are not hints and don't count as checked.
      if (named.empty()) continue;
      const Word* said = nullptr;
      // The nearest word: after the span on its line, else the line before it.
      const std::string after = text.substr(close + 8, text.find_first_of(",\n<", close + 8) - close - 8);
      // Finds the newline that begins the span's line. In "GO\n<color=x>K</color>" it is at 2, so
      // the fallback text is "GO". With more lines above, all of them are searched; on a first
      // line, the text up to the span's end is.
      const size_t lineStart = text.rfind('\n', at - 1);
      const std::string line = lineStart == std::string::npos ? text.substr(0, at) : text.substr(0, lineStart);
      for (const Word& wd : words)
        if (after.find(wd.word) != std::string::npos) said = &wd;
      if (!said)
        for (const Word& wd : words)
          if (line.find(wd.word) != std::string::npos) said = &wd;
      // Has to stop the test here, because the loop below dereferences the pointer.
      ASSERT_TRUE(said) << path << ": no action word beside \"" << keys << "\" in \"" << text << "\"";
      // One-way check: a hint may leave out some of its action's keys, but may not name a foreign
      // one.
      for (Key k : named)
        EXPECT_TRUE(said->keys.count(k)) << path << ": \"" << keys << "\" names " << eng::keyLabel(k) << ", which does not "
                                         << said->word << " (\"" << text << "\")";
      ++checked;
    }
    // Keys in parentheses must belong to the arm panel; parentheses naming no key pass. An
    // unclosed one is read to the end of the text.
    for (size_t at = 0; (at = text.find('(', at)) != std::string::npos; ++at) {
      const std::set<Key> named = namedKeys(text.substr(at + 1, text.find(')', at) - at - 1));
      for (Key k : named) EXPECT_TRUE(keysOf({KeyAction::ArmPanel}).count(k)) << path << ": (" << eng::keyLabel(k) << ")";
    }
  }
  // Without a minimum, a change of markup that hid every span would let the test pass having
  // compared nothing.
  EXPECT_GE(checked, 10);  // the hints were found at all

  // The slider hints name both of their slider's keys.
  const std::pair<const char*, std::set<Key>> sliders[] = {
      {"SliderToolBase", keysOf({KeyAction::SwingLeft, KeyAction::SwingRight})},
      {"SliderToolMiddle", keysOf({KeyAction::BoomDown, KeyAction::BoomUp})},
      {"SliderToolTop", keysOf({KeyAction::BucketScoop, KeyAction::BucketTip})},
  };
  // Unlike the spans above, these must match exactly: a missing key fails as well as a wrong one.
  for (auto& [name, keys] : sliders) {
    eng::GameObject* hint = w.at(std::string("UI/HUD/ArmPanel/") + name + "/Hint");
    ASSERT_TRUE(hint) << name;
    std::string shown;  // as drawn, without the <key> marks
    for (const eng::TextRun& r : hint->getComponent<eng::Text>()->runs()) shown += r.text;
    EXPECT_EQ(namedKeys(shown), keys) << name;
  }
}

}  // namespace

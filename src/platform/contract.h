#pragma once
// What game code expects the authored scenes to hold. Game code registers its
// expectations once; `excavator --check` verifies every scene file against them.
#include <string>
#include <vector>

#include "platform/scene_file.h"

namespace eng {

class Component;

struct ContractItem {
  enum Kind { Object, Tag, ObjectWithComponent, Command } kind;
  int scene;              // build index, or -1 for every scene
  std::string name;       // object name, or tag
  std::string component;  // component type (ObjectWithComponent) or command (Command)
  bool unique = false;    // exactly one object of that name
  std::string why;
};

class Contract {
 public:
  static Contract& get();
  void requireObject(int scene, std::string name, std::string component = "", bool unique = true, std::string why = "");
  void requireTag(int scene, std::string tag, std::string why = "");
  // The object must carry a component that answers the command.
  void requireCommand(int scene, std::string object, std::string command, std::string why = "");
  const std::vector<ContractItem>& items() const { return items_; }
  // Sound names a component asks for besides an AudioSource's clip (a field naming a
  // clip to play later); the check holds them to the audio output's names.
  using SoundReader = void (*)(const Component&, std::vector<std::string>& names);
  void readSoundNames(SoundReader r) { soundReaders_.push_back(r); }
  const std::vector<SoundReader>& soundReaders() const { return soundReaders_; }

 private:
  std::vector<ContractItem> items_;
  std::vector<SoundReader> soundReaders_;
};

// Registers contract items from a static initialiser.
struct ContractEntry {
  template <class F>
  explicit ContractEntry(F f) {
    f(Contract::get());
  }
};

class Engine;
// Builds the scene in `engine` without creating components and checks the bindings
// (contract items, widget commands). Returns the problems found.
std::vector<LoadError> checkScene(Engine& engine, const std::string& file, int buildIndex);

}  // namespace eng

#pragma once
// Scene files: JSON documents of objects, their components and authored fields.
// See docs/scene-format.md. Parsing expands prefabs and checks structure;
// instantiation creates the objects, loads fields and resolves references.
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace eng {

class Engine;

// Scene and prefab files larger than this are refused unread.
inline constexpr size_t kMaxSceneFileBytes = 32u << 20;
// A scene may hold at most this many objects once its prefabs are expanded.
inline constexpr size_t kMaxSceneObjects = 100000;

struct SceneDef {
  std::string file;
  std::string name;
  json objects;  // array of object definitions, prefabs expanded
  std::vector<std::string> files;  // what the definitions' "__file" numbers name
};

std::unique_ptr<SceneDef> parseSceneFile(const std::string& file, const std::string& assetDir, std::vector<LoadError>& errors);

// Builds the scene's objects in `engine`, then creates their components (unless the
// engine is set to instantiate without creating, as --check does). Returns false on errors.
bool instantiateScene(Engine& engine, const std::string& file, std::vector<LoadError>& errors);
bool instantiateDef(Engine& engine, const SceneDef& def, std::vector<LoadError>& errors,
                    std::vector<GameObject*>* roots = nullptr);

// Reads a JSON file the way scene files are read (a regular file of at most `maxBytes`,
// nesting within the loader's limit); false with one error naming the file otherwise.
bool readJsonFile(const std::string& file, size_t maxBytes, json& out, std::vector<LoadError>& errors);

// Where the prefab NAME lives: assets/prefabs/NAME.json.
std::string prefabFile(const std::string& assetDir, const std::string& name);

// Prefabs that are made from other data instead of read: a prefab named "FOLDER/REST" whose
// folder has a builder is the tree the builder makes from REST (the level sites, made from
// their level files). `source` names the file the tree came from, for errors; on failure the
// builder gives its errors and false.
using PrefabBuilder = bool (*)(const std::string& assetDir, const std::string& rest, json& out, std::string& source,
                               std::vector<LoadError>& errors);
void registerPrefabBuilder(const std::string& folder, PrefabBuilder builder);

// Instantiates a prefab (assets/prefabs/NAME.json) at run time under `parent`.
GameObject* instantiatePrefab(Engine& engine, const std::string& name, GameObject* parent, std::vector<LoadError>& errors);
// Instantiates one object definition made at run time (prefab instances in it expanded);
// `file` names it in errors.
GameObject* instantiateDefinition(Engine& engine, json definition, const std::string& file, GameObject* parent,
                                  std::vector<LoadError>& errors);

}  // namespace eng

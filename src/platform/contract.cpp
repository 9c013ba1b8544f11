/*
 * Collects what game code expects of the authored scenes and checks one scene file against it.
 * Registrations append to shared lists in a single Contract; checkScene then loads the file with
 * the engine in create-only mode and gathers its objects. It walks the contract items, the sound
 * names and the button bindings in turn, adding a LoadError for each problem so that one run
 * reports them together. A failed load returns early with the loader's own errors, as there is no
 * complete scene to examine.
 */
#include "platform/contract.h"

#include "platform/engine.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace eng {

Contract& Contract::get() {
  // Built on first use, so a ContractEntry in another file's static initialiser can register
  // whatever order those initialisers run in.
  static Contract c;
  return c;
}
void Contract::requireObject(int scene, std::string name, std::string component, bool unique, std::string why) {
  // An empty component name selects the plain Object check; anything else also demands that
  // component.
  items_.push_back({component.empty() ? ContractItem::Object : ContractItem::ObjectWithComponent, scene, std::move(name), std::move(component), unique, std::move(why)});
}
void Contract::requireTag(int scene, std::string tag, std::string why) {
  items_.push_back({ContractItem::Tag, scene, std::move(tag), "", false, std::move(why)});
}
void Contract::requireCommand(int scene, std::string object, std::string command, std::string why) {
  items_.push_back({ContractItem::Command, scene, std::move(object), std::move(command), false, std::move(why)});
}

namespace {
bool answers(GameObject& o, std::string_view command) {
  for (auto& c : o.components())
    if (c->type().command(command)) return true;
  return false;
}
}  // namespace

std::vector<LoadError> checkScene(Engine& e, const std::string& file, int buildIndex) {
  std::vector<LoadError> errors;
  // The previous mode is put back even when the load fails, because the restore comes before the
  // early return.
  const bool was = e.createOnly;
  e.createOnly = true;
  const bool ok = e.loadSceneFile(file, buildIndex, &errors);
  e.createOnly = was;
  if (!ok) return errors;
  std::vector<GameObject*> all;
  e.forEachObject([&](GameObject& o) { all.push_back(&o); });

  for (auto& it : Contract::get().items()) {
    if (it.scene != -1 && it.scene != buildIndex) continue;
    const std::string why = it.why.empty() ? "" : " (" + it.why + ")";
    switch (it.kind) {
      case ContractItem::Object:
      case ContractItem::ObjectWithComponent:
      case ContractItem::Command: {
        std::vector<GameObject*> named;
        for (GameObject* o : all)
          if (o->name() == it.name) named.push_back(o);
        if (named.empty()) {
          errors.push_back({file, "", "missing object \"" + it.name + "\"" + why});
          // One error is enough for an absent object; the checks below need at least one match.
          break;
        }
        if (it.unique && named.size() > 1) errors.push_back({file, "", "object \"" + it.name + "\" appears " + std::to_string(named.size()) + " times; the game expects it once" + why});
        if (it.kind == ContractItem::ObjectWithComponent) {
          bool has = false;
          // With several objects of the name, one that has the component satisfies the item.
          for (GameObject* o : named)
            for (auto& c : o->components()) {
              // A type passes by its exact name or through its isA list, so a derived component
              // meets a requirement for its base. A name the registry doesn't know can match by
              // exact name alone.
              const TypeInfo* want = Registry::get().find(it.component);
              if (c->type().name == it.component) has = true;
              if (want)
                for (auto& t : c->type().isA) has = has || t == want->cpp;
            }
          if (!has) errors.push_back({file, "", "object \"" + it.name + "\" needs a " + it.component + " component" + why});
        }
        if (it.kind == ContractItem::Command) {
          bool has = false;
          for (GameObject* o : named) has = has || answers(*o, it.component);
          if (!has) errors.push_back({file, "", "object \"" + it.name + "\" has no component answering \"" + it.component + "\"" + why});
        }
        break;
      }
      case ContractItem::Tag: {
        bool has = false;
        for (GameObject* o : all) has = has || o->tag() == it.name;
        if (!has) errors.push_back({file, "", "no object carries the tag \"" + it.name + "\"" + why});
        break;
      }
    }
  }
  // Every sound a scene asks for must be one the audio output has: a wrong name plays
  // nothing and says so only once the moment comes.
  std::vector<std::string> sounds;
  for (GameObject* o : all)
    for (auto& c : o->components()) {
      // Emptied for each component, or names from the one before would be reported again under
      // this object.
      sounds.clear();
      if (auto* a = dynamic_cast<const AudioSource*>(c.get())) sounds.push_back(a->clip);
      for (auto read : Contract::get().soundReaders()) read(*c, sounds);
      for (auto& n : sounds)
        if (!n.empty() && !isSoundName(n)) errors.push_back({file, "", "object \"" + o->path() + "\" asks for a sound named \"" + n + "\", which no clip answers"});
    }
  // Every widget binding must reach a component that answers it.
  for (GameObject* o : all)
    if (auto* b = o->getComponent<Button>()) {
      for (auto* list : {&b->onClick, &b->onDown, &b->onUp})
        for (auto& bind : *list) {
          GameObject* t = bind.target.get();
          if (!t) continue;
          bool found = false;
          for (auto& c : t->components())
            if (const CommandDesc* cmd = c->type().command(bind.command)) {
              // Set even when the argument kind is wrong, so a mismatch isn't also reported as an
              // unanswered command.
              found = true;
              if (!cmd->accepts(bind.arg()))
                errors.push_back({file, "", "button \"" + o->path() + "\": command " + bind.command + " takes " + argKindName(cmd->arg) + ", the binding gives " + argKindName(bind.argKind)});
            }
          if (!found) errors.push_back({file, "", "button \"" + o->path() + "\": no component on \"" + t->path() + "\" answers \"" + bind.command + "\""});
        }
    }
  return errors;
}

}  // namespace eng

#pragma once

#include <string>
#include <vector>

#include "platform/object/Reflection.h"

namespace engine {
class Runtime;
}

namespace game {

// What only the game knows about its content, checked on top of the engine's strict loading (which
// already refuses a reference that names no document): the level list against the build, the skill
// tables against the levels, the resource templates the managers are made from, the references the
// game cannot run without, the kind of template each cloned reference must be (a bullet, an item,
// a sound unit), counts of objects spawned at once, the objects clones are placed under, a game
// manager in every level scene, and every localised term against every language the game ships.
//
// Runs after Content::CheckAll on the same runtime, so a document that failed to load is not
// reported a second time; each error names the file and the JSON pointer of the field.
class ContentRules {
 public:
  static constexpr const char* kStartScene = "SC Start";
  static const std::vector<std::string> kLanguages;  // every table the game ships: English, German

  // Appends an error for each broken rule.
  static void Check(engine::Runtime& runtime, std::vector<engine::ContentError>& errors);

  ContentRules() = delete;
};

}  // namespace game

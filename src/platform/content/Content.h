#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/object/Reflection.h"

namespace engine {

class DataAsset;
class GameObject;
class Runtime;
class Scene;

// The content folder: JSON scenes, templates and data assets, read strictly. Documents are named by
// their path under the folder without ".json" ("data/GlobalData", "templates/Soldier"); a name that
// leaves the folder is never opened.
class Content {
 public:
  Content(Runtime& runtime, std::string root);
  ~Content();

  bool HasRoot() const { return !root_.empty(); }
  const std::filesystem::path& Root() const { return root_; }

  // The file a document name stands for, or nothing for a name that is unsafe or leaves the folder.
  std::optional<std::filesystem::path> Resolve(const std::string& name) const;
  std::optional<Json> ReadJson(const std::string& name, std::vector<ContentError>& errors) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> ReadBuildList(std::vector<ContentError>& errors) const;

  // Loaded once and kept for the process; null (with errors) when missing or invalid.
  DataAsset* LoadAsset(const std::string& name, std::vector<ContentError>& errors);
  // A template's dormant root object.
  GameObject* LoadTemplate(const std::string& name, std::vector<ContentError>& errors);
  // The engine's resources: templates by name ("SYS Data Manager" is templates/SYS Data Manager.json).
  // Missing or invalid: logged, null.
  GameObject* LoadResource(const std::string& name);

  // Reads scenes/<name>.json into the scene's roots, not yet woken. False with errors.
  bool BuildScene(const std::string& name, Scene& scene, std::vector<ContentError>& errors);

  // Validates every document of the folder; each error names file, pointer and expectation.
  std::vector<ContentError> CheckAll();

 private:
  Runtime& runtime_;
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<DataAsset>> assets_;
  std::map<std::string, Ref<GameObject>> templates_;
  std::set<std::string> failed_;   // documents already reported as broken
  std::set<std::string> loading_;  // templates being read, to catch one that includes itself
};

}  // namespace engine

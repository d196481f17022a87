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
// leaves the folder is never opened, and only regular files are read (JsonDocument's rules apply).
//
// A template may place (copy) other templates and refer to any template by a field. Only placements
// can cycle: a template that places itself, directly or through others, is refused, while references
// may name a template whose loading is under way (an enemy dropping a pickup that spawns enemies).
// Documents that name documents that name documents are followed kMaxChain deep.
class Content {
 public:
  static constexpr int kMaxChain = 24;

  Content(Runtime& runtime, std::string root);
  // Destroys the templates it loaded that are still alive.
  ~Content();

  bool HasRoot() const { return !root_.empty(); }
  const std::filesystem::path& Root() const { return root_; }

  // The file a document name stands for, or nothing (and why) for a name that is unsafe or leaves
  // the folder.
  std::optional<std::filesystem::path> Resolve(const std::string& name, std::string* why = nullptr) const;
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
  enum class TemplateStage { Placing, ReadingFields };

  // A scene's name from build.json: a plain name, never a path.
  static bool IsSceneName(const std::string& name);
  // One document loaded inside another for its lifetime; not entered (and reported) past kMaxChain.
  struct ChainStep {
    ChainStep(Content& content, const std::string& file, std::vector<ContentError>& errors);
    ~ChainStep();
    ChainStep(const ChainStep&) = delete;
    int& chain;
    const bool entered;
  };
  // Builds what a load builds (the objects, the navigation mesh; a clip's sound) and lists what
  // stops it.
  void CheckScene(const std::string& name, std::vector<ContentError>& errors);
  void CheckAsset(DataAsset& asset, std::vector<ContentError>& errors);
  // A template to copy into a document being built; refusal says why when it is placed inside itself.
  GameObject* PlaceTemplate(const std::string& name, std::vector<ContentError>& errors, std::string& refusal);
  friend class DocumentLoader;

  Runtime& runtime_;
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<DataAsset>> assets_;
  std::map<std::string, Ref<GameObject>> templates_;
  // Broken documents, one set per kind: a template named where an asset is expected must not
  // make the template itself unloadable.
  std::set<std::string> failedAssets_;
  std::set<std::string> failedTemplates_;
  std::map<std::string, TemplateStage> loadingTemplates_;
  int chain_ = 0;  // documents being loaded inside one another
};

}  // namespace engine

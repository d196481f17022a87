#include "platform/content/Content.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/content/DataAsset.h"
#include "platform/content/DocumentLoader.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Localization.h"

namespace engine {

namespace fs = std::filesystem;

Content::Content(Runtime& runtime, std::string root) : runtime_(runtime) {
  if (root.empty()) return;
  std::error_code ec;
  root_ = fs::weakly_canonical(fs::absolute(root), ec);
  if (ec) root_ = fs::absolute(root);
}

Content::~Content() = default;

std::optional<fs::path> Content::Resolve(const std::string& name) const {
  auto refuse = [&](const char* why) -> std::optional<fs::path> {
    runtime_.log().LogError(fmt::format("content name \"{}\" refused: {}", name, why));
    return std::nullopt;
  };
  if (root_.empty()) return refuse("no content folder is set");
  if (name.empty()) return refuse("empty");
  if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
    return refuse("it holds a NUL or a backslash");
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name()) return refuse("it is an absolute path");
  for (const fs::path& part : relative)
    if (part == "..") return refuse("it climbs out with \"..\"");
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(root_ / (name + ".json"), ec);
  if (ec) return refuse("it cannot be resolved");
  const auto [rootEnd, unused] = std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
  if (rootEnd != root_.end()) return refuse("it resolves outside the content folder");
  return full;
}

std::optional<Json> Content::ReadJson(const std::string& name, std::vector<ContentError>& errors) const {
  const std::string file = name + ".json";
  const auto path = Resolve(name);
  if (!path) {
    errors.push_back({file, "", "not a document inside the content folder"});
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    errors.push_back({file, "", "the file does not exist or cannot be read"});
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    errors.push_back({file, "", fmt::format("not valid JSON (at byte {}): {}", e.byte, e.what())});
    return std::nullopt;
  }
}

bool Content::Exists(const std::string& name) const {
  std::error_code ec;
  return !root_.empty() && fs::is_regular_file(root_ / (name + ".json"), ec);
}

std::vector<std::string> Content::ReadBuildList(std::vector<ContentError>& errors) const {
  std::vector<std::string> names;
  const auto doc = ReadJson("build", errors);
  if (!doc) return names;
  if (!doc->is_object() || !doc->contains("scenes") || doc->size() != 1 || !(*doc)["scenes"].is_array()) {
    errors.push_back({"build.json", "", "expected {\"scenes\": [\"SC Start\", ...]}"});
    return names;
  }
  const Json& scenes = (*doc)["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].is_string()) names.push_back(scenes[i].get<std::string>());
    else errors.push_back({"build.json", fmt::format("/scenes/{}", i), "expected a scene name"});
  }
  return names;
}

DataAsset* Content::LoadAsset(const std::string& name, std::vector<ContentError>& errors) {
  if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
  if (failed_.count(name)) return nullptr;
  const std::string file = name + ".json";
  const auto doc = ReadJson(name, errors);
  const TypeInfo* type = nullptr;
  if (doc && doc->is_object() && doc->contains("type") && (*doc)["type"].is_string())
    type = TypeRegistry::Find((*doc)["type"].get<std::string>());
  if (!doc || !type || !type->IsA(DataAsset::StaticType()) || !type->CanCreate()) {
    if (doc) errors.push_back({file, "/type", "expected the type of a data asset"});
    failed_.insert(name);
    return nullptr;
  }
  auto created = type->Create();
  auto* asset = static_cast<DataAsset*>(created.release());
  asset->path_ = name;
  asset->SetName(fs::path(name).filename().string());
  assets_[name].reset(asset);  // registered before its fields, so assets may name each other
  DocumentLoader loader(runtime_, *this, file, errors);
  const size_t before = errors.size();
  type->LoadFields(FieldSelf(*asset), *doc, loader, {"type"});
  if (errors.size() != before) failed_.insert(name);
  return asset;
}

GameObject* Content::LoadTemplate(const std::string& name, std::vector<ContentError>& errors) {
  if (auto it = templates_.find(name); it != templates_.end() && it->second) return it->second.Get();
  if (failed_.count(name)) return nullptr;
  const std::string file = name + ".json";
  if (loading_.count(name)) {
    errors.push_back({file, "", "the template places itself, directly or through others"});
    return nullptr;
  }
  const auto doc = ReadJson(name, errors);
  if (!doc) {
    failed_.insert(name);
    return nullptr;
  }
  loading_.insert(name);
  DocumentLoader loader(runtime_, *this, file, errors);
  const size_t before = errors.size();
  Scene& store = runtime_.scenes().TemplateScene();
  GameObject* root = loader.BuildObject(*doc, store, nullptr);
  loader.LoadFields();
  loading_.erase(name);
  if (!root || errors.size() != before) {
    if (root) runtime_.DestroyNow(*root);
    failed_.insert(name);
    return nullptr;
  }
  if (!doc->contains("name") && !doc->contains("template")) root->SetName(fs::path(name).filename().string());
  runtime_.Initialise(*root);
  templates_[name] = Ref<GameObject>(root);
  return root;
}

GameObject* Content::LoadResource(const std::string& name) {
  std::vector<ContentError> errors;
  GameObject* root = nullptr;
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    runtime_.log().LogError(fmt::format("resource name \"{}\" refused: resources are named without folders", name));
  else
    root = LoadTemplate("templates/" + name, errors);
  for (const ContentError& e : errors) runtime_.log().LogError(e.ToString());
  if (!root) runtime_.log().LogError(fmt::format("no resource template \"{}\"", name));
  return root;
}

bool Content::BuildScene(const std::string& name, Scene& scene, std::vector<ContentError>& errors) {
  const std::string docName = "scenes/" + name;
  const std::string file = docName + ".json";
  const size_t before = errors.size();
  const auto doc = ReadJson(docName, errors);
  if (!doc) return false;
  if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
    errors.push_back({file, "", "expected {\"objects\": [...]}"});
    return false;
  }
  for (const auto& [key, value] : doc->items())
    if (key != "objects") errors.push_back({file, "/" + key, "unknown key (a scene has only \"objects\")"});
  DocumentLoader loader(runtime_, *this, file, errors);
  const Json& objects = (*doc)["objects"];
  {
    LoadContext::Scope scope(loader, "objects");
    for (size_t i = 0; i < objects.size(); ++i) {
      LoadContext::Scope item(loader, i);
      loader.BuildObject(objects[i], scene, nullptr);
    }
  }
  loader.LoadFields();
  return errors.size() == before;
}

std::vector<ContentError> Content::CheckAll() {
  std::vector<ContentError> errors;
  if (root_.empty() || !fs::is_directory(root_)) {
    errors.push_back({root_.string(), "", "the content folder does not exist"});
    return errors;
  }
  if (Exists("physics"))
    if (auto doc = ReadJson("physics", errors)) PhysicsSettings().Load(*doc, "physics.json", errors);
  const std::vector<std::string> build = ReadBuildList(errors);
  for (const std::string& scene : build)
    if (!fs::exists(root_ / "scenes" / (scene + ".json")))
      errors.push_back({"build.json", "/scenes", fmt::format("the scene \"{}\" has no file scenes/{}.json", scene, scene)});

  // One walk over the folder: templates and scenes by their folder, localization by its own reader,
  // every other document below the top level a data asset (data/, animation/, audio/, ...).
  std::vector<std::string> documents;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), root_);
    if (it->is_directory() && relative == "localization") it.disable_recursion_pending();
    if (it->is_regular_file() && it->path().extension() == ".json" && !relative.parent_path().empty())
      documents.push_back((relative.parent_path() / relative.stem()).generic_string());
  }
  std::sort(documents.begin(), documents.end());
  for (const std::string& name : documents) {
    const std::string folder = fs::path(name).begin()->string();
    if (folder == "templates") {
      LoadTemplate(name, errors);
    } else if (folder == "scenes") {
      Scene scratch(runtime_, "check", -1, Scene::Kind::Templates, LocalPhysicsMode::None);
      BuildScene(name.substr(std::string("scenes/").size()), scratch, errors);
    } else {
      LoadAsset(name, errors);
    }
  }
  DebugLog quiet;
  Localization localization(quiet);
  if (fs::exists(root_ / "localization") && !localization.Load(root_))
    for (const std::string& e : localization.Errors()) errors.push_back({"localization", "", e});
  return errors;
}

}  // namespace engine

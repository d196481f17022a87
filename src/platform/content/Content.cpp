/*
 * Turns document names into files under the content root and loads them as data assets, templates
 * or scenes. Names pass through Resolve, ReadJson parses the file, and a DocumentLoader builds
 * objects and fills fields, calling back into LoadAsset, LoadTemplate and PlaceTemplate for the
 * documents it meets. Nested loads append to the caller's error list, so comparing its size before
 * and after tells whether a document and what it pulled in loaded cleanly. Finished and failed
 * documents are remembered by name, and chain_ limits the nesting.
 */
#include "platform/content/Content.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/audio/AudioClip.h"
#include "platform/content/DataAsset.h"
#include "platform/content/DocumentLoader.h"
#include "platform/content/JsonDocument.h"
#include "platform/object/GameObject.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Localization.h"

namespace engine {

namespace fs = std::filesystem;

// An empty root leaves root_ empty, which Resolve, Exists and CheckAll treat as having no content.
// The canonical form matters because Resolve compares it element by element with canonical file
// paths; if a step fails, the best path so far is kept.
Content::Content(Runtime& runtime, std::string root) : runtime_(runtime) {
  if (root.empty()) return;
  std::error_code ec;
  const fs::path absolute = fs::absolute(root, ec);
  root_ = ec ? fs::path(root) : absolute;
  const fs::path canonical = fs::weakly_canonical(root_, ec);
  if (!ec) root_ = canonical;
}

// The runtime must still be usable here, because DestroyNow is called on it.
Content::~Content() {
  // The templates it read go with it (a Runtime's own Content outlives every scene: they are gone).
  for (auto& [name, root] : templates_)
    if (GameObject* object = root.Get()) runtime_.DestroyNow(*object);
}

// Checks the name twice: first as text, then as the real path once links are followed, since a
// link inside the folder can still lead out of it. For example, "data/GlobalData" becomes
// data/GlobalData.json under the root.
std::optional<fs::path> Content::Resolve(const std::string& name, std::string* why) const {
  auto refuse = [&](const char* reason) -> std::optional<fs::path> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (root_.empty()) return refuse("no content folder is set");
  if (name.empty()) return refuse("empty");
  // A NUL would cut the name short in system calls, and a backslash separates folders on some
  // platforms but not on others.
  if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
    return refuse("it holds a NUL or a backslash");
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name()) return refuse("it is an absolute path");
  for (const fs::path& part : relative)
    if (part == "..") return refuse("it climbs out with \"..\"");
  std::error_code ec;
  // The weak form accepts a path whose last parts do not exist, so a missing file still resolves
  // and is reported by the reader instead.
  const fs::path full = fs::weakly_canonical(root_ / (name + ".json"), ec);
  if (ec) return refuse("it cannot be resolved");
  // Compares whole path elements, not characters: with the root /game/content, the path
  // /game/content-old/x.json differs at the last root element and is refused, though its text
  // begins the same way.
  const auto [rootEnd, unused] = std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
  if (rootEnd != root_.end()) return refuse("it resolves outside the content folder");
  return full;
}

std::optional<Json> Content::ReadJson(const std::string& name, std::vector<ContentError>& errors) const {
  const std::string file = name + ".json";
  std::string why;
  const auto path = Resolve(name, &why);
  if (!path) {
    errors.push_back({file, "", "not a document inside the content folder: " + why});
    return std::nullopt;
  }
  JsonDocument::Problem problem;
  auto document = JsonDocument::ReadFile(*path, problem);
  if (!document) errors.push_back({file, problem.pointer, problem.message});
  return document;
}

// The error_code overload makes a failed lookup count as absent instead of throwing.
bool Content::Exists(const std::string& name) const {
  std::error_code ec;
  return !root_.empty() && fs::is_regular_file(root_ / (name + ".json"), ec);
}

// The explicit length of 3 keeps the NUL in the set of refused characters; without it the string
// would end before it. "SC Start" passes, "a/b" does not.
bool Content::IsSceneName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Bad entries are reported and left out while the good ones are still returned in order. The list
// ["A", "B", "A"] gives A and B, with an error at /scenes/2.
std::vector<std::string> Content::ReadBuildList(std::vector<ContentError>& errors) const {
  std::vector<std::string> names;
  const auto doc = ReadJson("build", errors);
  if (!doc) return names;
  if (!doc->is_object() || !doc->contains("scenes") || doc->size() != 1 || !(*doc)["scenes"].is_array()) {
    errors.push_back({"build.json", "", "expected {\"scenes\": [\"SC Start\", ...]}"});
    return names;
  }
  const Json& scenes = (*doc)["scenes"];
  if (scenes.empty()) errors.push_back({"build.json", "/scenes", "the build lists no scenes (the first is the start scene)"});
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string pointer = fmt::format("/scenes/{}", i);
    if (!scenes[i].is_string()) {
      errors.push_back({"build.json", pointer, "expected a scene name"});
    } else if (const std::string name = scenes[i].get<std::string>(); !IsSceneName(name)) {
      errors.push_back({"build.json", pointer,
                        fmt::format("expected the name of a file in scenes/ without folders, got \"{}\"", name)});
    } else if (std::find(names.begin(), names.end(), name) != names.end()) {
      errors.push_back({"build.json", pointer, fmt::format("the scene \"{}\" is listed twice", name)});
    } else {
      names.push_back(name);
    }
  }
  return names;
}

// The limit is tested before counting: with kMaxChain at 24, a step taken at 23 enters and raises
// the count to 24, and the next one inside it is refused. The member chain must stay declared
// before entered, whose initialiser reads it.
Content::ChainStep::ChainStep(Content& content, const std::string& file, std::vector<ContentError>& errors)
    : chain(content.chain_), entered(chain < kMaxChain) {
  if (entered) ++chain;
  else errors.push_back({file, "", fmt::format("reached through more than {} documents that name one another in turn", kMaxChain)});
}

// A refused step never raised the count, so it must not lower it.
Content::ChainStep::~ChainStep() {
  if (entered) --chain;
}

// Returns the one shared instance for a name. A document that failed before gives null without a
// new error, so callers that need a message at their own place add one, as DocumentLoader::Resolve
// does.
DataAsset* Content::LoadAsset(const std::string& name, std::vector<ContentError>& errors) {
  if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
  if (failedAssets_.count(name)) return nullptr;
  const std::string file = name + ".json";
  const ChainStep step(*this, file, errors);
  // Not recorded as failed: the document itself may be fine and load when reached through a
  // shorter chain.
  if (!step.entered) return nullptr;

  const auto doc = ReadJson(name, errors);
  const TypeInfo* type = nullptr;
  if (doc && doc->is_object() && doc->contains("type") && (*doc)["type"].is_string())
    type = TypeRegistry::Find((*doc)["type"].get<std::string>());
  // The IsA test also makes the cast to DataAsset below valid. The bare base type is refused, and
  // an unreadable document gets no second error because ReadJson has already reported it.
  if (!doc || !type || !type->IsA(DataAsset::StaticType()) || !type->CanCreate() ||
      type == &DataAsset::StaticType()) {
    if (doc) {
      const Json* given = doc->is_object() && doc->contains("type") ? &(*doc)["type"] : nullptr;
      errors.push_back({file, "/type",
                        fmt::format("expected the type of a data asset, got {}",
                                    given ? codec::KindOf(*given) : std::string("none"))});
    }
    failedAssets_.insert(name);
    return nullptr;
  }
  auto created = type->Create();
  auto* asset = static_cast<DataAsset*>(created.release());
  asset->path_ = name;
  // The object is named after the last part of the path, so "data/GlobalData" is called
  // "GlobalData".
  asset->SetName(fs::path(name).filename().string());
  assets_[name].reset(asset);  // registered before its fields, so assets may name each other
  DocumentLoader loader(runtime_, *this, file, errors);
  // Errors of documents loaded while reading the fields land in the same list, so a broken asset
  // named by a field makes this one fail too.
  const size_t before = errors.size();
  type->LoadFields(FieldSelf(*asset), *doc, loader, {"type"});
  if (errors.size() == before) return asset;
  // Never served half-read: a later request reports it again as broken.
  assets_.erase(name);
  failedAssets_.insert(name);
  return nullptr;
}

// Builds the template's object tree in the runtime's template scene, reads its fields, and
// initialises it only once both steps went without errors. On failure the half-built root is
// destroyed and the name is remembered as broken.
GameObject* Content::LoadTemplate(const std::string& name, std::vector<ContentError>& errors) {
  // This also hands out a template still being loaded, which is what lets references run in a
  // circle. If the object has since been destroyed, the Ref is empty and the template is loaded
  // anew.
  if (auto it = templates_.find(name); it != templates_.end() && it->second) return it->second.Get();
  if (failedTemplates_.count(name)) return nullptr;
  const std::string file = name + ".json";
  const ChainStep step(*this, file, errors);
  if (!step.entered) return nullptr;

  if (loadingTemplates_.count(name)) {
    // Its root does not exist yet: named from inside the template it places as its base.
    errors.push_back({file, "", "named by a document this template places, before the template itself exists"});
    return nullptr;
  }
  const auto doc = ReadJson(name, errors);
  if (!doc) {
    failedTemplates_.insert(name);
    return nullptr;
  }
  loadingTemplates_[name] = TemplateStage::Placing;
  DocumentLoader loader(runtime_, *this, file, errors);
  // Known from the moment its root exists, so references (not placements) may name it.
  loader.OnRootCreated([&](GameObject& root) { templates_[name] = Ref<GameObject>(root); });
  const size_t before = errors.size();
  Scene& store = runtime_.scenes().TemplateScene();
  GameObject* root = loader.BuildObject(*doc, store, nullptr);
  // The stage only changes the reason PlaceTemplate gives; in both stages the template is too
  // incomplete to copy.
  loadingTemplates_[name] = TemplateStage::ReadingFields;
  loader.LoadFields();
  loadingTemplates_.erase(name);
  // The entry leaves templates_ before the root is destroyed, and the count covers errors from
  // nested documents as well.
  if (!root || errors.size() != before) {
    templates_.erase(name);
    if (root) runtime_.DestroyNow(*root);
    failedTemplates_.insert(name);
    return nullptr;
  }
  // The file name is only a fallback: a name written in the document, or one copied from a base
  // template, is kept.
  if (!doc->contains("name") && !doc->contains("template")) root->SetName(fs::path(name).filename().string());
  runtime_.Initialise(*root);
  return root;
}

// Stands before LoadTemplate because that would return a half-loaded root, and a copy of it would
// lack parts. If A places B and B places A, the second request finds A in the Placing stage. If
// instead a field of A names B, and B places A, it finds ReadingFields. The refusal stays empty
// when the load fails for other reasons.
GameObject* Content::PlaceTemplate(const std::string& name, std::vector<ContentError>& errors, std::string& refusal) {
  if (auto it = loadingTemplates_.find(name); it != loadingTemplates_.end()) {
    refusal = it->second == TemplateStage::Placing
                  ? "the template places itself, directly or through others"
                  : fmt::format("{}.json cannot be placed here: one of its own fields names this document, which "
                                "is read first",
                                name);
    return nullptr;
  }
  return LoadTemplate(name, errors);
}

// Has no caller's error list to fill, so it logs what it gathers. A template that failed earlier
// adds no details again, only the closing line that it is missing.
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

// On errors the scene keeps whatever objects were already built; the caller has to deal with them.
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
    // The scopes give errors their place in the document, such as /objects/3 for the fourth
    // object.
    LoadContext::Scope scope(loader, "objects");
    for (size_t i = 0; i < objects.size(); ++i) {
      LoadContext::Scope item(loader, i);
      loader.BuildObject(objects[i], scene, nullptr);
    }
  }
  // Fields are read after every root is built, so an object can refer by id to one that comes
  // later in the list.
  loader.LoadFields();
  return errors.size() == before;
}

// Expects a name that starts with "scenes/" and cuts that part off, so "scenes/SC Start" builds
// "SC Start". The scene is a local scratch one that goes away on return.
void Content::CheckScene(const std::string& name, std::vector<ContentError>& errors) {
  const std::string file = name + ".json";
  const std::string scene = name.substr(std::string("scenes/").size());
  Scene scratch(runtime_, scene, -1, Scene::Kind::Templates, LocalPhysicsMode::None);
  if (!BuildScene(scene, scratch, errors)) return;
  // A load builds the scene's navigation mesh: geometry it cannot take is the scene's error.
  DebugLog::Capture capture(runtime_.log());
  runtime_.navigation().Build(scratch);
  // Drops the navigation data while the scratch scene still exists.
  runtime_.navigation().ForgetScene(scratch);
  for (const LogLine& line : capture.Take()) errors.push_back({file, "/objects", line.text});
}

void Content::CheckAsset(DataAsset& asset, std::vector<ContentError>& errors) {
  // A clip is rendered when first played; what would stop it is an error of its document now.
  auto* clip = dynamic_cast<AudioClip*>(&asset);
  // A clip in another state is left alone, so the unload below cannot take away sound data that
  // was loaded before the check.
  if (!clip || clip->LoadState() != AudioDataLoadState::Unloaded) return;
  DebugLog::Capture capture(runtime_.log());
  if (clip->LoadAudioData()) clip->UnloadAudioData();
  for (const LogLine& line : capture.Take()) errors.push_back({asset.Path() + ".json", "", line.text});
}

// Gathers errors across the whole folder instead of stopping at the first broken document; only a
// missing or unreadable root ends it early.
std::vector<ContentError> Content::CheckAll() {
  std::vector<ContentError> errors;
  std::error_code ec;
  if (root_.empty() || !fs::is_directory(root_, ec)) {
    errors.push_back({root_.string(), "", ec ? "the content folder cannot be read: " + ec.message()
                                             : std::string("the content folder does not exist")});
    return errors;
  }
  // The file is optional, and it is read into a temporary so the runtime's own physics settings do
  // not change.
  if (Exists("physics"))
    if (auto doc = ReadJson("physics", errors)) PhysicsSettings().Load(*doc, "physics.json", errors);
  const std::vector<std::string> build = ReadBuildList(errors);
  for (const std::string& scene : build)
    if (!Exists("scenes/" + scene))
      errors.push_back({"build.json", "/scenes", fmt::format("the scene \"{}\" has no file scenes/{}.json", scene, scene)});

  // One walk over the folder: templates and scenes by their folder, localization by its own reader,
  // every other document below the top level a data asset (data/, animation/, audio/, ...). Nothing
  // here may throw: a link loop or an over-long name is a content error like any other.
  std::vector<std::string> documents;
  auto it = fs::recursive_directory_iterator(root_, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root_);
    // Kept apart from ec, which drives the loop: one unreadable entry is skipped, while an error
    // in ec ends the walk and is reported after it.
    std::error_code entryError;
    const fs::file_status status = it->status(entryError);
    if (entryError) {
      // A dangling link or a link loop is no document of ours unless it is named like one.
      if (it->path().extension() == ".json")
        errors.push_back({relative.generic_string(), "", "cannot be read: " + entryError.message()});
      continue;
    }
    if (fs::is_directory(status) && relative == "localization") it.disable_recursion_pending();
    // Top-level files such as build.json and physics.json have an empty parent path and are
    // skipped here, having been read above.
    if (it->path().extension() != ".json" || relative.parent_path().empty() || fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) errors.push_back({relative.generic_string(), "", "is not a regular file"});
    else documents.push_back((relative.parent_path() / relative.stem()).generic_string());
  }
  if (ec) errors.push_back({root_.string(), "", "the content folder cannot be listed whole: " + ec.message()});
  // Directory order is unspecified, so sorting keeps the order of loads and errors steady.
  std::sort(documents.begin(), documents.end());
  for (const std::string& name : documents) {
    const std::string folder = fs::path(name).begin()->string();
    if (folder == "templates") {
      LoadTemplate(name, errors);
    } else if (folder == "scenes") {
      CheckScene(name, errors);
    } else if (DataAsset* asset = LoadAsset(name, errors)) {
      CheckAsset(*asset, errors);
    }
  }
  // Localization writes to this separate log, so its messages stay out of the runtime's; its
  // errors are taken from Errors() instead.
  DebugLog quiet;
  Localization localization(quiet);
  if (fs::is_directory(root_ / "localization", ec) && !localization.Load(root_))
    for (const std::string& e : localization.Errors()) errors.push_back({"localization", "", e});
  return errors;
}

}  // namespace engine

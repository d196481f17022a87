/*
 * Tests the game's content against its rules and appends an error with file and JSON pointer for
 * what it finds broken. Check drives it: the build list, resource templates and campaign data come
 * first, then the raw JSON of scenes, templates and data documents is walked. The walk applies the
 * table-driven field rules at once but only gathers localised terms, which are compared with the
 * language tables at the end. Load and read errors met on the way go into local lists that are
 * dropped.
 */
#include "core/ContentRules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/GlobalData.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace game {

// ReadTerms looks for a table of exactly this name under localization/, so a language added here
// needs its file, with an entry for every term in use.
const std::vector<std::string> ContentRules::kLanguages{"English", "German"};

namespace {

namespace fs = std::filesystem;
using engine::ContentError;
using engine::Json;

// The templates the managers create themselves from, and the component each must carry.
struct ResourceRule {
  // Written without the "templates/" folder, which CheckResources puts in front.
  const char* name;
  // Compared with the exact type name, so a derived component does not satisfy it.
  const char* component;
};
constexpr ResourceRule kResources[] = {
    {"SYS Data Manager", "DataManager"},
    {"SYS Haptic Manager", "HapticManager"},
    {"SYS Audio Manager", "AudioManager"},
};

// References the game dereferences without a fallback: a component or data asset of this type
// written in a document must set them. (Scene wiring that a template leaves to its instances is
// not listed.)
struct RequiredField {
  // Compared with the "type" string as written in the document, so a derived type needs rows of
  // its own.
  const char* type;
  const char* field;
};
constexpr RequiredField kRequired[] = {
    {"DataManager", "prefabCategory"}, {"DataManager", "globalData"}, {"DataManager", "playerData"},
    {"PrefabCategory", "itemDogTag"},  {"PrefabCategory", "itemDogTagGold"},
    {"AudioManager", "category"},      {"AudioManager", "audioUnitPrefab"},
    {"Player", "startBomb"},           {"Player", "audioThrow"},
    {"BombData", "bombPrefab"},        {"BombData", "explosionPrefab"},
};

// Counts of objects spawned at once. Each is a body in the physics world, and bodies spawned on top
// of each other collide with each other: past the bound a level slows to a halt (65,535 dropped
// tags fill gigabytes).
struct CountRule {
  const char* type;
  const char* field;
  // Inclusive; the lower bound is 0 for every row.
  int max;
  // Continues the error text after "the", so it is a phrase without an article.
  const char* what;
};
constexpr CountRule kCounts[] = {
    {"Enemy", "itemCount", 32, "dog tags one enemy drops at once"},
};

// Templates the game clones and then uses as one of their kind: the template must carry that
// component, or the clone is something else (a grenadier whose bullets are grenadiers spawns
// another with every shot).
struct KindRule {
  const char* type;
  const char* field;
  // A component derived from this one is accepted too, see CarriesComponent.
  const char* component;
};
constexpr KindRule kKinds[] = {
    {"EnemyWeapon", "bulletPrefab", "EnemyBullet"},   {"BombData", "bombPrefab", "Bomb"},
    {"BombData", "explosionPrefab", "FXExplosion"},   {"PrefabCategory", "itemDogTag", "Item"},
    {"PrefabCategory", "itemDogTagGold", "Item"},     {"AudioManager", "audioUnitPrefab", "AudioUnit"},
    {"Item", "backpackItemPrefab", "BackpackItem"},   {"UIPopTip", "popTipItemPrefab", "UIPopTipItem"},
};

// Objects the game places its clones under: a template cannot hold live objects.
struct ContainerRule {
  const char* type;
  const char* field;
};
constexpr ContainerRule kContainers[] = {
    {"GameManager", "itemArea"}, {"GameManager", "villagerArea"}, {"GameManager", "resourceArea"},
};

// One set of designer fields of a component or data asset, where it is written.
struct FieldSite {
  // Empty when the document does not tell the type; no rule has an empty type, so none applies
  // then.
  std::string type;
  // This and the file name are references, not copies: a site must not outlive the document it
  // describes. The callers build one as a temporary for a single CheckFields call.
  const Json& fields;
  const std::string& file;
  // Points at the object that holds the fields. It is empty for the root of a data document, and
  // appending "/" and a field name still gives a valid pointer.
  std::string pointer;
};

// IsA lets derived components count as the wanted kind. A name the registry does not know leaves
// wanted null and the answer false, so a misspelt component in kKinds would report every template
// tested against it.
bool CarriesComponent(const engine::GameObject& root, const std::string& component) {
  const engine::TypeInfo* wanted = engine::TypeRegistry::Find(component);
  for (const engine::Component* c : root.GetComponents<engine::Component>())
    if (wanted && c->Type().IsA(*wanted)) return true;
  return false;
}

void CheckCounts(const FieldSite& site, std::vector<ContentError>& errors) {
  for (const CountRule& rule : kCounts) {
    if (site.type != rule.type) continue;
    const auto value = site.fields.find(rule.field);
    // Judges only a number that is written; an absent field or another JSON type passes this rule.
    if (value == site.fields.end() || !value->is_number()) continue;
    // Read as a double because narrowing to int could wrap a huge number into the range:
    // 4294967297 could become 1 and pass. As a double it is compared at its real size, so with a
    // bound of 32, 32 passes while 33 and -1 are reported.
    const double count = value->get<double>();
    if (count < 0 || count > rule.max)
      errors.push_back({site.file, site.pointer + "/" + rule.field,
                        fmt::format("{} is not 0..{}: the {}, each a body in the physics world", value->dump(),
                                    rule.max, rule.what)});
  }
}

void CheckKinds(const FieldSite& site, engine::Content& content, std::vector<ContentError>& errors) {
  for (const KindRule& rule : kKinds) {
    if (site.type != rule.type) continue;
    const auto value = site.fields.find(rule.field);
    if (value == site.fields.end() || !value->is_string()) continue;
    const std::string name = value->get<std::string>();
    // A search that may only start at position 0 is a prefix test: "templates/Shell" goes on,
    // "#id" does not.
    if (name.rfind("templates/", 0) != 0) continue;  // a wrong kind of reference is the loader's error
    std::vector<ContentError> reported;  // a broken template was listed by the engine's check already
    const engine::GameObject* root = content.LoadTemplate(name, reported);
    // A null root means the template did not load, so there are no components to judge and no
    // second error is added.
    if (root && !CarriesComponent(*root, rule.component))
      errors.push_back({site.file, site.pointer + "/" + rule.field,
                        fmt::format("\"{}\" has no {} on its root object: the game clones it as one", name,
                                    rule.component)});
  }
}

// Here the "templates/" prefix is itself the error, the reverse of its use in CheckKinds: "#id"
// passes, "templates/Area" is reported.
void CheckContainers(const FieldSite& site, std::vector<ContentError>& errors) {
  for (const ContainerRule& rule : kContainers) {
    if (site.type != rule.type) continue;
    const auto value = site.fields.find(rule.field);
    if (value != site.fields.end() && value->is_string() && value->get<std::string>().rfind("templates/", 0) == 0)
      errors.push_back({site.file, site.pointer + "/" + rule.field,
                        "the game places clones under it, and a template holds no live objects: name an object "
                        "of the scene (\"#id\")"});
  }
}

// These rules look only at fields that are present, so they suit whole components and overrides
// alike. CheckRequired is kept apart because an override lists just the fields it changes, and
// what it leaves out is not unset.
void CheckFields(const FieldSite& site, engine::Content& content, std::vector<ContentError>& errors) {
  CheckCounts(site, errors);
  CheckKinds(site, content, errors);
  CheckContainers(site, errors);
}

// "Body/Gun:EnemyWeapon" overrides an EnemyWeapon; ":Enemy" the root's Enemy.
std::string OverriddenType(const std::string& target) {
  // Splits at the last colon, so an object name in the path may contain one itself: "A:B:Enemy"
  // gives "Enemy". Without a colon the type is empty and no field rule applies.
  const size_t colon = target.rfind(':');
  return colon == std::string::npos ? std::string() : target.substr(colon + 1);
}

// A missing or non-string "type" becomes an empty string, so such a component passes the field
// rules instead of being reported by them.
std::string TypeOf(const Json& fields) {
  const auto type = fields.find("type");
  return type != fields.end() && type->is_string() ? type->get<std::string>() : std::string();
}

// An absent field, a null and an empty string all count as unset. Any other value counts as set,
// even one of the wrong JSON type.
bool IsUnset(const Json& fields, const char* field) {
  const auto it = fields.find(field);
  return it == fields.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty());
}

void CheckRequired(const Json& fields, const std::string& file, const std::string& pointer,
                   std::vector<ContentError>& errors) {
  const auto type = fields.find("type");
  if (type == fields.end() || !type->is_string()) return;
  // Goes on after a match, since a type can have several rows: a DataManager with none of its
  // fields written gets three errors. The pointer names the field that is needed although the
  // document does not contain it.
  for (const RequiredField& rule : kRequired)
    if (*type == rule.type && IsUnset(fields, rule.field))
      errors.push_back({file, pointer + "/" + rule.field,
                        fmt::format("{} needs {}: the game has nothing to fall back on", rule.type, rule.field)});
}

// Where a document uses a localised term: any component or override field named "term".
struct TermUse {
  std::string term;
  std::string file;
  std::string pointer;
};

// Only records the use. Testing it here would need the language tables during the walk, while
// CheckTerms reads them once for all documents.
void CollectTerm(const Json& fields, const std::string& file, const std::string& pointer, std::vector<TermUse>& uses) {
  const auto term = fields.find("term");
  if (term != fields.end() && term->is_string()) uses.push_back({term->get<std::string>(), file, pointer + "/term"});
}

// Walks the objects of a scene or template document without recursion: inline components get the
// required-field rule, every component and override the field rules and its terms.
void WalkObjects(const Json& doc, const std::string& file, bool isScene, engine::Content& content,
                 std::vector<TermUse>& uses, std::vector<ContentError>& errors) {
  // Each entry pairs an object with its JSON pointer. The raw pointers lead into doc, which must
  // stay alive and unchanged during the walk; in return no JSON is copied.
  std::vector<std::pair<const Json*, std::string>> stack;
  if (isScene) {
    const auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    // Pushed last to first so that they are popped first to last and errors follow the document's
    // order. The index is tested before it is decremented, which ends the unsigned loop at 0
    // without wrapping: two objects give 1, then 0.
    for (size_t i = objects->size(); i-- > 0;) stack.emplace_back(&(*objects)[i], fmt::format("/objects/{}", i));
  } else {
    // A template document is itself the root object, so its pointer is empty and its first
    // component is at "/components/0".
    stack.emplace_back(&doc, "");
  }
  while (!stack.empty()) {
    // Copied, not bound by reference: pop_back destroys the entry, and the object pointer and path
    // are used until the end of the pass.
    const auto [object, pointer] = stack.back();
    stack.pop_back();
    if (!object->is_object()) continue;
    if (const auto components = object->find("components"); components != object->end() && components->is_array())
      for (size_t i = 0; i < components->size(); ++i) {
        const Json& component = (*components)[i];
        if (!component.is_object()) continue;
        const std::string at = fmt::format("{}/components/{}", pointer, i);
        CheckRequired(component, file, at, errors);
        CheckFields({TypeOf(component), component, file, at}, content, errors);
        CollectTerm(component, file, at, uses);
      }
    if (const auto overrides = object->find("overrides"); overrides != object->end() && overrides->is_object())
      for (const auto& [target, fields] : overrides->items()) {
        if (!fields.is_object()) continue;
        // Appending through json_pointer escapes the target, which can contain slashes:
        // "Body/Gun:EnemyWeapon" becomes the single step "Body~1Gun:EnemyWeapon". Plain
        // concatenation would point two levels deep, at nothing.
        const std::string at = (Json::json_pointer(pointer) / "overrides" / target).to_string();
        CheckFields({OverriddenType(target), fields, file, at}, content, errors);
        CollectTerm(fields, file, at, uses);
      }
    // Pushed in reverse like the scene's objects, so a child's whole subtree is finished before
    // its next sibling starts.
    if (const auto children = object->find("children"); children != object->end() && children->is_array())
      for (size_t i = children->size(); i-- > 0;)
        stack.emplace_back(&(*children)[i], fmt::format("{}/children/{}", pointer, i));
  }
}

// Document names ("scenes/SC Start") of the JSON files under one folder of the content, sorted.
std::vector<std::string> DocumentsUnder(const fs::path& root, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads report failure through ec instead of throwing: for a folder that does
  // not exist the loop body never runs and the list stays empty.
  for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    // Turns a path such as root/scenes/SC Start.json into "scenes/SC Start", the form ReadJson is
    // given. generic_string writes forward slashes on every platform.
    const fs::path relative = fs::relative(it->path(), root, ec);
    if (!ec) names.push_back((relative.parent_path() / relative.stem()).generic_string());
  }
  // Directory iteration has no specified order; sorting keeps the order of the errors the same
  // from one machine to the next.
  std::sort(names.begin(), names.end());
  return names;
}

void CheckBuild(const std::vector<std::string>& build, std::vector<ContentError>& errors) {
  // The empty test must come first, since front() on an empty vector is undefined. An empty build
  // list is reported like a wrong first scene.
  if (build.empty() || build.front() != ContentRules::kStartScene)
    errors.push_back({"build.json", "/scenes/0",
                      fmt::format("the build's first scene must be \"{}\": quitting and finishing the campaign load "
                                  "build index 0 and expect the menu",
                                  ContentRules::kStartScene)});
}

void CheckResources(engine::Content& content, std::vector<ContentError>& errors) {
  for (const ResourceRule& rule : kResources) {
    const std::string name = std::string("templates/") + rule.name;
    if (!content.Exists(name)) {
      errors.push_back({name + ".json", "", fmt::format("the resource template \"{}\" is missing", rule.name)});
      // A missing template gets this one error; there is nothing to search for the component.
      continue;
    }
    std::vector<ContentError> reported;  // a broken document was listed by the engine's check already
    const engine::GameObject* root = content.LoadTemplate(name, reported);
    if (!root) continue;
    const auto components = root->GetComponents<engine::Component>();
    const bool found = std::any_of(components.begin(), components.end(),
                                   [&](const engine::Component* c) { return c->Type().Name() == rule.component; });
    if (!found)
      errors.push_back({name + ".json", "/components",
                        fmt::format("the resource template has no {} component", rule.component)});
  }
}

// Reads the campaign data from the DataManager on the resource template, without
// DataManager::Instance(), which would create a live manager or throw. A null at any step gives
// null, and Check then leaves out the campaign and level scene rules.
const GlobalData* FindGlobalData(engine::Content& content) {
  std::vector<ContentError> reported;
  const engine::GameObject* root = content.LoadTemplate(std::string("templates/") + DataManager::kResourceName, reported);
  const DataManager* manager = root ? root->GetComponent<DataManager>() : nullptr;
  return manager ? manager->globalData.Get() : nullptr;
}

void CheckGlobalData(const GlobalData& data, const engine::Content& content, const std::vector<std::string>& build,
                     std::vector<ContentError>& errors) {
  const std::string file = data.Path() + ".json";
  if (data.levelDatas.empty()) errors.push_back({file, "/levelDatas", "the campaign lists no level"});
  for (size_t i = 0; i < data.levelDatas.size(); ++i) {
    const std::string& scene = data.levelDatas[i].sceneName;
    const std::string at = fmt::format("/levelDatas/{}/sceneName", i);
    if (scene.empty()) {
      errors.push_back({file, at, "a level names no scene"});
      continue;
    }
    const bool exists = content.Exists("scenes/" + scene);
    // The build list holds bare scene names, while the content keeps the documents under
    // "scenes/", hence the two spellings. Either test can fail alone, and the message tells which
    // one did, or that both did.
    const bool built = std::find(build.begin(), build.end(), scene) != build.end();
    if (!exists || !built)
      errors.push_back({file, at,
                        fmt::format("the level scene \"{}\" {}", scene,
                                    !exists && !built ? fmt::format("has no file scenes/{}.json and is not in build.json", scene)
                                    : !exists         ? fmt::format("has no file scenes/{}.json", scene)
                                                      : std::string("is not in build.json"))});
    if (scene == ContentRules::kStartScene)
      errors.push_back({file, at, "the start scene cannot be a level: it opens with the menu"});
  }

  if (data.skillDatas.size() != static_cast<size_t>(SkillData::kTypeCount))
    errors.push_back({file, "/skillDatas",
                      fmt::format("expected one skill table per skill type ({}), found {}", SkillData::kTypeCount,
                                  data.skillDatas.size())});
  // Position and type number must agree, and this is tested even when the count is wrong. Two
  // swapped tables give two errors: type 1 at entry 0 and type 0 at entry 1.
  for (size_t i = 0; i < data.skillDatas.size(); ++i) {
    const SkillData& skill = data.skillDatas[i];
    if (static_cast<size_t>(skill.type) != i)
      errors.push_back({file, fmt::format("/skillDatas/{}/type", i),
                        fmt::format("entry {} describes {} (type {}); entry i must describe type i", i,
                                    engine::Codec<SkillData::Type>::Save(skill.type).dump(),
                                    static_cast<int>(skill.type))});
    // Only too few entries are an error: for 10 levels, 9 are reported and 12 pass.
    if (skill.skillLevelDatas.size() < data.levelDatas.size())
      errors.push_back({file, fmt::format("/skillDatas/{}/skillLevelDatas", i),
                        fmt::format("{} entries for {} levels: every level needs a price and an increment",
                                    skill.skillLevelDatas.size(), data.levelDatas.size())});
    // Covers every entry, also those beyond the last level. A price of 0 is allowed.
    for (size_t level = 0; level < skill.skillLevelDatas.size(); ++level)
      if (skill.skillLevelDatas[level].coin < 0)
        errors.push_back({file, fmt::format("/skillDatas/{}/skillLevelDatas/{}/coin", i, level),
                          "a price is never negative"});
  }
}

// Whether a scene document places a GameManager, inline or inside a template it places.
bool PlacesGameManager(const Json& doc, engine::Content& content) {
  // The visiting order does not matter for a yes or no, so objects are pushed front to back and
  // the search ends at the first hit.
  std::vector<const Json*> stack;
  if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
    for (const Json& object : *objects) stack.push_back(&object);
  while (!stack.empty()) {
    const Json& object = *stack.back();
    stack.pop_back();
    if (!object.is_object()) continue;
    if (const auto components = object.find("components"); components != object.end() && components->is_array())
      for (const Json& component : *components)
        if (component.is_object() && TypeOf(component) == "GameManager") return true;
    if (const auto placed = object.find("template"); placed != object.end() && placed->is_string()) {
      std::vector<ContentError> reported;
      // A scene names its template without the folder, so the folder is added here. The template
      // is searched as a loaded object, children included, so its JSON need not be walked. One
      // that fails to load counts as having no GameManager.
      const engine::GameObject* root = content.LoadTemplate("templates/" + placed->get<std::string>(), reported);
      if (root && root->GetComponentInChildren<GameManager>(true)) return true;
    }
    if (const auto children = object.find("children"); children != object.end() && children->is_array())
      for (const Json& child : *children) stack.push_back(&child);
  }
  return false;
}

void CheckLevelScenes(const GlobalData& data, engine::Content& content, std::vector<ContentError>& errors) {
  // Keeps a scene that several levels use from being read and reported more than once.
  std::set<std::string> checked;
  for (const LevelData& level : data.levelDatas) {
    const std::string name = "scenes/" + level.sceneName;
    // insert gives false for a name seen before. Empty names and missing files are passed over
    // because CheckGlobalData has already reported them.
    if (level.sceneName.empty() || !checked.insert(name).second || !content.Exists(name)) continue;
    std::vector<ContentError> reported;
    const auto doc = content.ReadJson(name, reported);
    // A document that cannot be read is skipped: nothing can be said about its objects.
    if (doc && doc->is_object() && !PlacesGameManager(*doc, content))
      errors.push_back({name + ".json", "/objects",
                        "a level scene needs a GameManager: without one nothing ends the level"});
  }
}

// Each language's table as a set of terms; a language without a readable table maps to nothing.
std::map<std::string, std::set<std::string>> ReadTerms(engine::Content& content, std::vector<ContentError>& errors) {
  std::map<std::string, std::set<std::string>> tables;
  for (const std::string& language : ContentRules::kLanguages) {
    const std::string name = "localization/" + language;
    if (!content.Exists(name)) {
      errors.push_back({name + ".json", "", fmt::format("the game ships in {}, but there is no table for it", language)});
      continue;
    }
    std::vector<ContentError> reported;
    const auto doc = content.ReadJson(name, reported);
    if (!doc || !doc->is_object()) continue;
    // Creates the language's entry even if no "terms" object follows, and then every term in use
    // is missing from it. A missing or unreadable table gets no entry, so CheckTerms does not
    // repeat that one problem for every term.
    auto& terms = tables[language];
    if (const auto it = doc->find("terms"); it != doc->end() && it->is_object())
      for (const auto& [term, text] : it->items()) terms.insert(term);
  }
  return tables;
}

void CheckTerms(const std::vector<TermUse>& uses, engine::Content& content, std::vector<ContentError>& errors) {
  const auto tables = ReadTerms(content, errors);
  // Reports each use in each language, so that every place to correct is listed: a term absent
  // from both tables and used in three places gives six errors.
  for (const TermUse& use : uses)
    for (const auto& [language, terms] : tables)
      if (!terms.count(use.term))
        errors.push_back({use.file, use.pointer,
                          fmt::format("the term \"{}\" has no entry in localization/{}.json", use.term, language)});
}

}  // namespace

void ContentRules::Check(engine::Runtime& runtime, std::vector<ContentError>& errors) {
  engine::Content& content = runtime.content();
  // Without a content root there are no documents to hold against the rules, so nothing is
  // reported.
  if (!content.HasRoot()) return;
  std::vector<ContentError> reported;
  const std::vector<std::string> build = content.ReadBuildList(reported);
  CheckBuild(build, errors);
  CheckResources(content, errors);
  if (const GlobalData* data = FindGlobalData(content)) {
    CheckGlobalData(*data, content, build, errors);
    CheckLevelScenes(*data, content, errors);
  }

  // Filled across all three folders before any term is tested.
  std::vector<TermUse> uses;
  for (const char* folder : {"scenes", "templates", "data"})
    for (const std::string& name : DocumentsUnder(content.Root(), folder)) {
      std::vector<ContentError> unreadable;
      const auto doc = content.ReadJson(name, unreadable);
      if (!doc || !doc->is_object()) continue;
      const std::string file = name + ".json";
      // A data document is one set of fields, so it is treated like a single component at the
      // root. Scenes and templates are trees of objects and need the walk, which must know where
      // their root objects are.
      if (std::string(folder) == "data") {
        CheckRequired(*doc, file, "", errors);
        CheckFields({TypeOf(*doc), *doc, file, ""}, content, errors);
        CollectTerm(*doc, file, "", uses);
      } else {
        WalkObjects(*doc, file, std::string(folder) == "scenes", content, uses, errors);
      }
    }
  // Must come after the loop, when the uses are complete.
  CheckTerms(uses, content, errors);
}

}  // namespace game

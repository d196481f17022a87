/*
 * Turns one parsed JSON document into game objects in two passes. BuildObject creates the objects,
 * components and children, recording ids and queueing each component's fields; LoadFields then
 * reads the queue, when the ids are all known. References met in fields come back through Resolve,
 * which looks in this document's ids or asks Content for another document. The caller must keep
 * the JSON alive and unchanged until LoadFields is done, since the queue points into it.
 */
#include "platform/content/DocumentLoader.h"

#include <utility>

#include <fmt/format.h>

#include "platform/content/Content.h"
#include "platform/content/DataAsset.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

namespace {
// The message in BuildObject spells out the same keys by hand, so a new key has to be added in
// both places and then handled there or in ApplyObjectKeys.
const std::vector<std::string> kObjectKeys{"id",    "name",       "template", "active",   "layer",    "position",
                                           "rotation", "scale", "components", "children", "overrides"};
// BuildComponents has already dealt with these keys, so they are passed on as not being fields.
const std::vector<std::string> kComponentMeta{"type", "enabled"};
}  // namespace

DocumentLoader::DocumentLoader(Runtime& runtime, Content& content, std::string file,
                               std::vector<ContentError>& errors)
    : LoadContext(std::move(file), errors), runtime_(runtime), content_(content) {}

// Returns null only when the value is not an object or its template cannot be placed. Other
// mistakes are reported and building goes on, so one pass can show several of them.
GameObject* DocumentLoader::BuildObject(const Json& j, Scene& scene, GameObject* parent) {
  if (!j.is_object()) {
    codec::Expected(*this, "an object", j);
    return nullptr;
  }
  for (const auto& [key, value] : j.items())
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end()) {
      Scope scope(*this, key);
      Error(fmt::format("unknown key \"{}\" of an object (expected one of id, name, template, active, layer, "
                        "position, rotation, scale, components, children, overrides)",
                        key));
    }

  GameObject* object = nullptr;
  if (j.contains("template")) {
    Scope scope(*this, "template");
    if (!j["template"].is_string()) {
      codec::Expected(*this, "a template name", j["template"]);
      return nullptr;
    }
    std::string refusal;
    // The template is loaded completely, fields included, by a loader of its own before it is
    // copied. Ids in its file therefore do not enter this document's ids_.
    GameObject* original = content_.PlaceTemplate("templates/" + j["template"].get<std::string>(), errors(), refusal);
    if (!original) {
      Error(refusal.empty() ? fmt::format("expected the name of a template under templates/, got \"{}\"",
                                          j["template"].get<std::string>())
                            : refusal);
      return nullptr;
    }
    CloneMap map;
    object = &runtime_.CloneTree(*original, scene, parent, map);
  } else {
    object = &runtime_.CreateUninitialised(scene, parent);
  }
  // Comes after the copy, so keys written here replace the template's values and absent keys leave
  // them as copied.
  ApplyObjectKeys(j, *object);

  if (j.contains("components")) {
    Scope scope(*this, "components");
    BuildComponents(j["components"], *object);
  }
  // Runs once, for the first root, and before its children are built: a child's template may
  // already refer to the document being loaded, and Content can only answer once it knows this
  // root.
  if (!parent && onRoot_) std::exchange(onRoot_, nullptr)(*object);
  if (j.contains("children")) {
    Scope scope(*this, "children");
    const Json& children = j["children"];
    if (!children.is_array()) codec::Expected(*this, "a list of objects", children);
    else
      for (size_t i = 0; i < children.size(); ++i) {
        Scope child(*this, i);
        BuildObject(children[i], scene, object);
      }
  }
  if (j.contains("overrides")) {
    Scope scope(*this, "overrides");
    // Queued after the object's own components and those of its children, so override values are
    // written last and win.
    QueueOverrides(j["overrides"], *object);
  }
  return object;
}

void DocumentLoader::ApplyObjectKeys(const Json& j, GameObject& object) {
  auto read = [&](const char* key, auto&& apply) {
    if (!j.contains(key)) return;
    Scope scope(*this, key);
    apply(j[key]);
  };
  read("id", [&](const Json& v) {
    if (!v.is_string() || v.get<std::string>().empty()) return codec::Expected(*this, "a non-empty id", v);
    const std::string id = v.get<std::string>();
    if (id.find('/') != std::string::npos) return Error("expected an id without \"/\"");
    // The first object keeps the id; a repeat is reported and does not replace it.
    if (ids_.count(id)) return Error(fmt::format("the id \"{}\" is used twice in this document", id));
    ids_[id] = Ref<GameObject>(object);
  });
  read("name", [&](const Json& v) {
    if (v.is_string()) object.SetName(v.get<std::string>());
    else codec::Expected(*this, "a name", v);
  });
  read("active", [&](const Json& v) {
    if (v.is_boolean()) object.SetActive(v.get<bool>());
    else codec::Expected(*this, "true or false", v);
  });
  read("layer", [&](const Json& v) {
    long long number = -1;
    // Both forms end in -1 when they fail: a number such as 32 is out of range and leaves -1,
    // which the test below reports.
    const int layer = v.is_string()                      ? LayerFromName(v.get<std::string>())
                      : codec::IntegerIn(v, 0, 31, number) ? static_cast<int>(number)
                                                           : -1;
    if (layer < 0) codec::Expected(*this, "a layer name from physics.json or a number from 0 to 31", v);
    else object.SetLayer(layer);
  });
  Transform& t = object.transform();
  read("position", [&](const Json& v) {
    Vector3 p = t.LocalPosition();
    Codec<Vector3>::Load(v, p, *this);
    t.SetLocalPosition(p);
  });
  read("rotation", [&](const Json& v) {
    Quaternion r = t.LocalRotation();
    Codec<Quaternion>::Load(v, r, *this);
    t.SetLocalRotation(r);
  });
  read("scale", [&](const Json& v) {
    Vector3 s = t.LocalScale();
    Codec<Vector3>::Load(v, s, *this);
    t.SetLocalScale(s);
  });
}

// A bad entry is reported and skipped without losing the rest of the list. Components are created
// and enabled or disabled here, but their other fields wait in the queue because they may name
// objects not built yet.
void DocumentLoader::BuildComponents(const Json& list, GameObject& object) {
  if (!list.is_array()) return codec::Expected(*this, "a list of components", list);
  for (size_t i = 0; i < list.size(); ++i) {
    Scope scope(*this, i);
    const Json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      codec::Expected(*this, "a component {\"type\": \"Name\", ...fields}", c);
      continue;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    Scope typeScope(*this, "type");
    // The IsA test is what makes the static_cast to Component below valid.
    if (!type || !type->IsA(Component::StaticType()) || !type->CanCreate()) {
      Error(fmt::format("unknown component type \"{}\"", typeName));
      continue;
    }
    if (type == &Transform::StaticType()) {
      Error("the Transform is written with the object's position, rotation and scale");
      continue;
    }
    auto created = type->Create();
    Component& component = object.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(created.release())));
    if (c.contains("enabled")) {
      Scope enabled(*this, "enabled");
      if (c["enabled"].is_boolean()) component.SetEnabled(c["enabled"].get<bool>());
      else codec::Expected(*this, "true or false", c["enabled"]);
    }
    // The "type" scope is still open, so the current pointer reads like /components/0/type; its
    // parent, /components/0, is where the field errors belong.
    Json::json_pointer at = CurrentPointer().parent_pointer();
    pending_.push_back({Ref<Component>(component), &c, at});
  }
}

// Each key is a child path and a type joined by a colon. "Body/Gun:Weapon" finds the child
// Body/Gun and its Weapon, while plain "Weapon" means the object itself.
void DocumentLoader::QueueOverrides(const Json& overrides, GameObject& object) {
  if (!overrides.is_object()) return codec::Expected(*this, "an object of \"Child/Path:Type\" to fields", overrides);
  for (const auto& [key, fields] : overrides.items()) {
    Scope scope(*this, key);
    // Splits at the last colon, so a child's name may itself contain one.
    const size_t colon = key.rfind(':');
    const std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
    const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
    Transform* target = path.empty() ? &object.transform() : object.transform().Find(path);
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!target) {
      Error(fmt::format("the object has no child at \"{}\"", path));
      continue;
    }
    if (!type || !type->IsA(Component::StaticType())) {
      Error(fmt::format("unknown component type \"{}\"", typeName));
      continue;
    }
    Component* component = nullptr;
    // Takes the first component that is of the type or derived from it, so a second match on the
    // same object cannot be reached by a key of that type.
    for (const auto& c : target->gameObject().Components())
      if (c->Type().IsA(*type)) {
        component = c.get();
        break;
      }
    if (!component) {
      Error(fmt::format("\"{}\" has no {} to override", target->gameObject().Name(), typeName));
      continue;
    }
    if (!fields.is_object()) {
      codec::Expected(*this, "an object of fields", fields);
      continue;
    }
    pending_.push_back({Ref<Component>(component), &fields, CurrentPointer()});
  }
}

// Goes through the queue in the order it was filled, which is what lets overrides replace earlier
// values. A component that no longer exists is skipped, and each entry's pointer is restored so
// errors name its place in the document.
void DocumentLoader::LoadFields() {
  for (const PendingFields& p : pending_) {
    if (!p.component) continue;
    At at(*this, p.pointer);
    p.component->Type().LoadFields(FieldSelf(*p.component), *p.fields, *this, kComponentMeta);
  }
  pending_.clear();
}

// Gives a field the kind of object it wants: the game object itself when the expected type is
// GameObject or one of its bases, otherwise the first component of a fitting type.
Object* DocumentLoader::Adapt(GameObject& object, const TypeInfo& expected, const std::string& reference) {
  if (GameObject::StaticType().IsA(expected)) return &object;
  if (expected.IsA(Component::StaticType()))
    for (const auto& c : object.Components())
      if (c->Type().IsA(expected)) return c.get();
  Error(fmt::format("expected a reference to {}, but \"{}\" has none", expected.Name(), reference));
  return nullptr;
}

// A leading "#" stays within this document; anything else names another document, and the expected
// type decides whether it is read as a data asset or a template.
Object* DocumentLoader::Resolve(const std::string& reference, const TypeInfo& expected) {
  if (!reference.empty() && reference[0] == '#') {
    const size_t slash = reference.find('/');
    // For "#door/Handle" the slash is at index 5, so the 4 characters after "#" give the id "door"
    // and the rest, "Handle", is looked up as a child path.
    const std::string id = reference.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    auto it = ids_.find(id);
    if (it == ids_.end() || !it->second) {
      Error(fmt::format("no object has the id \"{}\" in this document", id));
      return nullptr;
    }
    GameObject* object = it->second.Get();
    if (slash != std::string::npos) {
      Transform* child = object->transform().Find(reference.substr(slash + 1));
      if (!child) {
        Error(fmt::format("\"{}\" names no child of #{}", reference, id));
        return nullptr;
      }
      object = &child->gameObject();
    }
    return Adapt(*object, expected, reference);
  }
  // A field that accepts a plain Object takes a data asset when the reference has no "#".
  const bool wantsAsset = expected.IsA(DataAsset::StaticType()) || &expected == &Object::StaticType();
  // Refused by folder before loading, so a template or scene is not opened as an asset and entered
  // among the failed ones.
  for (const char* folder : {"templates/", "scenes/"})
    if (wantsAsset && reference.rfind(folder, 0) == 0) {
      Error(fmt::format("expected a {}, but \"{}\" is not a data document", expected.Name(), reference));
      return nullptr;
    }
  if (wantsAsset) {
    DataAsset* asset = content_.LoadAsset(reference, errors());
    if (!asset) {
      Error(fmt::format("expected the name of a data document under content/, got \"{}\"", reference));
      return nullptr;
    }
    if (!asset->Type().IsA(expected)) {
      Error(fmt::format("expected a {}, but \"{}\" is a {}", expected.Name(), reference, asset->Type().Name()));
      return nullptr;
    }
    return asset;
  }
  // The name is used as written, folder included ("templates/Soldier"), unlike the "template" key,
  // which adds the folder itself. LoadTemplate is called rather than PlaceTemplate because a
  // reference may point at a template still being loaded.
  GameObject* original = content_.LoadTemplate(reference, errors());
  if (!original) {
    Error(fmt::format("expected \"#id\" or the name of a template under content/, got \"{}\"", reference));
    return nullptr;
  }
  return Adapt(*original, expected, reference);
}

int DocumentLoader::LayerFromName(const std::string& name) const {
  return runtime_.physicsSettings().NameToLayer(name);
}

}  // namespace engine

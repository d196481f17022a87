#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/object/Reflection.h"

namespace engine {

class Component;
class Content;
class GameObject;
class Runtime;
class Scene;

// Reads object documents (scenes and templates) in two passes: first every object and component of the
// document, then their fields, so a field may name any object of the document by its local id.
//
// An object: {"id", "name", "template", "active", "layer", "position", "rotation", "scale",
// "components": [{"type": "Player", ...fields}], "children": [...], "overrides": {"Child/Path:Type":
// {...fields}}}. "template" places a copy of templates/<name>; "overrides" then changes its fields.
class DocumentLoader : public LoadContext {
 public:
  DocumentLoader(Runtime& runtime, Content& content, std::string file, std::vector<ContentError>& errors);

  // First pass for one object and its subtree; null when it could not be made at all. Documents nest
  // at most JsonDocument::kMaxDepth deep, which bounds the recursion over "children".
  GameObject* BuildObject(const Json& object, Scene& scene, GameObject* parent);
  // Called once, for the first root object built, as soon as it has its components.
  void OnRootCreated(std::function<void(GameObject&)> hook) { onRoot_ = std::move(hook); }
  // Second pass: the fields of everything built.
  void LoadFields();

  Object* Resolve(const std::string& reference, const TypeInfo& expected) override;
  int LayerFromName(const std::string& name) const override;

 private:
  struct PendingFields {
    Ref<Component> component;
    const Json* fields;
    Json::json_pointer pointer;
  };

  void BuildComponents(const Json& list, GameObject& object);
  void QueueOverrides(const Json& overrides, GameObject& object);
  void ApplyObjectKeys(const Json& j, GameObject& object);
  Object* Adapt(GameObject& object, const TypeInfo& expected, const std::string& reference);

  Runtime& runtime_;
  Content& content_;
  std::map<std::string, Ref<GameObject>> ids_;
  std::vector<PendingFields> pending_;
  std::function<void(GameObject&)> onRoot_;
};

}  // namespace engine

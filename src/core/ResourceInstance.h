#pragma once

#include <stdexcept>
#include <string>

#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace game {

// A resource template that is missing, fails to load, or lacks the component asked of it.
class MissingResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process-wide manager held in `instance`: returned while it exists; otherwise created from the
// resource template `templateName`, and kept across scene loads when `surviveSceneLoads`. A copy
// placed in a scene by hand is never picked up: the template is the only source.
template <class T>
T& InstanceFromResource(engine::Ref<T>& instance, const std::string& templateName, bool surviveSceneLoads) {
  if (T* existing = instance.Get()) return *existing;
  engine::Runtime& runtime = engine::Runtime::Current();
  engine::GameObject* original = runtime.content().LoadResource(templateName);
  if (!original)
    throw MissingResourceError("resource template \"" + templateName +
                               "\" is missing or could not be loaded");
  if (!original->GetComponent<T>())
    throw MissingResourceError("resource template \"" + templateName + "\" has no " + T::StaticType().Name() +
                               " component");
  engine::GameObject& created = runtime.Instantiate(*original);
  T* component = created.GetComponent<T>();
  instance = engine::Ref<T>(component);
  if (surviveSceneLoads) runtime.DontDestroyOnLoad(created);
  return *component;
}

}  // namespace game

/*
 * Gives the game one shared way to its data assets. Each accessor first calls Instance(), which
 * returns the existing manager or makes one from the resource template, and then Assigned, which
 * turns an unset reference into a MissingResourceError.
 */
#include "core/DataManager.h"

#include "core/ResourceInstance.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(DataManager) {
  type.Field("prefabCategory", &DataManager::prefabCategory)
      .Field("globalData", &DataManager::globalData)
      .Field("playerData", &DataManager::playerData);
}

engine::Ref<DataManager> DataManager::instance;

namespace {
// Pass the field's reflected name: it goes into the error text and tells a designer which field of
// the template to set.
template <class T>
T& Assigned(const engine::Ref<T>& field, const char* name) {
  if (T* asset = field.Get()) return *asset;
  throw MissingResourceError(std::string("resource template \"") + DataManager::kResourceName + "\" has no " +
                             name + " assigned");
}
}  // namespace

DataManager& DataManager::Instance() {
  // Asked for several times a frame: no name string is made while the manager exists.
  if (DataManager* existing = instance.Get()) return *existing;
  return InstanceFromResource(instance, kResourceName, true);
}

game::PrefabCategory& DataManager::PrefabCategory() {
  return Assigned(Instance().prefabCategory, "prefabCategory");
}
game::GlobalData& DataManager::GlobalData() {
  return Assigned(Instance().globalData, "globalData");
}
game::PlayerData& DataManager::PlayerData() {
  return Assigned(Instance().playerData, "playerData");
}

}  // namespace game

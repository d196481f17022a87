#pragma once

#include "core/GlobalData.h"
#include "core/PlayerData.h"
#include "core/PrefabCategory.h"
#include "platform/object/Component.h"

namespace game {

// Hands out the designer data assets. Created on first use from the resource template
// "SYS Data Manager" and kept across scene loads; a missing template, or one without this
// component, raises MissingResourceError naming the template.
class DataManager : public engine::Component {
  GRENADIER_OBJECT(DataManager, engine::Component)

 public:
  static constexpr const char* kResourceName = "SYS Data Manager";

  engine::Ref<game::PrefabCategory> prefabCategory;
  engine::Ref<game::GlobalData> globalData;
  engine::Ref<game::PlayerData> playerData;

  static DataManager& Instance();
  // Each is that field of Instance(); an unassigned one is an error naming the template and field.
  static game::PrefabCategory& PrefabCategory();
  static game::GlobalData& GlobalData();
  static game::PlayerData& PlayerData();

 private:
  static engine::Ref<DataManager> instance;
};

}  // namespace game

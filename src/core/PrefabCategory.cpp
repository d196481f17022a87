/*
 * Exposes the two item template references to the reflection system by name.
 */
#include "core/PrefabCategory.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(PrefabCategory) {
  type.Field("itemDogTag", &PrefabCategory::itemDogTag)
      .Field("itemDogTagGold", &PrefabCategory::itemDogTagGold);
}

}  // namespace game

#include "player/BackpackItem.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(BackpackItem) {
  type.Field("itemType", &BackpackItem::type);  // "type" names the component in content
}

}  // namespace game

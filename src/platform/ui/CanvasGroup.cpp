/*
 * Registers the group's three private fields for reflection, under names without the trailing
 * underscore.
 */
#include "platform/ui/CanvasGroup.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(CanvasGroup) {
  type.Field("alpha", &CanvasGroup::alpha_)
      .Field("interactable", &CanvasGroup::interactable_)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

}  // namespace engine

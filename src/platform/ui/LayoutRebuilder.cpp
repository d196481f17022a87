/*
 * Gathers the layout groups at and below a rectangle and places the children of the enabled ones,
 * in the order the search returns them.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/object/GameObject.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& layoutRoot) {
  for (HorizontalLayoutGroup* group : layoutRoot.gameObject().GetComponentsInChildren<HorizontalLayoutGroup>())
    if (group->Enabled()) group->SetLayoutHorizontal();
}

}  // namespace engine

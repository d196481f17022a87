/*
 * Copies a health bar template under this area and ties its anchor to a target before handing back
 * the bar.
 */
#include "ui/UIHealthBarArea.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIHealthBarHUD.h"
#include "ui/UISceneAnchor.h"

namespace game {

GRENADIER_REFLECT(UIHealthBarArea) {
  type.Field("healthBarPrefab", &UIHealthBarArea::healthBarPrefab);
}

UIHealthBarHUD* UIHealthBarArea::AddHealthBar(engine::Transform& target, const engine::Vector3& offset) {
  const engine::GameObject* original = healthBarPrefab.Get();
  if (!original) {
    runtime().log().LogError("UIHealthBarArea \"" + gameObject().Name() + "\" has no healthBarPrefab");
    return nullptr;
  }
  engine::GameObject& bar = runtime().Instantiate(*original, &transform());
  // A copy without an anchor is still kept and returned; it just gets no target here.
  if (auto* anchor = bar.GetComponent<UISceneAnchor>()) {
    anchor->target = engine::Ref<engine::Transform>(target);
    anchor->sceneOffset = offset;
    anchor->UpdatePos();  // placed before its first frame, not at the template's position
  }
  // No reference to the copy is stored, so this area never removes a bar itself.
  return bar.GetComponent<UIHealthBarHUD>();
}

}  // namespace game

/*
 * Stacks the object's direct children in child order, counting down from `top` afresh on each
 * pass.
 */
#include "ui/UISkillList.h"

#include "platform/object/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "ui/UISkill.h"

namespace game {

GRENADIER_REFLECT(UISkillList) {
  type.Field("top", &UISkillList::top).Field("step", &UISkillList::step).Operation("Arrange", &UISkillList::Arrange);
}

void UISkillList::LateUpdate() { Arrange(); }

void UISkillList::Arrange() {
  const engine::GameObject& self = gameObject();
  float y = top;
  for (size_t i = 0; i < self.ChildCount(); ++i) {
    engine::GameObject& child = self.Child(i);
    if (!child.ActiveSelf() || !child.GetComponent<UISkill>()) continue;
    auto* rect = child.GetComponent<engine::RectTransform>();
    if (!rect) continue;
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
    // Skipped children never get here: with top 0 and step 100, three entries whose second is
    // hidden land at 0 and -100.
    y -= step;
  }
}

}  // namespace game

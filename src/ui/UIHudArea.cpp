/*
 * Spawns a floating number for a world point. Add turns the point into canvas units through
 * UIGame, finds the template for the kind, then copies it, fills in the number, places it and
 * starts it.
 */
#include "ui/UIHudArea.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIGame.h"
#include "ui/UIHudItem.h"

namespace game {

GRENADIER_REFLECT_STRUCT_NAMED(UIHudArea::PrefabInfo, UIHudArea_PrefabInfo) {
  type.Field("type", &UIHudArea::PrefabInfo::type).Field("prefab", &UIHudArea::PrefabInfo::prefab);
}

GRENADIER_REFLECT(UIHudArea) {
  type.Field("prefabInfos", &UIHudArea::prefabInfos);
}

void UIHudArea::Add(int value, const engine::Vector2& worldPos, HudType type) {
  const UIGame* ui = UIGame::instance.Get();
  const engine::Vector2 canvasPos = ui ? ui->WorldToCanvas({worldPos, 0.f}) : engine::Vector2(0.f);
  const PrefabInfo* info = nullptr;
  // The first entry of the kind wins, so a later duplicate is not used, even if the first has no
  // prefab.
  for (const PrefabInfo& candidate : prefabInfos)
    if (candidate.type == type) {
      info = &candidate;
      break;
    }
  const engine::GameObject* original = info ? info->prefab.Get() : nullptr;
  if (!original) return;
  engine::GameObject& copy = runtime().Instantiate(*original, &transform());
  auto* item = copy.GetComponent<UIHudItem>();
  if (!item) return;
  const engine::Ref<UIHudItem> ref(item);
  item->SetPoint(value);
  if (auto* rect = copy.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(canvasPos);
  // Goes through the Ref, because the bare item pointer would dangle if the copy had been
  // destroyed during the calls above.
  if (ref) ref->In();
}

}  // namespace game

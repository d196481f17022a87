/*
 * Each late update projects the target's world position onto the canvas through UIGame and writes
 * it, with both offsets, to the element's own RectTransform.
 */
#include "ui/UISceneAnchor.h"

#include "platform/object/Reflection.h"
#include "ui/UIGame.h"

namespace game {

GRENADIER_REFLECT(UISceneAnchor) {
  type.Field("target", &UISceneAnchor::target)
      .Field("sceneOffset", &UISceneAnchor::sceneOffset)
      .Field("uiOffset", &UISceneAnchor::uiOffset);
}

engine::RectTransform* UISceneAnchor::RectTransform() {
  if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
  return rectTransform.Get();
}

void UISceneAnchor::LateUpdate() {
  if (target) UpdatePos();
}

void UISceneAnchor::UpdatePos() {
  const engine::Transform* followed = target.Get();
  const UIGame* ui = UIGame::instance.Get();
  if (!followed || !ui) return;
  // sceneOffset is added in the world, before the projection, and uiOffset on the canvas, after
  // it.
  uiPos = ui->WorldToCanvas(followed->Position() + sceneOffset) + uiOffset;
  if (engine::RectTransform* rect = RectTransform()) rect->SetAnchoredPosition(uiPos);
}

}  // namespace game

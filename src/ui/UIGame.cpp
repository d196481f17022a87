#include "ui/UIGame.h"

#include "core/CameraManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIHealthBarArea.h"

namespace game {

GRENADIER_REFLECT(UIGame) {
  type.Field("areaHealthBar", &UIGame::areaHealthBar)
      .Field("adapterOffesetCommon", &UIGame::adapterOffesetCommon)
      .Field("adapterOffesetNotch", &UIGame::adapterOffesetNotch);
}

engine::Ref<UIGame> UIGame::instance;

void UIGame::Awake() {
  instance = engine::Ref<UIGame>(this);
}

engine::Vector2 UIGame::WorldToCanvas(const engine::Vector3& worldPos) const {
  const CameraManager* cameras = CameraManager::instance.Get();
  const engine::Camera* camera = cameras ? cameras->main.Get() : nullptr;
  if (!camera) return engine::Vector2(0.f);
  const engine::Vector3 viewport = camera->WorldToViewportPoint(worldPos);
  const auto* rect = GetComponent<engine::RectTransform>();
  const engine::Vector2 size = rect ? rect->RectSize() : engine::Vector2(0.f);
  return {viewport.x * size.x - 0.5f * size.x, viewport.y * size.y - 0.5f * size.y};
}

void UIGame::ShowUpgradePage() {
  ++upgradePageRequests_;
}

void UIGame::ShowFailPage() {
  ++failPageRequests_;
}

}  // namespace game

#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

class UIHealthBarArea;

// The UI root of a scene.
//
// Not finished: so far it registers itself as `instance`, maps world points to the canvas and holds
// the health-bar area; it only counts the requests to show the upgrade and fail pages.
class UIGame : public engine::Component {
  GRENADIER_OBJECT(UIGame, engine::Component)

 public:
  static engine::Ref<UIGame> instance;

  engine::Ref<UIHealthBarArea> areaHealthBar;
  engine::Vector2 adapterOffesetCommon{0.f, 0.f};
  engine::Vector2 adapterOffesetNotch{0.f, 0.f};

  void Awake() override;

  // A world point as the main camera sees it, on this object's rect, relative to its centre (canvas
  // units; the depth is ignored). (0, 0) without a camera.
  engine::Vector2 WorldToCanvas(const engine::Vector3& worldPos) const;

  void ShowUpgradePage();
  void ShowFailPage();

  int UpgradePageRequests() const { return upgradePageRequests_; }
  int FailPageRequests() const { return failPageRequests_; }

 private:
  int upgradePageRequests_ = 0;
  int failPageRequests_ = 0;
};

}  // namespace game

#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// The UI root of a scene.
//
// Not finished: so far it registers itself as `instance` and only counts the requests to show the
// upgrade and fail pages (the level's end), so the flow up to that point can run. The pages, the
// scene moves, the counters, the event subscriptions and the analytics events of the screens are
// still to be written with the UI code.
class UIGame : public engine::Component {
  GRENADIER_OBJECT(UIGame, engine::Component)

 public:
  static engine::Ref<UIGame> instance;

  engine::Vector2 adapterOffesetCommon{0.f, 0.f};
  engine::Vector2 adapterOffesetNotch{0.f, 0.f};

  void Awake() override;

  void ShowUpgradePage();
  void ShowFailPage();

  int UpgradePageRequests() const { return upgradePageRequests_; }
  int FailPageRequests() const { return failPageRequests_; }

 private:
  int upgradePageRequests_ = 0;
  int failPageRequests_ = 0;
};

}  // namespace game

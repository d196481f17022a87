#include "ui/UIGame.h"

namespace game {

GRENADIER_REFLECT(UIGame) {
  type.Field("adapterOffesetCommon", &UIGame::adapterOffesetCommon)
      .Field("adapterOffesetNotch", &UIGame::adapterOffesetNotch);
}

engine::Ref<UIGame> UIGame::instance;

void UIGame::Awake() {
  instance = engine::Ref<UIGame>(this);
}

void UIGame::ShowUpgradePage() {
  ++upgradePageRequests_;
}

void UIGame::ShowFailPage() {
  ++failPageRequests_;
}

}  // namespace game

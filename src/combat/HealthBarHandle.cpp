/*
 * Ties a character to one HUD bar, held as a plain Component reference. Create fills it, and Show
 * and Hide do nothing while it is empty.
 */
#include "combat/HealthBarHandle.h"

#include "ui/UIGame.h"
#include "ui/UIHealthBarArea.h"
#include "ui/UIHealthBarHUD.h"

namespace game {

void HealthBarHandle::Create(engine::Transform& target, const engine::Vector3& offset, float width) {
  UIGame* ui = UIGame::instance.Get();
  if (!ui || !ui->areaHealthBar) return;
  UIHealthBarHUD* created = ui->areaHealthBar->AddHealthBar(target, offset);
  if (!created) return;
  created->SetWidth(width);
  bar = engine::Ref<engine::Component>(created);
}

void HealthBarHandle::Show(float value) {
  // The cast holds because Create, the only writer of bar, stores a UIHealthBarHUD.
  auto* hud = static_cast<UIHealthBarHUD*>(bar.Get());
  if (!hud) return;
  hud->SetIsShowed(true);
  hud->SetValue(value);
}

void HealthBarHandle::Hide() {
  if (auto* hud = static_cast<UIHealthBarHUD*>(bar.Get())) hud->SetIsShowed(false);
}

}  // namespace game

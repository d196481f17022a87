#include "combat/HealthBarHandle.h"

#include "ui/UIGame.h"

#if __has_include("ui/UIHealthBarHUD.h")
#include "ui/UIHealthBarArea.h"
#include "ui/UIHealthBarHUD.h"
#define GRENADIER_HAS_HEALTH_BAR_HUD 1
#else
#define GRENADIER_HAS_HEALTH_BAR_HUD 0
#endif

namespace game {

#if GRENADIER_HAS_HEALTH_BAR_HUD

void HealthBarHandle::Create(engine::Transform& target, const engine::Vector3& offset, float width) {
  UIGame* ui = UIGame::instance.Get();
  if (!ui || !ui->areaHealthBar) return;
  UIHealthBarHUD* created = ui->areaHealthBar->AddHealthBar(target, offset);
  if (!created) return;
  created->SetWidth(width);
  bar = engine::Ref<engine::Component>(created);
}

void HealthBarHandle::Show(float value) {
  auto* hud = static_cast<UIHealthBarHUD*>(bar.Get());
  if (!hud) return;
  hud->SetIsShowed(true);
  hud->SetValue(value);
}

void HealthBarHandle::Hide() {
  if (auto* hud = static_cast<UIHealthBarHUD*>(bar.Get())) hud->SetIsShowed(false);
}

#else

// The HUD's health bars have not been built yet: the characters play without them.
void HealthBarHandle::Create(engine::Transform&, const engine::Vector3&, float) {}
void HealthBarHandle::Show(float) {}
void HealthBarHandle::Hide() {}

#endif

}  // namespace game

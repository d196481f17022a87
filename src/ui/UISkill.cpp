#include "ui/UISkill.h"

#include <optional>
#include <string>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "ui/UIGame.h"

namespace game {

// "type" is the document's component type, so the skill's type is written "skillType".
GRENADIER_REFLECT(UISkill) {
  type.Field("buttonObject", &UISkill::buttonObject)
      .Field("skillType", &UISkill::type)
      .Operation("OnIsShow", &UISkill::OnIsShow)
      .Operation("OnBuyClick", &UISkill::OnBuyClick);
}

namespace {

struct Purse {
  GameManager* manager;
  int level;
  int amount;
};

Purse CurrentPurse() {
  GameManager* manager = GameManager::instance.Get();
  return {manager, manager ? manager->CurrentLevelIndex() : 0, manager ? manager->DogTagAmount() : 0};
}

// The first text on the object itself or, depth first, on its active children.
engine::Text* FirstText(const engine::GameObject& object) {
  if (auto* own = object.GetComponent<engine::Text>()) return own;
  for (size_t i = 0; i < object.ChildCount(); ++i)
    if (auto* found = object.Child(i).GetComponentInChildren<engine::Text>()) return found;
  return nullptr;
}

}  // namespace

void UISkill::SetIsBuy(bool value) {
  isBuy = value;
  if (engine::GameObject* button = buttonObject.Get()) button->SetActive(!value);
}

void UISkill::OnIsShow() {
  const Purse purse = CurrentPurse();
  const std::optional<int> price = DataManager::GlobalData().SkillPrice(type, purse.level);
  if (engine::GameObject* button = buttonObject.Get(); button && price)
    if (engine::Text* label = FirstText(*button)) label->SetText(std::to_string(*price));
  gameObject().SetActive(price && purse.amount >= *price);
}

void UISkill::OnBuyClick() {
  SetIsBuy(true);
  const Purse purse = CurrentPurse();
  const std::optional<int> price = DataManager::GlobalData().SkillPrice(type, purse.level);
  if (!price || purse.amount < *price || !purse.manager) return;
  // A second purchase in the frame the page is being left would pay without moving on.
  if (const UIGame* ui = UIGame::instance.Get(); ui && ui->IsLeaving()) return;
  // The skill, its price and the next level are saved together or not at all.
  engine::ProgressDatabase::Batch purchase(engine::Runtime::Current().prefs().Database());
  SkillSaveData::Upgrade(type, purse.level);
  purse.manager->SetDogTagAmount(purse.amount - *price);
  if (UIGame* ui = UIGame::instance.Get()) ui->OnContinueClick();
  purchase.Commit();
}

}  // namespace game

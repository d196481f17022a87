/*
 * Tests one skill entry of the upgrade page: when it shows, what a purchase changes and what
 * happens without a price. The scene name decides which level's price applies, with "SC Level 2"
 * reading index 1 of the table. Tests build the scene, write prices and the dog tag amount, then
 * call OnIsShow or press the button. A purchase that succeeds pays, raises the saved skill value,
 * advances the level and requests the next scene.
 */
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/LevelSaveData.h"
#include "core/SkillSaveData.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "ui/UIButton.h"
#include "ui/UISkill.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using Type = SkillData::Type;

// One skill entry of the upgrade page: the entry object, its buy button with a price label on a child.
class UISkillTest : public ui_test::UiTest {
 protected:
  void Build(const std::string& scene) {
    SetUpScene(scene);
    AddUIGame();
    manager = &runtime->CreateGameObject("Game Manager").AddComponent<GameManager>();
    GameObject& entry = Rect("Entry", nullptr, {400.f, 200.f}).gameObject();
    skill = &entry.AddComponent<UISkill>();
    skill->type = Type::Speed;
    buy = &Pressable<UIButton>("Buy", {0.f, 0.f}, &entry);
    // The handler is bound by its name as text, so renaming the method breaks this without a
    // compile error.
    buy->PointerClick.AddAction(*skill, "OnBuyClick");
    skill->buttonObject = &buy->gameObject();
    GameObject& label = Rect("Price", &buy->gameObject()).gameObject();
    price = &label.AddComponent<engine::Text>();
    // One frame passes so that the new components are running before a test uses them.
    runtime->Step();
  }
  // The level is a zero-based index and must exist in the table.
  void Price(int level, int coin, float data = 0.25f) {
    auto& entry = DataManager::GlobalData().skillDatas[static_cast<size_t>(Type::Speed)].skillLevelDatas[static_cast<size_t>(level)];
    entry.coin = coin;
    entry.data = data;
  }
  void TapBuy() { Tap(ScreenCentre(*buy->GetComponent<engine::RectTransform>())); }

  GameManager* manager = nullptr;
  UISkill* skill = nullptr;
  UIButton* buy = nullptr;
  engine::Text* price = nullptr;
};

TEST_F(UISkillTest, AnEntryShowsItsPriceAndHidesWhenTheDogTagsFallShort) {
  Build("SC Level 2");
  Price(1, 30);
  // One short of the price: the label is still filled in, but the entry hides. An amount equal to
  // the price is enough, and OnIsShow also brings a hidden entry back.
  manager->SetDogTagAmount(29);
  skill->OnIsShow();
  EXPECT_EQ(price->GetText(), "30");
  EXPECT_FALSE(skill->gameObject().ActiveSelf());
  manager->SetDogTagAmount(30);
  skill->OnIsShow();
  EXPECT_TRUE(skill->gameObject().ActiveSelf());
}

TEST_F(UISkillTest, BuyingPaysUpgradesTheSkillAndMovesOn) {
  Build("SC Level 2");
  LevelSaveData::SetLevel(1);
  Price(1, 30, 0.375f);
  SkillSaveData::Set(Type::Speed, 0.5f);
  manager->SetDogTagAmount(45);
  TapBuy();
  EXPECT_EQ(manager->DogTagAmount(), 15);
  // The default of -1 tells a missing preference from a stored amount.
  EXPECT_EQ(runtime->prefs().GetInt("Coin", -1), 15);
  // The bought value is added to the saved one: 0.5 + 0.375 = 0.875.
  EXPECT_FLOAT_EQ(SkillSaveData::Get(Type::Speed), 0.875f);
  EXPECT_TRUE(skill->IsBuy());
  EXPECT_FALSE(buy->gameObject().ActiveSelf());
  EXPECT_EQ(LevelSaveData::GetLevel(), 2);
  runtime->Step();
  EXPECT_EQ(runtime->scenes().GetActiveScene().Name(), "SC Level 3");
}

TEST_F(UISkillTest, APurchaseTheDogTagsDoNotCoverOnlyHidesTheButton) {
  Build("SC Level 2");
  Price(1, 30);
  manager->SetDogTagAmount(20);
  TapBuy();
  // The button hides after a refused purchase too, so its absence does not mean that the skill was
  // bought.
  EXPECT_FALSE(buy->gameObject().ActiveSelf());
  EXPECT_EQ(manager->DogTagAmount(), 20);
  EXPECT_FLOAT_EQ(SkillSaveData::Get(Type::Speed), 0.f);
  EXPECT_FALSE(runtime->scenes().HasPendingLoad());
  skill->SetIsBuy(false);
  EXPECT_TRUE(buy->gameObject().ActiveSelf());
}

TEST_F(UISkillTest, AnUnlistedSceneUsesTheFirstLevelsPrices) {
  Build("SC Bonus");
  Price(0, 12);
  Price(1, 99);
  manager->SetDogTagAmount(12);
  skill->OnIsShow();
  // The price comes from index 0; 99 would mean that index 1 had been used.
  EXPECT_EQ(price->GetText(), "12");
  EXPECT_TRUE(skill->gameObject().ActiveSelf());
}

TEST_F(UISkillTest, ATableWithoutTheLevelHasNoPriceToShowOrPay) {
  Build("SC Level 3");
  // Leaves indices 0 and 1, while this scene needs index 2. A skill type beyond the table and a
  // negative level give no price either.
  DataManager::GlobalData().skillDatas[static_cast<size_t>(Type::Speed)].skillLevelDatas.resize(2);
  EXPECT_FALSE(DataManager::GlobalData().SkillPrice(Type::Speed, 2).has_value());
  EXPECT_FALSE(DataManager::GlobalData().SkillPrice(static_cast<Type>(7), 0).has_value());
  EXPECT_FALSE(DataManager::GlobalData().SkillPrice(Type::Speed, -1).has_value());
  // Plenty of dog tags, so that only the missing price can stop the purchase and hide the entry.
  manager->SetDogTagAmount(1000);
  skill->OnBuyClick();
  EXPECT_EQ(manager->DogTagAmount(), 1000);
  EXPECT_FALSE(runtime->scenes().HasPendingLoad());
  skill->OnIsShow();
  EXPECT_FALSE(skill->gameObject().ActiveSelf());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

// Dog tags and the backpack: the rejection second and the collect area's hand-over, the glide and
// the credit through the store, items lost below the level, and the backpack's slots.

#include <vector>

#include "combat/CombatTestSupport.h"
#include "core/Events.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/EventBus.h"
#include "platform/services/PreferenceStore.h"
#include "player/BackpackItem.h"
#include "player/Item.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class ItemTest : public combat_test::CombatTest {
 protected:
  void Begin(float frameDelta = 1.f / 60.f) {
    Start(17, frameDelta);
    EnterYard();
  }
  Item& Drop(const Vector3& at, const std::string& name = "Dog Tag") {
    Item& item = *Spawn(name, at, 0.f, &gm->itemArea->transform()).GetComponent<Item>();
    item.GetComponent<engine::Rigidbody>()->SetIsKinematic(true);  // lies still where it is put
    return item;
  }
};

// Items update after the collect area that was there first, so the hand-over comes on the frame
// after the one in which the item's second ends. 1/64 s frames add up to 1 s exactly.
TEST_F(ItemTest, ItemsInsideAreHandedOverOnlyAfterTheirRejectionSecond) {
  Begin(1.f / 64.f);
  Item& a = Drop({5, 0.5f, 5});
  Item& b = Drop({-5, 0.5f, 5});
  runtime->StepFrames(64);
  EXPECT_FALSE(a.IsRejecting());
  EXPECT_EQ(a.Collecter(), nullptr);
  EXPECT_EQ(b.Collecter(), nullptr);
  runtime->Step();
  EXPECT_EQ(a.Collecter(), soldier);
  EXPECT_EQ(b.Collecter(), soldier);
  EXPECT_TRUE(a.GetComponent<engine::Rigidbody>()->IsKinematic());
}

TEST_F(ItemTest, AnItemThatLeftWhileRejectingIsHandedOverOnlyIfItEntersAgain) {
  Begin();
  Item& item = Drop({5, 0.5f, 5});
  runtime->StepSeconds(0.5f);
  item.transform().SetPosition({90, 0.5f, 0});  // out of the collect area
  runtime->StepSeconds(1.f);
  EXPECT_FALSE(item.IsRejecting());
  EXPECT_EQ(item.Collecter(), nullptr);
  item.transform().SetPosition({5, 0.5f, 5});
  runtime->StepFrames(3);
  EXPECT_EQ(item.Collecter(), soldier);
}

TEST_F(ItemTest, AHandedOverTagGlidesInAndIsCreditedOnceThroughTheStore) {
  Begin();
  runtime->Step();
  int emitted = 0;
  runtime->events().StartListening(Events::DOG_TAG_AMOUNT_CHANGED, [&] { ++emitted; });
  const int before = gm->DogTagAmount();
  engine::Ref<Item> tag(&Drop({10, 0.5f, 10}));
  tag->amount = 4;
  ASSERT_TRUE(StepUntil([&] { return !tag; }, 3.f));
  EXPECT_EQ(gm->DogTagAmount(), before + 4);
  EXPECT_EQ(emitted, 1);
  EXPECT_EQ(runtime->prefs().GetInt("Coin", -1), before + 4);
}

TEST_F(ItemTest, GoldTagsAndItemsLostBelowTheLevelCreditNothing) {
  Begin();
  runtime->Step();
  engine::Ref<Item> gold(&Drop({10, 0.5f, 10}, "Dog Tag Gold"));
  ASSERT_TRUE(StepUntil([&] { return !gold; }, 3.f));
  EXPECT_EQ(gm->DogTagAmount(), 0);

  engine::Ref<Item> falling(&Drop({10, 0.5f, 10}));
  ASSERT_TRUE(StepUntil([&] { return falling && falling->Collecter(); }, 1.5f));
  falling->transform().SetPosition({10, -30, 10});
  runtime->StepFrames(2);
  EXPECT_FALSE(falling);
  EXPECT_EQ(gm->DogTagAmount(), 0);
}

TEST_F(ItemTest, TheBackpackFillsItsSlotsInOrderAndClosesUpAfterARemoval) {
  Begin();
  runtime->Step();
  auto model = [&](ItemType type) -> engine::GameObject& {
    engine::GameObject& m = runtime->CreateGameObject(type == ItemType::DogTag ? "Tag Model" : "Gold Model");
    m.transform().SetPosition({0, -50, 0});
    m.AddComponent<BackpackItem>().type = type;
    return m;
  };
  engine::GameObject& tagModel = model(ItemType::DogTag);
  engine::GameObject& goldModel = model(ItemType::DogTagGold);
  Item& tag = Drop({90, 0.5f, 90});
  Item& gold = Drop({90, 0.5f, -90});
  tag.backpackItemPrefab = &tagModel;
  gold.backpackItemPrefab = &goldModel;

  soldier->AddBackpackItem(tag);
  soldier->AddBackpackItem(gold);
  soldier->AddBackpackItem(tag);
  soldier->AddBackpackItem(gold);  // three slots: ignored
  ASSERT_EQ(soldier->backpackItems.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(soldier->backpackItems[i]->transform().Parent(), &soldier->backpackPosList[i]->transform());
    EXPECT_EQ(soldier->backpackItems[i]->transform().LocalPosition(), Vector3(0.f));
  }
  soldier->RemoveBackpackItem(ItemType::DogTag);
  ASSERT_EQ(soldier->backpackItems.size(), 1u);
  EXPECT_EQ(soldier->backpackItems[0]->type, ItemType::DogTagGold);
  EXPECT_EQ(soldier->backpackItems[0]->transform().Parent(), &soldier->backpackPosList[0]->transform());

  Item& bare = Drop({90, 0.5f, 0});
  soldier->AddBackpackItem(bare);  // no model to show
  EXPECT_EQ(soldier->backpackItems.size(), 1u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

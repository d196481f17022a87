/*
 * Loads a level from the game's content, lowers the health of a soldier or enemy found there, and
 * checks how its models are drawn before, during and after the flash. The look is read the way a
 * renderer resolves it, property block first and material second, and reduced to one brightness
 * per model plus whether a block is set. Comparing those lists shows both that the models light up
 * and that nothing is left behind afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/Enemy.h"
#include "fx/FXHitFlash.h"
#include "platform/object/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "player/Player.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

// The colour a renderer draws in: its block's, else its material's.
engine::Color DrawnColor(const engine::MeshRenderer& renderer) {
  // The key is shared with the scene collector, so the test looks up the same property name.
  const char* const key = engine::SceneCollector::kColorProperty;
  engine::MaterialPropertyBlock block;
  renderer.GetPropertyBlock(block);
  if (block.HasColor(key)) return block.GetColor(key);
  const engine::Material* material = renderer.sharedMaterial();
  // A missing material, or one without the colour, counts as white, which has a brightness of 3.
  return material && material->Properties().HasColor(key) ? material->GetColor(key) : engine::Color(1.f);
}

// Ranges from 0 to 3 for ordinary colours; alpha is left out. The 0.3 rise asked for below is thus
// 0.1 per channel on average.
float Brightness(const engine::Color& c) { return c.r + c.g + c.b; }

class FXHitFlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.scenes().LoadScene("SC Level 1");
    runtime.Step();
    runtime.Step();
  }
  template <class T>
  T* First() {
    // Roots are searched in scene order and the first match wins. The result is null when the
    // scene has none, so callers assert before using it.
    for (engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects())
      if (T* found = root->GetComponentInChildren<T>()) return found;
    return nullptr;
  }
  // Each model's drawn brightness and whether it has a property block, in renderer order.
  static std::vector<std::pair<float, bool>> Looks(const engine::GameObject& character) {
    // The block flag is kept beside the brightness because a leftover block holding the material's
    // own colour would look the same yet still override the material later.
    std::vector<std::pair<float, bool>> looks;
    for (const engine::MeshRenderer* r : character.GetComponentsInChildren<engine::MeshRenderer>())
      looks.emplace_back(Brightness(DrawnColor(*r)), r->HasPropertyBlock());
    return looks;
  }

  // Must be declared before the runtime, whose initialiser reads its path; it is also destroyed
  // after the runtime.
  test_support::TempDir dir;
  engine::Runtime runtime{engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = dir.str()}};
};

struct HitCase {
  const char* name;
  bool soldier;     // the soldier, else the first enemy
  float healthLeft; // after the hit, as a share of the health before
  bool flashes;
};

class FXHitFlashCases : public FXHitFlashTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FXHitFlashCases, AHitFlashesTheModelsBrieflyAndRestoresThem) {
  const HitCase& c = GetParam();
  Player* player = First<Player>();
  Enemy* enemy = First<Enemy>();
  ASSERT_TRUE(player && enemy);
  engine::GameObject& character = c.soldier ? player->gameObject() : enemy->gameObject();
  auto* flash = character.GetComponent<FXHitFlash>();
  ASSERT_NE(flash, nullptr) << character.Name() << " has no hit flash";
  const auto before = Looks(character);
  ASSERT_FALSE(before.empty());

  // Enemy health is an integer, so the product is cut down: 5 x 0.5 becomes 2. An enemy with 1
  // health would land on 0 and turn the hit into a fatal one.
  if (c.soldier) player->SetHP(player->HP() * c.healthLeft);
  else enemy->SetHP(static_cast<int>(static_cast<float>(enemy->HP()) * c.healthLeft));
  runtime.Step();
  const auto during = Looks(character);
  EXPECT_EQ(flash->IsFlashing(), c.flashes);
  if (c.flashes) {
    ASSERT_EQ(during.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_GT(during[i].first, before[i].first + 0.3f) << "model " << i << " did not light up";
  }

  for (int i = 0; i < 12; ++i) runtime.Step();  // 0.2 s
  EXPECT_FALSE(flash->IsFlashing());
  // A fatal hit is held only to not flashing; its models are not compared with their earlier look.
  if (c.healthLeft > 0.f) {
    EXPECT_EQ(Looks(character), before) << "the models did not get their own look back";
  }
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Characters, FXHitFlashCases,
                         ::testing::Values(HitCase{"EnemyHit", false, 0.5f, true}, HitCase{"SoldierHit", true, 0.5f, true},
                                           HitCase{"FatalHitDoesNotFlash", false, 0.f, false}),
                         [](const ::testing::TestParamInfo<HitCase>& hit) { return std::string(hit.param.name); });

TEST_F(FXHitFlashTest, NoHitNoFlash) {
  Enemy* enemy = First<Enemy>();
  ASSERT_NE(enemy, nullptr);
  const auto before = Looks(enemy->gameObject());
  for (int i = 0; i < 5; ++i) runtime.Step();
  EXPECT_FALSE(enemy->GetComponent<FXHitFlash>()->IsFlashing());
  EXPECT_EQ(Looks(enemy->gameObject()), before);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

#include <gtest/gtest.h>

#include "destruction/Debris.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::Ref;
using engine::Vector3;

constexpr float kFrame = 1.f / 60.f;

TEST(DebrisTest, RestsItsLifeTimeThenShrinksLinearlyForASecondAndGoes) {
  engine::Runtime runtime;
  engine::GameObject& piece = runtime.CreateGameObject("Piece");
  piece.transform().SetLocalScale({2, 4, 0.5f});
  auto& debris = piece.AddComponent<game::Debris>();
  Ref<engine::GameObject> ref(piece);

  runtime.Step();  // first active frame: draws the rest and takes the scale
  EXPECT_GE(debris.lifeTime, game::Debris::LIFE_TIME.x);
  EXPECT_LE(debris.lifeTime, game::Debris::LIFE_TIME.y);
  EXPECT_EQ(debris.originScale, Vector3(2, 4, 0.5f));
  debris.lifeTime = 1.f;

  // Frames until shrinking starts: the first frame whose rest count passes 1 s.
  int frames = 1;
  while (!debris.isShrinking) {
    runtime.Step();
    ++frames;
    ASSERT_LT(frames, 200);
  }
  EXPECT_NEAR(debris.lifeTimer, 1.f, kFrame + 1e-4f);
  EXPECT_GT(debris.lifeTimer, 1.f);
  EXPECT_EQ(piece.transform().LocalScale(), Vector3(2, 4, 0.5f)) << "shrinking starts on the next frame";

  // Half-way through the shrink: half size on every axis.
  runtime.StepFrames(30);
  EXPECT_NEAR(debris.shrinkTimer, 0.5f, 1e-4f);
  const Vector3 half = piece.transform().LocalScale();
  EXPECT_NEAR(half.x, 1.f, 1e-3f);
  EXPECT_NEAR(half.y, 2.f, 1e-3f);
  EXPECT_NEAR(half.z, 0.25f, 1e-3f);

  runtime.StepFrames(29);  // just short of SHRINK_TIME
  ASSERT_TRUE(ref);
  EXPECT_GT(piece.transform().LocalScale().x, 0.f);
  runtime.StepFrames(2);  // past it: removed at the end of that frame
  EXPECT_FALSE(ref);
}

TEST(DebrisTest, TheRestIsDrawnOverTheWholeRange) {
  engine::Runtime runtime;
  float lo = 10.f, hi = 0.f;
  for (int i = 0; i < 200; ++i) {
    auto& debris = runtime.CreateGameObject("Piece").AddComponent<game::Debris>();
    runtime.Step();
    lo = std::min(lo, debris.lifeTime);
    hi = std::max(hi, debris.lifeTime);
    runtime.Destroy(debris.gameObject());
  }
  EXPECT_GE(lo, 1.f);
  EXPECT_LT(lo, 1.2f);
  EXPECT_LE(hi, 5.f);
  EXPECT_GT(hi, 4.8f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace

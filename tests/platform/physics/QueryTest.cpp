#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;

std::vector<std::string> Names(const ColliderList& colliders) {
  std::vector<std::string> names;
  for (const Ref<Collider>& c : colliders) names.push_back(c->gameObject().Name());
  return names;
}

// Along +x from the origin: a trigger at 2, a wall on layer 8 at 4, a wall on layer 9 at 6, and a body
// made of two colliders at 10.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Box(runtime, "Trigger", {2, 0, 0}, {0.5f, 2, 2}).GetComponent<Collider>()->SetIsTrigger(true);
    Box(runtime, "Near", {4, 0, 0}, {0.5f, 2, 2}).SetLayer(8);
    Box(runtime, "Far", {6, 0, 0}, {0.5f, 2, 2}).SetLayer(9);
    GameObject& body = runtime.CreateGameObject("Body");
    body.transform().SetPosition({10, 0, 0});
    Body(body).SetUseGravity(false);
    Ball(runtime, "PartA", {10, 0, 0.4f}, 0.5f).transform().SetParent(&body.transform());
    Ball(runtime, "PartB", {10, 0, -0.4f}, 0.5f).transform().SetParent(&body.transform());
  }
  Runtime runtime;
};

TEST_F(QueryTest, RaycastReportsTheNearestHitAllowedByMaskAndTriggerChoice) {
  struct Case {
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // "" for no hit
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, QueryTriggerInteraction::Collide, "Trigger", 1.75f},
      {kAllLayers, QueryTriggerInteraction::Ignore, "Near", 3.75f},
      {kAllLayers, QueryTriggerInteraction::UseGlobal, "Trigger", 1.75f},
      {1u << 9, QueryTriggerInteraction::Ignore, "Far", 5.75f},
      {1u << 0, QueryTriggerInteraction::Ignore, "PartA", 9.5f},
      {1u << 5, QueryTriggerInteraction::Collide, "", 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto hit = runtime.physics().Raycast({0, 0, 0.4f}, {2, 0, 0}, 100.f, c.mask, c.triggers);
    if (!*c.expected) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.f, 1e-3f);
  }
  EXPECT_FALSE(runtime.physics().Raycast({0, 0, 0}, {1, 0, 0}, 1.5f, kAllLayers));  // too short
  runtime.physics().SetQueriesHitTriggers(false);
  EXPECT_EQ(runtime.physics().Raycast({0, 0, 0}, {1, 0, 0}, 100.f, kAllLayers)->collider->gameObject().Name(), "Near");
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
  const auto hits = runtime.physics().RaycastAll({0, 0, 0.4f}, {1, 0, 0}, 100.f, kAllLayers,
                                                 QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (const RaycastHit& h : hits) names.push_back(h.collider->gameObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Trigger", "Near", "Far", "PartA"}));
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  EXPECT_EQ(hits.back().rigidbody, runtime.scenes().GetActiveScene().GetRootGameObjects()[3]->GetComponent<Rigidbody>());
}

TEST_F(QueryTest, OverlapSphereReturnsEachColliderOnceWithMaskAndTriggerChoice) {
  struct Case {
    Vector3 center;
    float radius;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{3, 0, 0}, 1.5f, kAllLayers, QueryTriggerInteraction::Collide, {"Trigger", "Near"}},
      {{3, 0, 0}, 1.5f, kAllLayers, QueryTriggerInteraction::Ignore, {"Near"}},
      {{5, 0, 0}, 2.f, 1u << 9, QueryTriggerInteraction::Collide, {"Far"}},
      {{5, 0, 0}, 2.f, (1u << 8) | (1u << 9), QueryTriggerInteraction::Collide, {"Near", "Far"}},
      {{10, 0, 0}, 0.2f, kAllLayers, QueryTriggerInteraction::Collide, {"PartA", "PartB"}},
      {{10, 3, 0}, 1.f, kAllLayers, QueryTriggerInteraction::Collide, {}},
      // Deep inside a big box many contact points come back; the box is listed once.
      {{4, 0, 0}, 3.f, 1u << 8, QueryTriggerInteraction::Collide, {"Near"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.center.x);
    EXPECT_EQ(Names(runtime.physics().OverlapSphere(c.center, c.radius, c.mask, c.triggers)), c.expected);
  }
}

// A sphere lists a shape exactly when it reaches into it: for each kind of shape, alone or as a body's
// only collider, turned, with the sphere coming in askew past an edge or cap (so their boxes meet
// while the shapes are still apart), from well inside to just outside. (Bullet rounds a box's edges
// by its margin, 0.04: a sphere 0.01 into the sharp edge does not reach the rounded one.)
TEST(QueryOverlapTest, ASphereListsAShapeExactlyWhenItReachesIntoIt) {
  struct Shape {
    const char* kind;
    Vector3 anchor;  // the nearest point of the shape's core to the sphere, from the shape's centre
    float surface;   // the shape's thickness round that point
  };
  const Vector3 askew = glm::normalize(Vector3(1, 1, 0));
  // Turned a quarter about z, the box spans 2 along x and 1 along y; the capsule lies along x.
  for (const Shape& shape : {Shape{"box", {1.f, 0.5f, 0.f}, 0.f}, Shape{"ball", Vector3(0.f), 0.6f},
                            Shape{"capsule", {0.6f, 0.f, 0.f}, 0.4f}})
    for (const bool asBody : {false, true})
      for (const float gap : {-0.5f, -0.05f, -0.03f, 0.01f, 0.05f, 0.1f}) {
        SCOPED_TRACE(std::string(shape.kind) + (asBody ? " body" : " collider") + " gap " + std::to_string(gap));
        Runtime runtime;
        const Vector3 at(3, 1, -2);
        GameObject& o = runtime.CreateGameObject("Shape");
        o.transform().SetPosition(at);
        o.transform().SetRotation(math::AngleAxis(90.f, math::Forward));
        if (shape.kind == std::string("box")) o.AddComponent<BoxCollider>().SetSize({1.f, 2.f, 3.f});
        else if (shape.kind == std::string("ball")) o.AddComponent<SphereCollider>().SetRadius(0.6f);
        else o.AddComponent<CapsuleCollider>().SetRadius(0.4f);
        if (asBody) Body(o, true);
        runtime.Step();
        const float radius = 0.3f;
        const Vector3 center = at + shape.anchor + askew * (shape.surface + radius + gap);
        EXPECT_EQ(runtime.physics().OverlapSphere(center, radius).size(), gap < 0.f ? 1u : 0u);
      }
}

TEST_F(QueryTest, QueriesSeeCollidersAddedRemovedAndMovedSinceTheLastStep) {
  GameObject& fresh = Box(runtime, "Fresh", {0, 5, 0}, {1, 1, 1});
  EXPECT_EQ(Names(runtime.physics().OverlapSphere({0, 5, 0}, 0.1f)), (std::vector<std::string>{"Fresh"}));
  fresh.transform().SetPosition({0, 8, 0});
  runtime.physics().SyncTransforms();
  EXPECT_TRUE(runtime.physics().OverlapSphere({0, 5, 0}, 0.1f).empty());
  EXPECT_EQ(Names(runtime.physics().OverlapSphere({0, 8, 0}, 0.1f)), (std::vector<std::string>{"Fresh"}));
  fresh.SetActive(false);
  EXPECT_TRUE(runtime.physics().OverlapSphere({0, 8, 0}, 0.1f).empty());
  EXPECT_FALSE(runtime.physics().Raycast({0, 20, 0}, {0, -1, 0}, 15.f));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

/*
 * Checks how local and world poses follow from each other through parents, and that the hierarchy
 * stays consistent when objects are re-parented, reordered or given another Transform. The tests
 * build small trees in a fresh runtime, change one pose or link, and compare what the other
 * transforms then report. Expected positions are worked out by hand and compared with a small
 * tolerance, since rotations leave rounding errors.
 */
#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
 protected:
  Transform& Make(const char* name) { return runtime.CreateGameObject(name).transform(); }
  Runtime runtime;
};

TEST_F(TransformTest, WorldPoseComposesParents) {
  Transform& parent = Make("P");
  Transform& child = Make("C");
  parent.SetPosition({10, 0, 0});
  parent.SetRotation(math::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  child.SetParent(&parent, false);
  child.SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is doubled by the scale, turned from +z to +x by the 90 degree yaw and
  // moved by 10: 10 + 2 = 12.
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
  child.SetPosition({10, 4, 0});
  // The offset from the parent is (0, 4, 0); the yaw leaves y alone and the scale halves it to 2.
  ExpectNear(child.LocalPosition(), {0, 2, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPoseAsAsked) {
  Transform& parent = Make("P");
  parent.SetPosition({5, 0, 0});
  parent.SetRotation(math::Euler(0, 45, 0));
  Transform& keepWorld = Make("A");
  keepWorld.SetPosition({1, 2, 3});
  // Passing true recomputes the local pose so that the world pose stays; false below keeps the
  // local numbers and lets the world pose change.
  keepWorld.SetParent(&parent, true);
  ExpectNear(keepWorld.Position(), {1, 2, 3});

  Transform& keepLocal = Make("B");
  keepLocal.SetPosition({1, 2, 3});
  keepLocal.SetParent(&parent, false);
  ExpectNear(keepLocal.LocalPosition(), {1, 2, 3});
  EXPECT_EQ(parent.ChildCount(), 2u);
  EXPECT_EQ(&parent.GetChild(0), &keepWorld);

  keepWorld.SetParent(nullptr, true);
  ExpectNear(keepWorld.Position(), {1, 2, 3});
  EXPECT_EQ(parent.ChildCount(), 1u);
}

TEST_F(TransformTest, HierarchyOrderFindAndCycles) {
  Transform& root = Make("Root");
  Transform& a = Make("A");
  Transform& b = Make("B");
  Transform& deep = Make("Deep");
  a.SetParent(&root);
  b.SetParent(&root);
  deep.SetParent(&b);
  EXPECT_EQ(root.Find("B/Deep"), &deep);
  EXPECT_EQ(root.Find("B/Nope"), nullptr);
  b.SetAsFirstSibling();
  EXPECT_EQ(&root.GetChild(0), &b);
  EXPECT_EQ(a.GetSiblingIndex(), 1u);
  // Deep lies under B, which lies under Root.
  root.SetParent(&deep);  // would make a cycle: refused
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_TRUE(deep.IsChildOf(root));
}

// The object keeps its Transform typed for fast reads; a replacement must take over every way in.
TEST_F(TransformTest, ReplacementTransformIsWhatEveryReadReaches) {
  Transform& parent = Make("P");
  parent.SetPosition({3, 0, 0});
  GameObject& middle = runtime.CreateGameObject("M");
  middle.transform().SetParent(&parent, false);
  middle.transform().SetLocalPosition({0, 1, 0});
  middle.transform().SetLocalScale({2, 2, 2});
  Transform& child = Make("C");
  child.SetParent(&middle.transform(), false);
  child.SetLocalPosition({0, 0, 1});
  // Only the address of `old` is used after the replacement, and its stamp is copied beforehand,
  // so the replaced Transform is never read.
  Transform& old = middle.transform();
  const std::uint64_t oldStamp = old.ChangeStamp();

  auto& rect = middle.AddComponent<RectTransform>();
  EXPECT_NE(static_cast<Transform*>(&rect), &old);
  EXPECT_EQ(&middle.transform(), &rect);
  EXPECT_EQ(&rect.transform(), &rect);
  EXPECT_EQ(child.Parent(), &rect);
  EXPECT_EQ(rect.Parent(), &parent);
  // The stamp must grow, or a reader that compares stamps would miss the replacement.
  EXPECT_GT(rect.ChangeStamp(), oldStamp);
  ExpectNear(rect.LocalScale(), {2, 2, 2});
  // Parent x 3, middle y 1, and the child's local z of 1 doubled by the scale carried over to the
  // replacement.
  ExpectNear(child.Position(), {3, 1, 2});

  // Poses read through the replacement follow it, not the Transform it replaced.
  rect.SetLocalPosition({0, 5, 0});
  ExpectNear(child.Position(), {3, 5, 2});
  child.SetParent(nullptr, true);
  EXPECT_EQ(child.Parent(), nullptr);
  ExpectNear(child.Position(), {3, 5, 2});
  EXPECT_EQ(rect.ChildCount(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

// The tree walk: each object before its children, children in order; a visitor may skip a subtree
// or stop, and a value handed down reaches each object as its parent left it.
#include <gtest/gtest.h>

#include <string>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/TreeVisit.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// A(B(D, E), C)
class TreeVisitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"B", "C"}) Under(a, name);
    for (const char* name : {"D", "E"}) Under(a.Child(0), name);
  }
  void Under(GameObject& parent, const char* name) {
    runtime.CreateGameObject(name).transform().SetParent(&parent.transform(), false);
  }
  Runtime runtime;
  GameObject& a = runtime.CreateGameObject("A");
};

TEST_F(TreeVisitTest, TheVisitorDecidesWhereTheWalkGoes) {
  struct Case {
    const char* at;  // the object where the visitor answers `step`
    TreeStep step;
    const char* order;
  };
  const Case cases[] = {{"", TreeStep::Descend, "ABDEC"},
                        {"B", TreeStep::SkipChildren, "ABC"},
                        {"A", TreeStep::SkipChildren, "A"},
                        {"D", TreeStep::Stop, "ABD"},
                        {"C", TreeStep::Stop, "ABDEC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.at) + " " + c.order);
    std::string order;
    VisitTree(a, [&](const GameObject& o) {
      order += o.Name();
      return o.Name() == c.at ? c.step : TreeStep::Descend;
    });
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(TreeVisitTest, EachObjectReceivesWhatItsParentLeft) {
  std::string seen;
  VisitTree(a, 0, [&](GameObject& o, int& depth) {
    seen += o.Name() + std::to_string(depth) + " ";
    ++depth;
    return TreeStep::Descend;
  });
  EXPECT_EQ(seen, "A0 B1 D2 E2 C1 ");
}

TEST_F(TreeVisitTest, AWideTreeKeepsItsOrderPastTheInPlaceStack) {
  // W(0 .. 149) with 1(x0 .. x99): up to 248 objects wait at once, most of them on the heap.
  GameObject& wide = runtime.CreateGameObject("W");
  std::string expected = "W ";
  for (int i = 0; i < 150; ++i) {
    Under(wide, std::to_string(i).c_str());
    expected += std::to_string(i) + " ";
    if (i != 1) continue;
    for (int k = 0; k < 100; ++k) {
      Under(wide.Child(1), ("x" + std::to_string(k)).c_str());
      expected += "x" + std::to_string(k) + " ";
    }
  }
  std::string order;
  VisitTree(wide, [&](const GameObject& o) {
    order += o.Name() + " ";
    return TreeStep::Descend;
  });
  EXPECT_EQ(order, expected);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

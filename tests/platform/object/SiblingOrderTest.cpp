#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/object/ChildList.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using Names = std::vector<std::string>;

// Children taken out of a list leave holes that later reads close; whatever mix of re-parents, sibling
// moves and destructions (many in one frame), every list reads in the order a plain vector would give.
class SiblingOrderTest : public ::testing::Test {
 protected:
  static Names ChildNames(const GameObject& o) {
    Names names;
    for (size_t i = 0; i < o.ChildCount(); ++i) names.push_back(o.Child(i).Name());
    return names;
  }
  Names RootNames() {
    Names names;
    for (const GameObject* o : runtime.scenes().GetActiveScene().GetRootGameObjects()) names.push_back(o->Name());
    return names;
  }
  // Each object's sibling index is its place in the list.
  static void ExpectIndices(const std::vector<GameObject*>& list) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->transform().GetSiblingIndex(), i) << list[i]->Name();
  }

  Runtime runtime;
};

TEST_F(SiblingOrderTest, ManyMovesAndDestroysKeepTheOrderOfAPlainList) {
  GameObject& a = runtime.CreateGameObject("A");
  GameObject& b = runtime.CreateGameObject("B");
  GameObject* parents[] = {&a, &b, nullptr};  // null: the scene root
  std::vector<GameObject*> model[3];          // what each list must read, in order
  model[2] = {&a, &b};
  for (int i = 0; i < 60; ++i) {
    GameObject& o = runtime.CreateGameObject("o" + std::to_string(i));
    o.transform().SetParent(&a.transform());
    model[0].push_back(&o);
  }
  auto check = [&] {
    for (int p = 0; p < 3; ++p) {
      Names expected;
      for (GameObject* o : model[p]) expected.push_back(o->Name());
      EXPECT_EQ(p < 2 ? ChildNames(*parents[p]) : RootNames(), expected) << "list " << p;
      ExpectIndices(model[p]);
    }
  };

  std::mt19937 rng(7);
  for (int frame = 0; frame < 12; ++frame) {
    std::vector<GameObject*> dying;
    for (int op = 0; op < 25; ++op) {
      const int from = static_cast<int>(rng() % 3);
      // A and B stay where they are; only the numbered objects move.
      std::vector<GameObject*> movable;
      for (GameObject* o : model[from])
        if (o != &a && o != &b && std::find(dying.begin(), dying.end(), o) == dying.end()) movable.push_back(o);
      if (movable.empty()) continue;
      GameObject* o = movable[rng() % movable.size()];
      auto& list = model[from];
      switch (rng() % 4) {
        case 0:
        case 1: {  // re-parent to another list, at its end
          const int to = (from + 1 + static_cast<int>(rng() % 2)) % 3;
          o->transform().SetParent(parents[to] ? &parents[to]->transform() : nullptr);
          list.erase(std::find(list.begin(), list.end(), o));
          model[to].push_back(o);
          break;
        }
        case 2: {  // move within its list
          const size_t index = rng() % (list.size() + 1);
          o->transform().SetSiblingIndex(index);
          list.erase(std::find(list.begin(), list.end(), o));
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), o);
          break;
        }
        default:  // destroyed at the end of the frame
          runtime.Destroy(*o);
          dying.push_back(o);
          break;
      }
      if (op % 7 == 0) check();  // reads in the middle of a run of changes close the holes early
    }
    runtime.Step();
    for (auto& list : model)
      for (GameObject* o : dying) list.erase(std::remove(list.begin(), list.end(), o), list.end());
    check();
  }
  EXPECT_GT(model[0].size() + model[1].size(), 0u);
}

TEST_F(SiblingOrderTest, DestroyingManyRootsInOneFrameKeepsTheRestInOrder) {
  std::vector<GameObject*> roots;
  for (int i = 0; i < 500; ++i) roots.push_back(&runtime.CreateGameObject("r" + std::to_string(i)));
  Names expected;
  for (int i = 0; i < 500; ++i)
    if (i % 3 == 0) runtime.Destroy(*roots[static_cast<size_t>(i)]);
    else expected.push_back("r" + std::to_string(i));
  runtime.Step();
  EXPECT_EQ(RootNames(), expected);
  GameObject& last = runtime.CreateGameObject("last");
  EXPECT_EQ(last.transform().GetSiblingIndex(), expected.size());
  last.transform().SetAsFirstSibling();
  EXPECT_EQ(RootNames().front(), "last");
  EXPECT_EQ(roots[1]->transform().GetSiblingIndex(), 1u);
}

TEST(ChildListTest, ObjectsJoiningAFullListWithHolesKeepTheOrderAndTheirPlaces) {
  // Eight in a list of exactly that size; three leave with no read in between, so the holes are still
  // open when the next ones join.
  ChildList list;
  std::vector<const GameObject*> model;
  const auto add = [&](const std::string& name) {
    auto object = std::make_unique<GameObject>(name);
    model.push_back(object.get());
    list.push_back(std::move(object));
  };
  for (int i = 0; i < 8; ++i) add("o" + std::to_string(i));
  ASSERT_EQ(list.size(), 8u);
  std::vector<std::unique_ptr<GameObject>> left;
  for (size_t i : {1u, 4u, 5u}) left.push_back(list.Take(*model[i]));
  for (const auto& o : left) model.erase(std::find(model.begin(), model.end(), o.get()));
  for (int i = 8; i < 12; ++i) add("o" + std::to_string(i));

  ASSERT_EQ(list.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) {
    EXPECT_EQ(list[i].get(), model[i]) << i;
    EXPECT_EQ(list.IndexOf(*model[i]), i) << model[i]->Name();
  }
  // Each one still knows its place: the last to join can be taken out again.
  EXPECT_NE(list.Take(*model.back()), nullptr);
  EXPECT_EQ(list.size(), model.size() - 1);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

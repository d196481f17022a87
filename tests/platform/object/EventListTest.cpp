#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/EventList.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class Bell : public Component {
  GRENADIER_OBJECT(Bell, Component)

 public:
  std::vector<std::string>* heard = nullptr;
  void Ring() { heard->push_back("ring:" + gameObject().Name()); }
  void Crack() { throw std::runtime_error("cracked"); }
  void Fail() { throw 7; }
};
GRENADIER_REFLECT(Bell) { type.Operation("Ring", &Bell::Ring).Operation("Crack", &Bell::Crack).Operation("Fail", &Bell::Fail); }

TEST(EventListTest, AFailingActionOrListenerIsLoggedAndTheRestStillRuns) {
  Runtime runtime;
  std::vector<std::string> heard;
  Bell& first = runtime.CreateGameObject("First").AddComponent<Bell>();
  Bell& cracked = runtime.CreateGameObject("Cracked").AddComponent<Bell>();
  Bell& last = runtime.CreateGameObject("Last").AddComponent<Bell>();
  for (Bell* b : {&first, &cracked, &last}) b->heard = &heard;
  EventList list;
  list.SetName("onOpen");
  list.AddAction(first, "Ring");
  list.AddAction(cracked, "Crack");
  list.AddAction(cracked, "Fail");
  list.AddAction(last, "Ring");
  list.AddListener([&] { heard.push_back("listener 1"); });
  list.AddListener([] { throw std::runtime_error("listener broke"); });
  list.AddListener([] { throw 3; });
  list.AddListener([&] { heard.push_back("listener 4"); });
  list.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"ring:First", "ring:Last", "listener 1", "listener 4"}));
  const auto& lines = runtime.log().Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].text.find("Bell.Crack"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("\"Cracked\""), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("onOpen"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("cracked"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[1].text.find("Bell.Fail"), std::string::npos) << lines[1].text;
  EXPECT_NE(lines[2].text.find("onOpen"), std::string::npos) << lines[2].text;
  EXPECT_NE(lines[2].text.find("listener broke"), std::string::npos) << lines[2].text;
  EXPECT_NE(lines[3].text.find("onOpen"), std::string::npos) << lines[3].text;
}

class Door : public Component {
  GRENADIER_OBJECT(Door, Component)

 public:
  EventList onOpen;
};
GRENADIER_REFLECT(Door) { type.Field("onOpen", &Door::onOpen); }

// A copied list is its own: actions aimed inside the copied tree ring the copy's components, those
// aimed outside it the same ones; code listeners stay with the original; and a change made to either
// list afterwards (a listener, an action) is not seen by the other, even where the two began alike.
TEST(EventListTest, ACloneRaisesItsOwnListAndChangesToEitherStayTheirs) {
  Runtime runtime;
  std::vector<std::string> heard;
  GameObject& root = runtime.CreateGameObject("Room");
  Door& door = root.AddComponent<Door>();
  GameObject& inside = runtime.CreateGameObject("Inside");
  inside.transform().SetParent(&root.transform(), false);
  Bell& inner = inside.AddComponent<Bell>();
  Bell& outer = runtime.CreateGameObject("Outside").AddComponent<Bell>();
  inner.heard = outer.heard = &heard;
  door.onOpen.AddAction(inner, "Ring");
  door.onOpen.AddAction(outer, "Ring");
  door.onOpen.AddListener([&] { heard.push_back("original's listener"); });

  Door& copy = *runtime.Instantiate(root).GetComponent<Door>();
  copy.GetComponentInChildren<Bell>()->heard = &heard;
  copy.gameObject().Child(0).SetName("Inside copy");
  copy.onOpen.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"ring:Inside copy", "ring:Outside"}));

  // Lists that point only outside the tree begin alike.
  Door& hall = runtime.CreateGameObject("Hall").AddComponent<Door>();
  hall.onOpen.AddAction(outer, "Ring");
  Door& hallCopy = *runtime.Instantiate(hall.gameObject()).GetComponent<Door>();
  hallCopy.onOpen.AddListener([&] { heard.push_back("copy's listener"); });
  hall.onOpen.AddAction(inner, "Ring");
  heard.clear();
  hall.onOpen.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"ring:Outside", "ring:Inside"}));
  heard.clear();
  hallCopy.onOpen.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"ring:Outside", "copy's listener"}));
}

// A raise runs the list as it began: what its actions and listeners add or rename meanwhile takes
// effect from the next raise, and a listener that clears the listeners does not stop the rest.
TEST(EventListTest, ARaiseRunsTheListAsItBegan) {
  Runtime runtime;
  std::vector<std::string> heard;
  EventList list;
  list.SetName("onOpen");
  list.AddListener([&] {
    heard.push_back("first");
    list.RemoveAllListeners();
    list.AddListener([&] { heard.push_back("added"); });
    list.SetName("renamed");
  });
  list.AddListener([&] { heard.push_back("second"); });
  list.AddListener([] { throw std::runtime_error("late"); });
  list.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(runtime.log().Lines().size(), 1u);
  EXPECT_NE(runtime.log().Lines()[0].text.find("onOpen"), std::string::npos) << runtime.log().Lines()[0].text;
  heard.clear();
  list.Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"added"}));
  EXPECT_EQ(list.Name(), "renamed");
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

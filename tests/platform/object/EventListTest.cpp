#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/EventList.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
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

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

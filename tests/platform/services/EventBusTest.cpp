/*
 * Checks the EventBus, which calls listeners by event name and also stores named data values.
 * Listeners run synchronously in registration order and can be removed by id or by the handle that
 * StartListening returns. Several tests change the list or emit again from inside a listener,
 * which must not disturb the emit in progress.
 */
#include "platform/services/EventBus.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using engine::EventBus;
using engine::EventData;

TEST(EventBus, CallsTheEventsListenersInRegistrationOrder) {
  EventBus bus;
  std::vector<std::string> calls;
  bus.StartListening("hit", [&] { calls.push_back("a"); });
  bus.StartListening("other", [&] { calls.push_back("other"); });
  // Registered after the "other" listener, yet it must run second for "hit": order counts within
  // one event, and a listener with an id takes its turn like the rest.
  bus.StartListening("hit", [&] { calls.push_back("b"); });
  bus.StartListening(
      "hit", [&] { calls.push_back("c"); }, "c");
  bus.Emit("hit");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  bus.Emit("nobody listens");
  EXPECT_EQ(calls.size(), 3u);
}

TEST(EventBus, SameIdTwiceKeepsBothAndStoppingRemovesEveryListenerWithThatId) {
  EventBus bus;
  int empty = 0, tagged = 0, elsewhere = 0;
  // Both listeners are registered without an id and so share the default one. A single stop by
  // that id removes the pair: their count stays at 2, while "hud" runs in both emits and reaches
  // 2.
  bus.StartListening("e", [&] { ++empty; });
  bus.StartListening("e", [&] { ++empty; });
  bus.StartListening(
      "e", [&] { ++tagged; }, "hud");
  bus.StartListening("f", [&] { ++elsewhere; });
  bus.Emit("e");
  EXPECT_EQ(empty, 2);

  bus.StopListening("e", "");
  bus.Emit("e");
  bus.Emit("f");
  EXPECT_EQ(empty, 2);
  EXPECT_EQ(tagged, 2);
  EXPECT_EQ(elsewhere, 1);  // the same id on another event stays
}

TEST(EventBus, AHandleStopsExactlyOneListener) {
  EventBus bus;
  std::string calls;
  // The two listeners have the same default id, so stopping by id would remove both. The handle is
  // what tells them apart.
  const auto first = bus.StartListening("e", [&] { calls += "1"; });
  bus.StartListening("e", [&] { calls += "2"; });
  bus.StopListening(first);
  bus.Emit("e");
  EXPECT_EQ(calls, "2");
}

// Emit runs the listeners registered when it began, whatever they do to the list meanwhile.
TEST(EventBus, ListenersThatChangeTheListDuringAnEmitDoNotBreakIt) {
  EventBus bus;
  std::vector<std::string> calls;
  bus.StartListening(
      "e",
      [&] {
        calls.push_back("first");
        // "second" is removed before its turn and "added" joins during the emit. The running emit
        // must still call the former and skip the latter.
        bus.StopListening("e", "second");
        bus.StartListening(
            "e", [&] { calls.push_back("added"); }, "added");
      },
      "first");
  bus.StartListening(
      "e", [&] { calls.push_back("second"); }, "second");
  // Removes itself while running; what it captured must still be alive to the end of its call.
  const std::string own = std::string(64, 'x');
  bus.StartListening(
      "e",
      [&bus, &calls, own] {
        bus.StopListening("e", "self");
        calls.push_back("self " + std::to_string(own.size()));
      },
      "self");

  bus.Emit("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "self 64"}));

  calls.clear();
  // "second" and "self" were removed during the first emit. With "first" stopped too, the next
  // emit reaches just "added" and nothing registers another copy.
  bus.StopListening("e", "first");
  bus.Emit("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST(EventBus, AListenerMayEmitAnotherEvent) {
  EventBus bus;
  std::vector<std::string> calls;
  // The nested Emit finishes before it returns, so "inner" lands between the two entries of the
  // outer listener.
  bus.StartListening("outer", [&] {
    calls.push_back("outer");
    bus.Emit("inner");
    calls.push_back("outer done");
  });
  bus.StartListening("inner", [&] { calls.push_back("inner"); });
  bus.Emit("outer");
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

TEST(EventBus, DataSlotsKeepTheLastValueOfAnyKind) {
  EventBus bus;
  // A slot that was never set reads as monostate, which keeps it distinct from a stored 0, false
  // or empty text.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bus.GetData("score")));
  bus.SetData("score", 10);
  bus.SetData("name", std::string("Level 3"));
  bus.SetData("ratio", 0.5f);
  bus.SetData("paused", true);
  EXPECT_EQ(bus.GetData("score"), EventData(10));
  EXPECT_EQ(bus.GetData("name"), EventData(std::string("Level 3")));
  EXPECT_EQ(bus.GetData("ratio"), EventData(0.5f));
  EXPECT_EQ(bus.GetData("paused"), EventData(true));
  // Setting a slot again replaces the kind along with the value: the int 10 gives way to text.
  bus.SetData("score", std::string("ten"));
  EXPECT_EQ(bus.GetData("score"), EventData(std::string("ten")));
}

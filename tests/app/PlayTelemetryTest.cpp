// The sums and figures of play telemetry: a campaign's median is the median of every burst, not of
// the levels' medians; JSON numbers read as the decimals they mean.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/PlayTelemetry.h"

namespace app {
namespace {

// Gives each burst a measured distance, so the thrown and burst counts and the list's length
// agree. The length must be read before the move takes the list away. Tests that need the counts
// to differ overwrite them afterwards.
PlayTelemetry TelemetryWithBursts(std::vector<float> distances) {
  PlayTelemetry t;
  t.bombsThrown = t.bombsBurst = static_cast<int>(distances.size());
  t.burstDistances = std::move(distances);
  return t;
}

TEST(PlayTelemetryTest, MedianAndFarBurstsOverEveryBurst) {
  struct Case {
    const char* name;
    std::vector<float> distances;
    std::optional<float> median;
    int far;
  };
  // The even case sorts to 1, 3, 4, 6: the middle pair 3 and 4 gives 3.5, and only 6 lies beyond
  // the 5 m mark.
  const Case cases[] = {
      {"no burst near an enemy", {}, std::nullopt, 0},
      {"one", {2.5f}, 2.5f, 0},
      {"odd count, unsorted", {9.f, 0.5f, 1.f}, 1.f, 1},
      {"even count takes the middle pair's mean", {4.f, 1.f, 3.f, 6.f}, 3.5f, 1},
      {"exactly at the far mark is not beyond it", {5.f, 5.001f}, 5.0005f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayTelemetry t = TelemetryWithBursts(c.distances);
    // Both sides must agree on whether a median exists before either optional is dereferenced
    // below.
    ASSERT_EQ(t.MedianBurstDistance().has_value(), c.median.has_value());
    if (c.median) {
      EXPECT_FLOAT_EQ(*t.MedianBurstDistance(), *c.median);
    }
    EXPECT_EQ(t.FarBursts(), c.far);
  }
}

TEST(PlayTelemetryTest, ABurstWithNoEnemyAliveIsFarButHasNoDistance) {
  PlayTelemetry t = TelemetryWithBursts({1.f, 2.f});
  // Four bursts but two distances: the two without one count as far, though 1 and 2 are both near,
  // while the median stays the mean of 1 and 2.
  t.bombsThrown = t.bombsBurst = 4;
  EXPECT_FLOAT_EQ(*t.MedianBurstDistance(), 1.5f);
  EXPECT_EQ(t.FarBursts(), 2);
}

TEST(PlayTelemetryTest, ASumKeepsEveryBurstAndMergesTheCausesOfDeath) {
  PlayTelemetry first = TelemetryWithBursts({0.2f, 0.4f, 0.6f});
  first.fragmentsPlaced = 60;
  first.fragmentsBroken = 5;
  first.dogTagsDropped = 10;
  first.dogTagsCredited = 8;
  first.deaths["Enemy Bullet"] = 1;
  PlayTelemetry second = TelemetryWithBursts({8.f, 9.f});
  second.fragmentsPlaced = 60;
  second.dogTagsDropped = 4;
  second.dogTagsCredited = 4;
  second.deaths["Enemy Bullet"] = 1;
  second.deaths["unknown"] = 1;

  PlayTelemetry sum;
  sum.Add(first);
  sum.Add(second);
  EXPECT_EQ(sum.fragmentsPlaced, 120);
  EXPECT_EQ(sum.fragmentsBroken, 5);
  EXPECT_EQ(sum.bombsBurst, 5);
  // The levels' medians are 0.4 and 8.5; the campaign's is the middle of all five bursts.
  EXPECT_FLOAT_EQ(*sum.MedianBurstDistance(), 0.6f);
  // Only 8 and 9 lie beyond 5 m; all five bursts have a distance, so none is added for lacking
  // one.
  EXPECT_EQ(sum.FarBursts(), 2);
  // 14 tags dropped less 12 credited.
  EXPECT_EQ(sum.DogTagsLost(), 2);
  EXPECT_EQ(sum.deaths, (std::map<std::string, int>{{"Enemy Bullet", 2}, {"unknown", 1}}));
}

TEST(PlayTelemetryTest, LostDogTagsNeverCountBelowZero) {
  PlayTelemetry t;
  t.dogTagsDropped = 3;
  t.dogTagsCredited = 5;  // tags dropped before the count began
  EXPECT_EQ(t.DogTagsLost(), 0);
}

TEST(PlayTelemetryTest, JsonRoundsToWhatEachFigureMeans) {
  PlayTelemetry t = TelemetryWithBursts({0.6f, 1.23456f, 7.f});
  // A float widened to double prints its binary error, as 0.6f gives 0.60000002..., so the
  // searches for runs of zeros and nines below catch a figure written without rounding.
  t.damageTaken = 45.0000019f;
  t.damageDealt = 0.6f;
  t.secondsUnseen = 3.3333333;
  const std::string text = t.ToJson().dump();
  EXPECT_EQ(text.find("0000"), std::string::npos) << text;
  EXPECT_EQ(text.find("9999"), std::string::npos) << text;
  const auto doc = nlohmann::json::parse(text);
  // The dumped text is compared, not the number, because the digits a reader sees are what is
  // being checked.
  EXPECT_EQ(doc.at("bombs").at("medianDistance").dump(), "1.23");
  EXPECT_EQ(doc.at("bombs").at("far"), 1);
  EXPECT_EQ(doc.at("damage").at("taken").dump(), "45.0");
  EXPECT_EQ(doc.at("damage").at("dealt").dump(), "0.6");
  EXPECT_EQ(doc.at("secondsUnseen").dump(), "3.33");
  // With no distance measured the median is null, which a reader can't mistake for bursts at 0 m.
  EXPECT_TRUE(TelemetryWithBursts({}).ToJson().at("bombs").at("medianDistance").is_null());
}

TEST(PlayTelemetryTest, TheTextClauseNamesEachFigure) {
  PlayTelemetry t = TelemetryWithBursts({1.f, 2.f, 6.f});
  t.fragmentsPlaced = 60;
  t.fragmentsBroken = 3;
  t.dogTagsDropped = 10;
  t.dogTagsCredited = 9;
  t.deaths["Enemy Bullet Explosive"] = 1;
  EXPECT_EQ(t.Format(),
            "fragments broken 3 of 60, dog tags credited 9 of 10, bombs thrown 3 and burst 3 (median 2.00 m from an "
            "enemy, 1 beyond 5 m), damage taken 0.0 and dealt 0.0, no enemy in view for 0.00 s, deaths: Enemy Bullet "
            "Explosive 1");
}

}  // namespace
}  // namespace app

/*
 * Turns hand-made campaign results into report figures, charts and finally the HTML page and CSV,
 * and checks the numbers at each stage. The campaigns are JSON documents of attempts, small enough
 * that each expected value can be worked out by hand from the builders below. Figures are computed
 * from the campaigns together with a price table, charts from the figures, and the page and CSV
 * from those charts. The tests share one set of three campaigns and alter a copy where they need a
 * special case, so a change to the set moves expected values in several tests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ReportCharts.h"
#include "app/ReportFigures.h"
#include "app/ReportPage.h"

namespace app {
namespace {

using Json = nlohmann::json;

// Two levels, two skills: after A the skills cost 5 and 8, after B 10 and 12.
PriceTable TwoLevelPrices() { return PriceTable{{"A", "B"}, {"Power", "Health"}, {{5, 8}, {10, 12}}}; }

// An attempt with its throws and dog tags at the top level. Time, health, kills and throws are
// fixed, so tests differ only in level, outcome, tags and purchase. No purchase is written as a
// null skillBought, not as a missing key.
Json FigAttempt(const char* scene, const char* outcome, int dogTags, const char* bought = nullptr) {
  Json a{{"scene", scene}, {"outcome", outcome}, {"seconds", 20.0}, {"health", 150.0},
         {"killed", 2},    {"throws", 5},        {"dogTags", dogTags}};
  a["skillBought"] = bought ? Json(bought) : Json();
  return a;
}

// The same attempt as the play telemetry records it: throws and dog tags inside "play".
Json FigPlayAttempt(const char* scene, const char* outcome, int dogTags, Json deaths = Json::object()) {
  // Starts from the flat form and removes the two keys that move, so a figure can only find them
  // inside "play". The tags passed here are a placeholder; the real count is the credited one
  // below, with one more dropped and one lost.
  Json a = FigAttempt(scene, outcome, 0);
  a.erase("throws");
  a.erase("dogTags");
  a["play"] = {{"fragments", {{"placed", 60}, {"broken", 12}}},
               {"dogTags", {{"dropped", dogTags + 1}, {"credited", dogTags}, {"lost", 1}}},
               {"bombs", {{"thrown", 5}, {"burst", 5}, {"medianDistance", 1.25}, {"far", 0}}},
               {"damage", {{"taken", 80.5}, {"dealt", 300.0}}},
               {"secondsUnseen", 2.5},
               {"deaths", deaths}};
  return a;
}

// The final tag count is given separately instead of being summed from the attempts, since the
// figures check one against the other. For seed 1 that is 3 + 4 - 5 + 9 = 11, for seed 2 it is 8 -
// 8 + 0 + 1 = 1.
CampaignOutcome FigCampaign(unsigned seed, std::vector<Json> attempts, int finalDogTags) {
  CampaignOutcome c;
  c.seed = seed;
  c.document = Json{{"attempts", attempts}, {"stop", "campaign"}, {"dogTags", finalDogTags}};
  return c;
}

// Seed 1 fails A once (shot, recorded by the telemetry), clears it holding 3 + 4 = 7 (Power, 5,
// affordable), then clears B holding 2 + 9 = 11 (only Power, 10, affordable) and buys nothing. Seed 2
// clears A at once holding 8 (both affordable), buys Health and never clears B. Seed 3 printed nothing.
std::vector<CampaignOutcome> FigCampaigns() {
  const Json fail = FigPlayAttempt("A", "fail", 3, {{"Enemy Bullet", 1}});
  std::vector<CampaignOutcome> all{
      FigCampaign(1, {fail, FigAttempt("A", "complete", 4, "Power"), FigAttempt("B", "complete", 9)}, 11),
      FigCampaign(2, {FigAttempt("A", "complete", 8, "Health"), FigAttempt("B", "fail", 0), FigAttempt("B", "unfinished", 1)},
                  1)};
  // Has an error and no document, so it counts as a campaign but not as a measured one.
  CampaignOutcome silent;
  silent.seed = 3;
  silent.error = "exit 1: boom";
  all.push_back(silent);
  return all;
}

TEST(ReportFiguresTest, LevelsCountFirstAttemptsClearsAndDeaths) {
  const ReportFigures f = ReportFigures::From(FigCampaigns(), TwoLevelPrices());
  ASSERT_EQ(f.levels.size(), 2u);
  EXPECT_EQ(f.campaigns, 3);
  EXPECT_EQ(f.measured, 2);
  ASSERT_EQ(f.failures.size(), 1u);
  EXPECT_EQ(f.failures[0], "seed 3: exit 1: boom");
  // Both finished campaigns add up, so a mismatch here means that the tags or the prices were read
  // wrongly.
  EXPECT_TRUE(f.mismatches.empty()) << f.mismatches.front();

  const LevelFigures& a = f.levels[0];
  EXPECT_EQ(a.reached, 2);
  EXPECT_EQ(a.firstAttemptWins, 1);
  EXPECT_EQ(a.notCleared, 0);
  // Keyed by the number of attempts: seed 2 cleared A in one, seed 1 in two.
  EXPECT_EQ(a.attemptsToClear, (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_EQ(a.deathCauses, (std::map<std::string, int>{{"Enemy Bullet", 1}}));
  // Tags from failed attempts count as well: seed 1 earned 3 while failing and 4 while clearing.
  EXPECT_EQ(a.dogTagsEarned.values, (std::vector<double>{7, 8}));
  EXPECT_EQ(a.throwsPerKill.values, (std::vector<double>{10.0 / 4, 5.0 / 2}));  // per campaign, over its attempts
  EXPECT_EQ(a.secondsToClear.Count(), 2u);  // the clearing attempts only

  const LevelFigures& b = f.levels[1];
  EXPECT_EQ(b.reached, 2);
  EXPECT_EQ(b.firstAttemptWins, 1);
  // Seed 2 failed B and then left it unfinished. Only the failure counts as a death, hence the
  // single "unknown" below.
  EXPECT_EQ(b.notCleared, 1);
  EXPECT_EQ(b.deathCauses, (std::map<std::string, int>{{"unknown", 1}}));  // a death without a cause given
  EXPECT_TRUE(b.damageTaken.Empty());  // no attempt carried it
  // The one attempt with a telemetry record gave what only the telemetry measures.
  EXPECT_EQ(a.damageTaken.values, (std::vector<double>{80.5}));
  EXPECT_EQ(a.fragmentsBroken.values, (std::vector<double>{12}));
  EXPECT_EQ(a.burstDistance.values, (std::vector<double>{1.25}));
}

TEST(ReportFiguresTest, TheUpgradePageSeesTheTagsHeldAfterEarlierPurchases) {
  const ReportFigures f = ReportFigures::From(FigCampaigns(), TwoLevelPrices());
  EXPECT_EQ(f.levels[0].tagsHeld.values, (std::vector<double>{7, 8}));
  // At prices 5 and 8, holding 7 affords Power alone, while holding 8 affords both, as a price
  // equal to the tags held is affordable.
  EXPECT_EQ(f.levels[0].affordable.values, (std::vector<double>{1, 2}));
  EXPECT_EQ(f.levels[0].bought, (std::map<std::string, int>{{"Health", 1}, {"Power", 1}}));
  // Seed 1 paid 5 for Power: 7 - 5 + 9.
  EXPECT_EQ(f.levels[1].tagsHeld.values, (std::vector<double>{11}));
  // Only seed 1 has a value, because seed 2 never cleared B. Its 11 tags cover Power at 10 but not
  // Health at 12.
  EXPECT_EQ(f.levels[1].affordable.values, (std::vector<double>{1}));
  EXPECT_EQ(f.levels[1].bought, (std::map<std::string, int>{{"none", 1}}));
}

TEST(ReportFiguresTest, ACampaignWhoseDogTagsDoNotAddUpIsNamed) {
  std::vector<CampaignOutcome> campaigns = FigCampaigns();
  (*campaigns[0].document)["dogTags"] = 16;  // as if Power had cost nothing
  const ReportFigures f = ReportFigures::From(campaigns, TwoLevelPrices());
  // Only the altered campaign is named; seed 2 still adds up, and seed 3 has no document to check.
  ASSERT_EQ(f.mismatches.size(), 1u);
  EXPECT_EQ(f.mismatches[0], "seed 1: ends with 16 dog tags, the attempts and purchases give 11");
}

TEST(ReportFiguresTest, AttemptsOfAnUnexpectedShapeAreSkipped) {
  CampaignOutcome odd;
  odd.seed = 1;
  // Three kinds of odd entry: a value that is no object, a level missing from the price table, and
  // a known level whose outcome and throws have the wrong types.
  odd.document = Json{{"attempts", Json::array({42, Json{{"scene", "Nowhere"}, {"outcome", "complete"}},
                                                Json{{"scene", "A"}, {"outcome", 7}, {"throws", "many"}}})}};
  const ReportFigures f = ReportFigures::From({odd}, TwoLevelPrices());
  EXPECT_EQ(f.measured, 1);
  // The third attempt still counts as reaching A, but its outcome of 7 is no clear. The other two
  // leave no trace in either level.
  EXPECT_EQ(f.levels[0].reached, 1);
  EXPECT_EQ(f.levels[0].notCleared, 1);
  EXPECT_TRUE(f.levels[0].throwsPerKill.Empty());  // no kill to divide by
  EXPECT_EQ(f.levels[1].reached, 0);
}

TEST(ReportFiguresTest, QuantilesInterpolateBetweenOrderStatistics) {
  struct Case {
    std::vector<double> values;
    double q, expected;
  };
  // The quantile sits at position q * (n - 1) among the sorted values: for 1, 2, 3, 4 at 0.25 that
  // is 0.75, so 1.75. Input may be unsorted, an empty list gives 0, and a q above 1 gives the
  // largest value.
  const Case cases[] = {
      {{}, 0.5, 0.0},           {{4}, 0.25, 4.0},       {{3, 1, 2}, 0.5, 2.0},  {{1, 2, 3, 4}, 0.5, 2.5},
      {{1, 2, 3, 4}, 0.25, 1.75}, {{5, 1}, 0.0, 1.0}, {{5, 1}, 1.0, 5.0},     {{5, 1}, 2.0, 5.0},
  };
  for (const Case& c : cases) {
    Distribution d;
    d.values = c.values;
    SCOPED_TRACE(testing::Message() << c.values.size() << " values, q " << c.q);
    EXPECT_DOUBLE_EQ(d.Quantile(c.q), c.expected);
  }
}

TEST(ReportChartsTest, OnlyMeasuresTheCampaignsCarriedAreCharted) {
  // The pointer returned points into the charts passed in, so they must outlive it; both sets
  // below are therefore named variables rather than temporaries.
  auto has = [](const ReportCharts& c, const std::string& id) -> const ReportChart* {
    for (const ReportChart& chart : c.charts)
      if (chart.id == id) return &chart;
    return nullptr;
  };
  // The first attempt of seed 1 is the only one with a telemetry record. Its flat replacement
  // keeps the outcome and the tags, so only the telemetry figures disappear.
  std::vector<CampaignOutcome> flat = FigCampaigns();
  (*flat[0].document)["attempts"][0] = FigAttempt("A", "fail", 3);  // no telemetry record anywhere
  const ReportCharts without = ReportCharts::From(ReportFigures::From(flat, TwoLevelPrices()));
  for (const char* id : {"first-attempt-wins", "attempts-to-clear", "time-to-clear", "health-left", "throws-per-kill",
                         "death-causes", "dog-tags-earned", "tags-held", "affordable", "bought"})
    EXPECT_TRUE(has(without, id)) << id;
  for (const char* id : {"damage-taken", "burst-distance", "fragments-broken"}) EXPECT_FALSE(has(without, id)) << id;
  // Measures left out are listed by title, not by chart id.
  EXPECT_EQ(without.absent, (std::vector<std::string>{"Damage taken", "Bursts near enemies", "Fragments broken"}));

  // A single attempt with a record is enough to bring back all three charts.
  const ReportCharts with = ReportCharts::From(ReportFigures::From(FigCampaigns(), TwoLevelPrices()));
  EXPECT_TRUE(with.absent.empty());
  const ReportChart* damage = has(with, "damage-taken");
  ASSERT_TRUE(damage);
  ASSERT_EQ(damage->table.rows.size(), 1u);  // only level A has a record
  EXPECT_EQ(damage->table.rows[0][0], "A");
  // With one value every quantile is 80.5, so this shows that the cell is filled and rounded, not
  // which quantile it holds.
  EXPECT_EQ(damage->table.rows[0][4], "80.5");  // the median
}

TEST(ReportPageTest, ThePageAndTheCsvCarryTheSameNumbers) {
  const ReportFigures f = ReportFigures::From(FigCampaigns(), TwoLevelPrices());
  const ReportCharts charts = ReportCharts::From(f);
  const std::string csv = ReportPage::Csv(charts);
  const std::string html = ReportPage::Html(f, charts);
  // Searching backwards from position 0 matches only at the very start, so the header must be the
  // first line.
  EXPECT_EQ(csv.rfind("figure,level,statistic,value\n", 0), 0u);
  // A: 1 of 2 campaigns at the first attempt; B's prices as reference ticks.
  EXPECT_NE(csv.find("\nfirst-attempt-wins,A,%,50\n"), std::string::npos) << csv;
  // The dearer of B's two prices, 10 and 12.
  EXPECT_NE(csv.find("\ntags-held,B,dearest,12\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nbought,A,Power,1\n"), std::string::npos) << csv;
  // Seed 2 won A at the first attempt and seed 1 did not. Seed 3 has no result and is left out of
  // the 2.
  EXPECT_NE(html.find("<title>A: 50% (1 of 2)</title>"), std::string::npos);
  EXPECT_NE(html.find("seed 3: exit 1: boom"), std::string::npos);  // the campaign without a result is named
  for (const ReportChart& chart : charts.charts)
    EXPECT_NE(html.find("id=\"" + chart.id + "\""), std::string::npos) << chart.id;
}

TEST(ReportPageTest, NamesAreEscapedInThePageAndQuotedInTheCsv) {
  // The level name holds each character that matters to one format or the other: angle brackets,
  // an ampersand, double quotes and a comma.
  const PriceTable prices{{"<Yard> & \"Gate\", east"}, {"Power"}, {{5}}};
  const ReportFigures f = ReportFigures::From({FigCampaign(1, {FigAttempt("<Yard> & \"Gate\", east", "complete", 6)}, 6)}, prices);
  const ReportCharts charts = ReportCharts::From(f);
  const std::string html = ReportPage::Html(f, charts);
  EXPECT_EQ(html.find("<Yard>"), std::string::npos);
  EXPECT_NE(html.find("&lt;Yard&gt; &amp; &quot;Gate&quot;, east"), std::string::npos);
  // The comma and quotes force the field into quotes, with each inner quote doubled. Angle
  // brackets and the ampersand stay as they are, since HTML escapes would be wrong in a CSV.
  EXPECT_NE(ReportPage::Csv(charts).find("\nfirst-attempt-wins,\"<Yard> & \"\"Gate\"\", east\",%,100\n"),
            std::string::npos)
      << ReportPage::Csv(charts);
}

}  // namespace
}  // namespace app

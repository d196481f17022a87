/*
 * Turns the JSON of many campaigns into figures per level. From lays out one entry per level of
 * the price table, then feeds each campaign's attempts, in the order they were printed, to a
 * CampaignWalk of its own. The walk adds to the shared figures as it goes and keeps the campaign's
 * sums per level until Close makes samples of them. Order matters, because the walk also keeps a
 * running balance of dog tags: a purchase is measured against what was held at that moment, and
 * the last balance is compared with the one the campaign reported.
 */
#include "app/ReportFigures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

namespace app {

namespace {

using Json = nlohmann::json;

// Where an attempt keeps each measure, as JSON pointers: the play telemetry's record ("play") first,
// then the older flat fields, so the report reads the output of either.
const char* const kThrows[] = {"/play/bombs/thrown", "/throws"};
const char* const kDogTags[] = {"/play/dogTags/credited", "/dogTags"};
// This and the next two have no flat field to fall back on, so an attempt without the play record
// gives no sample.
const char* const kDamageTaken[] = {"/play/damage/taken"};
const char* const kFragmentsBroken[] = {"/play/fragments/broken"};
const char* const kBurstDistance[] = {"/play/bombs/medianDistance"};
// A single pointer, since it leads to an object that AddDeaths walks; Measure accepts only
// numbers.
constexpr const char* kDeaths = "/play/deaths";  // cause -> count

// The first pointer that leads to a number wins, and a value of another kind is passed over: with
// text at /play/bombs/thrown and 7 at /throws the result is 7.
template <size_t N>
std::optional<double> Measure(const Json& object, const char* const (&pointers)[N]) {
  for (const char* pointer : pointers) {
    // contains goes first because at throws when the path is not there.
    const Json::json_pointer at(pointer);
    if (object.contains(at) && object.at(at).is_number()) return object.at(at).get<double>();
  }
  return std::nullopt;
}

// For sums, where a missing measure may count as 0. Distributions take Measure itself, or absent
// values would enter them as zeros.
template <size_t N>
int Count(const Json& object, const char* const (&pointers)[N]) {
  return static_cast<int>(Measure(object, pointers).value_or(0.0));
}

std::optional<double> NumberField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string StringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A failed attempt's causes of death; "unknown" when the attempt names none.
void AddDeaths(const Json& attempt, std::map<std::string, int>& causes) {
  // Counts deaths, not entries: {"fall": 2, "rock": 0} adds 2 to fall and leaves "unknown" alone,
  // while an empty object adds 1 to "unknown".
  int named = 0;
  const Json::json_pointer at(kDeaths);
  if (attempt.contains(at) && attempt.at(at).is_object())
    for (const auto& [cause, count] : attempt.at(at).items())
      if (count.is_number_integer() && count.get<int>() > 0) {
        causes[cause] += count.get<int>();
        named += count.get<int>();
      }
  if (named == 0) ++causes["unknown"];
}

// One campaign's walk through the levels, with the dog tags it holds reckoned from what each attempt
// collected and what each purchase cost (a campaign starts from fresh progress, with none).
struct CampaignWalk {
  // Keeps a reference, so the table must outlive the walk. One level index serves the prices, this
  // walk's levels and the figures' levels alike.
  explicit CampaignWalk(const PriceTable& table) : prices(table), levels(table.levels.size()) {}

  struct AtLevel {
    int attempts = 0, throws = 0, kills = 0, dogTags = 0;
    bool cleared = false;
  };

  // Must be called in play order. An attempt at a scene outside the table is dropped before
  // anything is counted, its dog tags included.
  void Attempt(const Json& a, ReportFigures& figures) {
    const int level = prices.LevelIndex(StringField(a, "scene"));
    if (level < 0) return;
    LevelFigures& out = figures.levels[level];
    AtLevel& here = levels[level];
    // True only at the campaign's first attempt here, so retries do not raise reached.
    if (here.attempts++ == 0) ++out.reached;
    here.throws += Count(a, kThrows);
    here.kills += static_cast<int>(NumberField(a, "killed").value_or(0.0));
    here.dogTags += Count(a, kDogTags);
    // The balance runs across levels and falls with purchases; here.dogTags is only what this
    // level gave and never falls.
    held += Count(a, kDogTags);
    if (auto v = Measure(a, kDamageTaken)) out.damageTaken.Add(*v);
    if (auto v = Measure(a, kFragmentsBroken)) out.fragmentsBroken.Add(*v);
    if (auto v = Measure(a, kBurstDistance)) out.burstDistance.Add(*v);
    const std::string outcome = StringField(a, "outcome");
    if (outcome == "fail") AddDeaths(a, out.deathCauses);
    // Only the first clear goes further. A later one still adds to the sums above, but opens no
    // second upgrade page. Outcomes fail, fail, complete end as attemptsToClear[3] with no
    // first-attempt win.
    if (outcome != "complete" || here.cleared) return;
    here.cleared = true;
    if (here.attempts == 1) ++out.firstAttemptWins;
    ++out.attemptsToClear[here.attempts];
    if (auto v = NumberField(a, "seconds")) out.secondsToClear.Add(*v);
    if (auto v = NumberField(a, "health")) out.healthLeft.Add(*v);
    UpgradePage(level, StringField(a, "skillBought"), out);
  }

  // Runs after the clearing attempt's tags have joined held, so they can be spent here. The table
  // needs a price row for the level.
  void UpgradePage(int level, const std::string& skill, LevelFigures& out) {
    out.tagsHeld.Add(held);
    const std::vector<int>& row = prices.price[level];
    // Counted before the purchase is paid: with 30 held and prices 10, 25 and 40, two skills are
    // affordable.
    out.affordable.Add(static_cast<double>(std::count_if(row.begin(), row.end(), [&](int p) { return p <= held; })));
    ++out.bought[skill.empty() ? "none" : skill];
    // Price gives -1 for a skill the table does not know, and the balance then stays as it is.
    if (const int price = prices.Price(level, skill); price > 0) held -= price;
  }

  // Called once, after the last attempt, because the ratio needs whole sums: 12 throws for 5 kills
  // give one sample of 2.4. A level without kills gives no ratio, but its dog tags are recorded
  // even when they are 0.
  void Close(ReportFigures& figures) {
    for (size_t i = 0; i < levels.size(); ++i) {
      const AtLevel& here = levels[i];
      if (here.attempts == 0) continue;
      LevelFigures& out = figures.levels[i];
      if (!here.cleared) ++out.notCleared;
      if (here.kills > 0) out.throwsPerKill.Add(static_cast<double>(here.throws) / here.kills);
      out.dogTagsEarned.Add(here.dogTags);
    }
  }

  const PriceTable& prices;
  std::vector<AtLevel> levels;
  int held = 0;
};

}  // namespace

double Distribution::Mean() const {
  return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Sorts a copy, so values keep their measured order. For 10, 20, 40, 80 and q 0.5 the position is
// 1.5, halfway from 20 to 40, which gives 30.
double Distribution::Quantile(double q) const {
  if (values.empty()) return 0.0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const size_t low = static_cast<size_t>(std::floor(at));
  // At q 1 low is already the last index, so high is held there too.
  const size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

int PriceTable::LevelIndex(const std::string& scene) const {
  const auto it = std::find(levels.begin(), levels.end(), scene);
  return it == levels.end() ? -1 : static_cast<int>(it - levels.begin());
}

// A row shorter than the skill list also gives -1, which keeps "no price" apart from a price of 0.
int PriceTable::Price(int level, const std::string& skill) const {
  const auto it = std::find(skills.begin(), skills.end(), skill);
  if (level < 0 || level >= static_cast<int>(price.size()) || it == skills.end()) return -1;
  const std::vector<int>& row = price[level];
  const size_t s = static_cast<size_t>(it - skills.begin());
  return s < row.size() ? row[s] : -1;
}

ReportFigures ReportFigures::From(const std::vector<CampaignOutcome>& campaigns, const PriceTable& prices) {
  ReportFigures figures;
  figures.skills = prices.skills;
  figures.prices = prices.price;
  figures.campaigns = static_cast<int>(campaigns.size());
  for (const std::string& scene : prices.levels) {
    // Made before any walk and in table order, so LevelIndex fits figures.levels and a level
    // nobody reached still has an entry.
    figures.levels.emplace_back();
    figures.levels.back().scene = scene;
  }
  for (const CampaignOutcome& campaign : campaigns) {
    // Such a campaign counts in campaigns but not in measured, and leaves one failure line.
    if (!campaign.document || !campaign.document->is_object()) {
      figures.failures.push_back(fmt::format("seed {}: {}", campaign.seed, campaign.error));
      continue;
    }
    const Json& doc = *campaign.document;
    ++figures.measured;
    ++figures.stops[StringField(doc, "stop")];
    // A new walk for each campaign starts the balance at 0 again.
    CampaignWalk walk(prices);
    if (const auto attempts = doc.find("attempts"); attempts != doc.end() && attempts->is_array())
      for (const Json& attempt : *attempts)
        if (attempt.is_object()) walk.Attempt(attempt, figures);
    walk.Close(figures);
    // Without a final number there is nothing to compare, and no mismatch is noted.
    if (auto final = NumberField(doc, "dogTags"); final && static_cast<int>(*final) != walk.held)
      figures.mismatches.push_back(
          fmt::format("seed {}: ends with {} dog tags, the attempts and purchases give {}", campaign.seed,
                      static_cast<int>(*final), walk.held));
  }
  return figures;
}

}  // namespace app

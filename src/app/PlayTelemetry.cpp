/*
 * Turns the raw counters of one record into derived figures, merges records, and renders a record
 * as one line of text or as ordered JSON. Both renderings take the median and the far count from
 * the same two methods, so they differ only in rounding and layout. Merging appends the raw burst
 * distances, so a median asked for afterwards covers every burst and is not a median of medians.
 */
#include "app/PlayTelemetry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace app {

namespace {

// A float turned into the shortest decimal of its meaning, so the JSON reads 0.6, not 0.6000000238.
nlohmann::ordered_json Rounded(double value, int decimals) {
  // Worked in double: 0.6f widens to about 0.60000002, times 10 rounds to 6, and 6 / 10 is the
  // double nearest to 0.6. Halves round away from zero.
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

std::optional<float> PlayTelemetry::MedianBurstDistance() const {
  if (burstDistances.empty()) return std::nullopt;
  std::vector<float> sorted = burstDistances;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  // {2, 9, 4, 5} sorts to {2, 4, 5, 9} and gives 0.5 * (4 + 5) = 4.5; with three values the middle
  // one is taken as it is. The early return for an empty list keeps n / 2 - 1 from wrapping round.
  return n % 2 ? sorted[n / 2] : 0.5f * (sorted[n / 2 - 1] + sorted[n / 2]);
}

int PlayTelemetry::FarBursts() const {
  // The comparison is strict: a burst at exactly kFarBurst is not far.
  const auto far = std::count_if(burstDistances.begin(), burstDistances.end(), [](float d) { return d > kFarBurst; });
  // A burst with no enemy left alive is beyond every one of them.
  const auto aimless = std::max<std::ptrdiff_t>(0, bombsBurst - static_cast<std::ptrdiff_t>(burstDistances.size()));
  // Six bursts with four distances, one of them 7 m, give 1 + 2 = 3.
  return static_cast<int>(far + aimless);
}

void PlayTelemetry::Add(const PlayTelemetry& o) {
  fragmentsPlaced += o.fragmentsPlaced;
  fragmentsBroken += o.fragmentsBroken;
  dogTagsDropped += o.dogTagsDropped;
  dogTagsCredited += o.dogTagsCredited;
  bombsThrown += o.bombsThrown;
  bombsBurst += o.bombsBurst;
  burstDistances.insert(burstDistances.end(), o.burstDistances.begin(), o.burstDistances.end());
  damageTaken += o.damageTaken;
  damageDealt += o.damageDealt;
  secondsUnseen += o.secondsUnseen;
  // A cause not met before starts at 0 through operator[], so the two records need not share any
  // causes.
  for (const auto& [cause, count] : o.deaths) deaths[cause] += count;
}

std::string PlayTelemetry::Format() const {
  const std::optional<float> median = MedianBurstDistance();
  std::string text = fmt::format("fragments broken {} of {}, dog tags credited {} of {}, bombs thrown {} and burst {}",
                                 fragmentsBroken, fragmentsPlaced, dogTagsCredited, dogTagsDropped, bombsThrown,
                                 bombsBurst);
  // With no distance recorded the whole bracket is left out, the far count included.
  if (median)
    text += fmt::format(" (median {:.2f} m from an enemy, {} beyond {:g} m)", *median, FarBursts(), kFarBurst);
  text += fmt::format(", damage taken {:.1f} and dealt {:.1f}, no enemy in view for {:.2f} s", damageTaken,
                      damageDealt, secondsUnseen);
  // The first cause brings the heading and later ones only a comma: two causes read ", deaths: a
  // 2, b 1", and an empty map adds nothing.
  const char* separator = ", deaths: ";
  for (const auto& [cause, count] : deaths) {
    text += fmt::format("{}{} {}", separator, cause, count);
    separator = ", ";
  }
  return text;
}

nlohmann::ordered_json PlayTelemetry::ToJson() const {
  const std::optional<float> median = MedianBurstDistance();
  // Made an object explicitly, so that a record without deaths writes {} and not null.
  nlohmann::ordered_json causes = nlohmann::ordered_json::object();
  for (const auto& [cause, count] : deaths) causes[cause] = count;
  // A missing median becomes null, so the key is there in every record. The ordered type keeps the
  // keys in the order written here.
  return {{"fragments", {{"placed", fragmentsPlaced}, {"broken", fragmentsBroken}}},
          {"dogTags", {{"dropped", dogTagsDropped}, {"credited", dogTagsCredited}, {"lost", DogTagsLost()}}},
          {"bombs",
           {{"thrown", bombsThrown},
            {"burst", bombsBurst},
            {"medianDistance", median ? Rounded(*median, 2) : nlohmann::ordered_json()},
            {"far", FarBursts()}}},
          {"damage", {{"taken", Rounded(damageTaken, 1)}, {"dealt", Rounded(damageDealt, 1)}}},
          {"secondsUnseen", Rounded(secondsUnseen, 2)},
          {"deaths", causes}};
}

}  // namespace app

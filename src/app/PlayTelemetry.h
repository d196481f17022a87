#pragma once

// What a player would have seen of a stretch of play, counted by watching the game from outside:
// the same record serves one level attempt and, summed, a whole campaign. The burst distances are
// kept one by one so that a sum still has a true median.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

struct PlayTelemetry {
  // Bursts farther than this from every living enemy missed by more than a blast's reach.
  static constexpr float kFarBurst = 5.f;

  int fragmentsPlaced = 0;
  int fragmentsBroken = 0;
  int dogTagsDropped = 0;   // value, not pieces
  int dogTagsCredited = 0;  // value added to the soldier's amount
  int bombsThrown = 0;
  int bombsBurst = 0;
  // For each burst while an enemy was alive: metres to the nearest living one. Bursts after the
  // last enemy fell have no distance.
  std::vector<float> burstDistances;
  float damageTaken = 0.f;  // health the soldier lost
  float damageDealt = 0.f;  // health the enemies lost, each down to 0 at most
  double secondsUnseen = 0.0;  // in play with enemies left and none of them on screen
  std::map<std::string, int> deaths;  // by what ended the soldier: the shot's name, or "unknown"

  // Dropped value that was never credited: fell out of the level or was left behind.
  int DogTagsLost() const { return dogTagsDropped > dogTagsCredited ? dogTagsDropped - dogTagsCredited : 0; }
  std::optional<float> MedianBurstDistance() const;
  // Bursts beyond kFarBurst of every living enemy, those with no enemy alive included.
  int FarBursts() const;
  // Sums every figure; a restarted level places its fragments again, so they count again.
  void Add(const PlayTelemetry& other);

  // One clause for the text lines: "fragments broken 3 of 60, dog tags 9 of 10 credited, ...".
  std::string Format() const;
  // Rounded to what each figure means: centimetres, tenths of health, hundredths of seconds.
  nlohmann::ordered_json ToJson() const;
};

}  // namespace app

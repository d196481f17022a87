#pragma once

#include "platform/object/Component.h"

namespace game {

class DebrisData;

// A structure whose direct children are its pre-cut fragments (BuildingFrag). Broken fragments leave
// it for the debris container, so its child count tells how much of it still stands.
class Building : public engine::Component {
  GRENADIER_OBJECT(Building, engine::Component)

 public:
  static constexpr float AUDIO_STRESS_COOLDOWN = 0.1f;
  static constexpr float AUDIO_BREAK_COOLDOWN = 0.1f;

  // Takes the fragment count here, while the building is whole, so DestroyPercent is right whenever
  // it is first read.
  void Awake() override;

  // The fragment count when first taken (at creation).
  int OriginFragCount();
  // 0 for a template; otherwise how many fragments have left the building.
  int DestroyedFragCount();
  // DestroyedFragCount / OriginFragCount; 0 for a building that never had fragments.
  float DestroyPercent();

  int fragHp = 100;
  float debrisPreserveRate = 0.f;
  engine::Ref<DebrisData> debrisData;
  bool scaleFragOnDamage = true;
  int originDebrisCount = 0;
  // Designer data of features the game does not use: damage scaling, stress and break sounds, money.
  float debrisTickTimer = 0.f;
  int curDebrisIndex = 0;
  float audioStressTimer = 0.f;
  float audioBreakTimer = 0.f;
  int moneyPerFrag = 0;
  int moneyAccum = 0;
};

}  // namespace game

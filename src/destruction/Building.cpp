/*
 * Measures how much of a structure is gone by comparing its present direct child count with one
 * taken earlier. Awake takes that first count and the reading methods work from it on each call,
 * so nothing has to report a fragment that leaves.
 */
#include "destruction/Building.h"

#include "destruction/DebrisData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(Building) {
  type.Field("fragHp", &Building::fragHp)
      .Field("debrisPreserveRate", &Building::debrisPreserveRate)
      .Field("debrisData", &Building::debrisData)
      .Field("scaleFragOnDamage", &Building::scaleFragOnDamage)
      .Field("originDebrisCount", &Building::originDebrisCount)
      .Field("debrisTickTimer", &Building::debrisTickTimer)
      .Field("curDebrisIndex", &Building::curDebrisIndex)
      .Field("audioStressTimer", &Building::audioStressTimer)
      .Field("audioBreakTimer", &Building::audioBreakTimer)
      .Field("moneyPerFrag", &Building::moneyPerFrag)
      .Field("moneyAccum", &Building::moneyAccum);
}

void Building::Awake() { OriginFragCount(); }

int Building::OriginFragCount() {
  // Zero doubles as the mark for "not counted yet": a nonzero value set through the reflected
  // field is kept, and a childless building is counted again on each call.
  if (originDebrisCount != 0) return originDebrisCount;
  originDebrisCount = static_cast<int>(gameObject().ChildCount());
  return originDebrisCount;
}

int Building::DestroyedFragCount() {
  if (gameObject().IsDormant()) return 0;
  // With 40 children at first and 30 now this gives 10, and DestroyPercent gives 0.25, a fraction
  // rather than a value out of 100.
  return OriginFragCount() - static_cast<int>(gameObject().ChildCount());
}

float Building::DestroyPercent() {
  const int origin = OriginFragCount();
  if (origin == 0) return 0.f;
  return static_cast<float>(DestroyedFragCount()) / static_cast<float>(origin);
}

}  // namespace game

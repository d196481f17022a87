/*
 * Reads and writes one integer in the current runtime's preference store and keeps no copy of its
 * own.
 */
#include "core/DogTagSaveData.h"

#include "platform/runtime/Runtime.h"
#include "platform/services/PreferenceStore.h"

namespace game {

const std::string DogTagSaveData::key = "Coin";

void DogTagSaveData::Set(int coin) {
  engine::Runtime::Current().prefs().SetInt(key, coin);
}

int DogTagSaveData::Get() {
  return engine::Runtime::Current().prefs().GetInt(key, 0);
}

}  // namespace game

#pragma once

#include <string>

namespace game {

// The dog tags owned (the currency): the int "Coin" of the preference store, 0 when absent.
class DogTagSaveData {
 public:
  static void Set(int coin);
  static int Get();

  DogTagSaveData() = delete;

 private:
  static const std::string key;  // "Coin"
};

}  // namespace game

#pragma once

#include <string>

namespace game {

// Names of the events the game sends over the event bus.
struct Events {
  static const std::string GAME_STATE_CHANGED;
  static const std::string INPUT_POINTER_DOWN;
  static const std::string INPUT_POINTER_UP;
  static const std::string INPUT_POINTER_MOVE;
  static const std::string DOG_TAG_AMOUNT_CHANGED;
  static const std::string ENEMY_COUNT_CHANGED;
};

}  // namespace game

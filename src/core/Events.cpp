/*
 * Defines each event name once, so that code using an event can share the constant rather than
 * repeat a string.
 */
#include "core/Events.h"

namespace game {

const std::string Events::GAME_STATE_CHANGED = "game_state_changed";
const std::string Events::INPUT_POINTER_DOWN = "input_pointer_down";
const std::string Events::INPUT_POINTER_UP = "input_pointer_up";
const std::string Events::INPUT_POINTER_MOVE = "input_pointer_move";
const std::string Events::DOG_TAG_AMOUNT_CHANGED = "dog_tag_amount_changed";
const std::string Events::ENEMY_COUNT_CHANGED = "enemy_count_changed";

}  // namespace game

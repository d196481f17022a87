/*
 * Answers a character's movement and jump queries straight from the runtime's input at the moment
 * of each call, keeping no state; Space is the jump key.
 */
#include "platform/character/KeyboardCharacterInput.h"

#include "platform/input/Input.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(KeyboardCharacterInput) {}

float KeyboardCharacterInput::HorizontalAxis() const { return runtime().input().GetAxisRaw("Horizontal"); }
float KeyboardCharacterInput::VerticalAxis() const { return runtime().input().GetAxisRaw("Vertical"); }
bool KeyboardCharacterInput::JumpPressed() const { return runtime().input().GetKeyDown(KeyCode::Space); }

}  // namespace engine

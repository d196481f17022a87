/*
 * Exposes the four transitions as named operations; they are virtual, so the concrete tween's
 * override runs.
 */
#include "tween/Tweenable.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(Tweenable) {
  type.Operation("In", &Tweenable::In)
      .Operation("Out", &Tweenable::Out)
      .Operation("ForceIn", &Tweenable::ForceIn)
      .Operation("ForceOut", &Tweenable::ForceOut);
}

}  // namespace game

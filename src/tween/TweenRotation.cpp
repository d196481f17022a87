/*
 * Rotates an object through its local Euler angles, interpolating each axis as a plain number.
 * Start applies the start state, which is in by default, and a change of state starts a transition
 * whose steps come back through SetValue. The completion handlers fire their events and leave the
 * state as it is.
 */
#include "tween/TweenRotation.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenRotation) {
  ReflectValues(type);
  type.Field("x", &TweenRotation::x)
      .Field("y", &TweenRotation::y)
      .Field("z", &TweenRotation::z)
      .Field("relative", &TweenRotation::relative)
      .Field("ignoreTimeScale", &TweenRotation::ignoreTimeScale);
  ReflectEvents(type);
}

TweenRotation::TweenRotation() { startState = true; }

void TweenRotation::Start() { ForceSetState(startState); }

void TweenRotation::SetState(bool value) {
  if (value == state) return;
  state = value;
  Transition(value, Duration(value, externalTimeIn, externalTimeOut), ignoreTimeScale);
}

engine::Transform& TweenRotation::Trans() {
  if (!trans) trans = &transform();
  return *trans;
}

engine::Vector3 TweenRotation::OriginRot() {
  if (!originRotSetted) {
    // Taken before SetValue's first relative write, so offsets do not pile up: an origin of 30 and
    // a value of 90 give 120 on each write.
    originRot = Trans().LocalEulerAngles();
    originRotSetted = true;
  }
  return originRot;
}

void TweenRotation::SetValue(const engine::Vector3& value) {
  curValue = value;
  const engine::Vector3 origin = relative ? OriginRot() : engine::Vector3(0.f);
  Trans().SetLocalEulerAngles(tweening::Masked(Trans().LocalEulerAngles(), value, origin, glm::bvec3(x, y, z)));
}

void TweenRotation::OnInComplete() { onInComplete.Invoke(); }
void TweenRotation::OnOutComplete() { onOutComplete.Invoke(); }

}  // namespace game

/*
 * Animates one named shader property by editing the renderer's property block. Awake finds the
 * renderer, Start applies the start state unless SetState was called earlier, and SetValue reads
 * the block, changes one entry and sets it back. The completion methods settle the state and fire
 * the events.
 */
#include "tween/TweenMPB.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenMPB) {
  type.Field("valueType", &TweenMPB::valueType).Field("valueName", &TweenMPB::valueName);
  ReflectValues(type);
  type.Field("activeWhenIn", &TweenMPB::activeWhenIn)
      .Field("destroyWhenOut", &TweenMPB::destroyWhenOut)
      .Field("disactiveWhenOut", &TweenMPB::disactiveWhenOut)
      .Field("ignoreTimeScale", &TweenMPB::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenMPB::triggerOutWhenInComplete);
  ReflectEvents(type);
}

void TweenMPB::Awake() {
  renderer = GetComponent<engine::Renderer>();
  if (auto* r = renderer.Get()) r->GetPropertyBlock(mpb);
}

void TweenMPB::Start() {
  if (!ignoreStartState) ForceSetState(startState);
}

void TweenMPB::SetState(bool value) {
  ignoreStartState = true;
  if (value == state) return;
  if (activeWhenIn) gameObject().SetActive(true);
  state = value;
  Transition(value, Duration(value, externalTimeIn, externalTimeOut), ignoreTimeScale);
}

void TweenMPB::SetValue(const engine::Vector4& value) {
  curValue = value;
  // The renderer is looked up only in Awake, so a value set earlier is kept in curValue but
  // reaches no renderer.
  engine::Renderer* r = renderer.Get();
  if (!r) return;
  // Start from the renderer's block, so other properties set on it survive.
  r->GetPropertyBlock(mpb);
  // Float uses x alone: (0.5, 0, 0, 1) writes 0.5. Color and Vector both take the other branch.
  if (valueType == ValueType::Float) mpb.SetFloat(valueName, value.x);
  else mpb.SetColor(valueName, value);
  r->SetPropertyBlock(mpb);
}

void TweenMPB::OnInComplete() {
  state = true;
  onInComplete.Invoke();
  if (triggerOutWhenInComplete) Out();
}

void TweenMPB::OnOutComplete() {
  state = false;
  onOutComplete.Invoke();
  // Listeners run before the object is handed over for destruction or deactivation.
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
}

}  // namespace game

/*
 * Scales an object between two states and, when its parent lays out its children horizontally,
 * rebuilds that layout after each write. Awake finds the parent's rectangle and applies the start
 * state. A change of state stops the running tween, activates the object if asked and starts a
 * transition; its completion fires an event and may then chain into Out or dismiss the object.
 */
#include "tween/TweenScale.h"

#include "platform/object/Reflection.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"

namespace game {

GRENADIER_REFLECT(TweenScale) {
  ReflectValues(type);
  type.Field("x", &TweenScale::x)
      .Field("y", &TweenScale::y)
      .Field("z", &TweenScale::z)
      .Field("relative", &TweenScale::relative)
      .Field("activeWhenIn", &TweenScale::activeWhenIn)
      .Field("disactiveWhenOut", &TweenScale::disactiveWhenOut)
      .Field("destroyWhenOut", &TweenScale::destroyWhenOut)
      .Field("ignoreTimeScale", &TweenScale::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenScale::triggerOutWhenInComplete);
  ReflectEvents(type);
}

TweenScale::TweenScale() { valueIn = {1.f, 1.f, 0.f}; }  // z is 0 by default, not 1

void TweenScale::Awake() {
  rectTransform = GetComponent<engine::RectTransform>();
  if (rectTransform) {
    // Just the direct parent is checked, and only here, so an object moved to another parent later
    // does not pick up that parent's layout.
    engine::GameObject* parent = gameObject().Parent();
    if (parent && parent->GetComponent<engine::HorizontalLayoutGroup>())
      layoutGroup = parent->GetComponent<engine::RectTransform>();
  }
  // Comes last because SetValue needs layoutGroup to rebuild the parent's layout for the start
  // scale.
  ForceSetState(startState);
}

void TweenScale::SetState(bool value) {
  if (value == state) return;
  state = value;
  tween.Kill();
  if (value && activeWhenIn) gameObject().SetActive(true);
  Transition(value, Duration(value), ignoreTimeScale);
}

engine::Vector3 TweenScale::OriginScale() {
  if (!originScaleSetted) {
    originScale = transform().LocalScale();
    originScaleSetted = true;
  }
  return originScale;
}

void TweenScale::SetValue(const engine::Vector3& value) {
  curValue = value;
  const engine::Vector3 origin = relative ? OriginScale() : engine::Vector3(0.f);
  transform().SetLocalScale(tweening::Masked(transform().LocalScale(), value, origin, glm::bvec3(x, y, z)));
  // Follows the scale write so that the rebuild sees the new scale.
  if (auto* group = layoutGroup.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*group);
}

// The completion steps leave `state` as the State write set it.
void TweenScale::OnInComplete() {
  onInComplete.Invoke();
  // tweening::Out returns at once when state is false, so a listener that has already set the
  // state to out makes this call do nothing.
  if (triggerOutWhenInComplete) Out();
}

void TweenScale::OnOutComplete() {
  onOutComplete.Invoke();
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
}

}  // namespace game

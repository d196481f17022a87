/*
 * Plays a list of poses as a coroutine. For each neighbouring pair the tweens get the first pose
 * as their out value and the second as their in value, then run while the routine waits for the
 * first pose's time. After the last pair the object is destroyed.
 */
#include "ui/UIHudItem.h"

#include <string>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenPosition.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT_STRUCT_NAMED(UIHudItem::StepInfo, UIHudItem_StepInfo) {
  type.Field("alpha", &UIHudItem::StepInfo::alpha)
      .Field("scale", &UIHudItem::StepInfo::scale)
      .Field("offset", &UIHudItem::StepInfo::offset)
      .Field("ease", &UIHudItem::StepInfo::ease)
      .Field("time", &UIHudItem::StepInfo::time);
}

GRENADIER_REFLECT(UIHudItem) {
  type.Field("text", &UIHudItem::text).Field("audio", &UIHudItem::audio).Field("stepInfos", &UIHudItem::stepInfos);
}

void UIHudItem::SetPoint(int value) {
  point = value;
  if (engine::Text* label = text.Get()) label->SetText("+ " + std::to_string(value));
}

void UIHudItem::In() {
  if (AudioData* sound = audio.Get()) sound->Play();
  StartRoutine(PlayAnimation());
}

engine::Routine UIHudItem::PlayAnimation() {
  // Held as Refs and checked at each step, since a component may disappear during a wait.
  const engine::Ref<TweenAlpha> alpha(GetComponent<TweenAlpha>());
  const engine::Ref<TweenScale> scale(GetComponent<TweenScale>());
  const engine::Ref<TweenPosition> position(GetComponent<TweenPosition>());
  // Written as i + 1 < size() because size() - 1 would wrap round on an empty list. Three poses
  // make two steps; with one or none the loop is skipped and the routine goes straight to Destroy.
  for (size_t i = 0; i + 1 < stepInfos.size(); ++i) {
    const StepInfo a = stepInfos[i], b = stepInfos[i + 1];
    if (TweenAlpha* t = alpha.Get()) {
      t->valueOut = a.alpha;
      t->valueIn = b.alpha;
      t->timeIn = a.time;
      t->easeIn = a.ease;
      t->ForceIn();
    }
    if (TweenPosition* t = position.Get()) {
      t->valueOut = engine::Vector3(a.offset, 0.f);
      t->valueIn = engine::Vector3(b.offset, 0.f);
      t->timeIn = a.time;
      t->easeIn = a.ease;
      t->ForceSetState(false);
      t->In();
    }
    if (TweenScale* t = scale.Get()) {
      t->valueOut = engine::Vector3(a.scale);
      t->valueIn = engine::Vector3(b.scale);
      t->timeIn = a.time;
      t->easeIn = a.ease;
      t->ForceIn();
    }
    co_await engine::WaitForSecondsRealtime(a.time);
  }
  runtime().Destroy(gameObject());
}

}  // namespace game

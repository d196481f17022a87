/*
 * Remembers the alpha its object starts with and writes each curve value to the canvas group and
 * image. The base class runs the clock and calls Apply and OnEnd, so Awake has to fill the
 * references before the first evaluation in Start.
 */
#include "fx/FXAlphaCurve.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace game {

GRENADIER_REFLECT(FXAlphaCurve) {
  type.Field("mutiplier", &FXAlphaCurve::mutiplier).Field("destroyWhenComplete", &FXAlphaCurve::destroyWhenComplete);
}

void FXAlphaCurve::Awake() {
  canvasGrounp = engine::Ref<engine::CanvasGroup>(GetComponent<engine::CanvasGroup>());
  image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
  if (canvasGrounp) originValue = canvasGrounp->Alpha();
  if (image) originValue = image->GetColor().a;
}

void FXAlphaCurve::Apply() {
  // With a starting alpha of 0.8, a curve value of 0.5 gives 0.4; with mutiplier off, 0.5 is
  // written as it is.
  const float value = curValue * (mutiplier ? originValue : 1.f);
  if (engine::CanvasGroup* group = canvasGrounp.Get()) group->SetAlpha(value);
  if (engine::Image* target = image.Get()) {
    engine::Color color = target->GetColor();
    color.a = value;
    target->SetColor(color);
  }
}

void FXAlphaCurve::OnEnd() {
  if (destroyWhenComplete) runtime().Destroy(gameObject());
}

}  // namespace game

#pragma once

#include <functional>
#include <string>

#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Renderer.h"
#include "tween/TweenCore.h"

namespace game {

// Animates one shader property of its object's renderer through the renderer's property block, as a
// float (the value's first component) or a colour (all four).
class TweenMPB : public TweenCore<TweenMPB, engine::Vector4> {
  GRENADIER_OBJECT(TweenMPB, engine::Component)

 public:
  enum class ValueType { Float = 0, Color = 1, Vector = 2 };
  using ExternalTimeDelegate = std::function<float()>;

  ValueType valueType = ValueType::Float;
  std::string valueName;  // the shader property
  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool destroyWhenOut = false;
  bool disactiveWhenOut = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;
  ExternalTimeDelegate externalTimeIn;
  ExternalTimeDelegate externalTimeOut;

  void Awake() override;
  void Start() override;

  // Also marks the state as chosen, so the start state no longer overrides it.
  void SetState(bool value);
  void SetValue(const engine::Vector4& value);
  float TimeIn() const { return timeIn; }
  void SetTimeIn(float seconds) { timeIn = seconds; }
  float TimeOut() const { return timeOut; }
  void SetTimeOut(float seconds) { timeOut = seconds; }
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Ref<engine::Renderer> renderer;
  engine::MaterialPropertyBlock mpb;
  bool ignoreStartState = false;
};

GRENADIER_ENUM(TweenMPB::ValueType, {"Float", 0}, {"Color", 1}, {"Vector", 2})

}  // namespace game

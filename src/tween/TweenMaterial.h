#pragma once

#include "platform/object/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace game {

// Swaps its object's mesh-renderer material between an in and an out material, at once (no tween).
class TweenMaterial : public engine::Component {
  GRENADIER_OBJECT(TweenMaterial, engine::Component)

 public:
  engine::Ref<engine::Material> valueIn;
  engine::Ref<engine::Material> valueOut;
  bool startState = true;
  bool state = false;

  void Start() override;

  bool State() const { return state; }
  void SetState(bool value);
  void In();
  void Out();
  void ForceIn();
  void ForceOut();
  void ForceSetState(bool value);
  void Switch();
  // The object's mesh renderer, looked up on first use and again while absent.
  engine::MeshRenderer* Renderer();

 private:
  void Apply(bool in);

  engine::Ref<engine::MeshRenderer> renderer;
};

}  // namespace game

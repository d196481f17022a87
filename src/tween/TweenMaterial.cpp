/*
 * Switches a mesh renderer between two materials with no timing or events. SetState and the
 * methods built on it act only on a change of state, while ForceSetState applies the material
 * regardless; both end in Apply.
 */
#include "tween/TweenMaterial.h"

#include "platform/object/Reflection.h"
#include "tween/TweenProtocol.h"

namespace game {

GRENADIER_REFLECT(TweenMaterial) {
  type.Field("valueIn", &TweenMaterial::valueIn)
      .Field("valueOut", &TweenMaterial::valueOut)
      .Field("startState", &TweenMaterial::startState)
      .Field("state", &TweenMaterial::state)
      .Operation("In", &TweenMaterial::In)
      .Operation("Out", &TweenMaterial::Out)
      .Operation("ForceIn", &TweenMaterial::ForceIn)
      .Operation("ForceOut", &TweenMaterial::ForceOut)
      .Operation("Switch", &TweenMaterial::Switch);
}

// Forced because startState may equal the current state: with both false, SetState would return
// without applying valueOut.
void TweenMaterial::Start() { ForceSetState(startState); }

void TweenMaterial::SetState(bool value) {
  if (value == state) return;
  state = value;
  Apply(value);
}

void TweenMaterial::In() {
  if (!state) SetState(true);
}

void TweenMaterial::Out() {
  if (state) SetState(false);
}

void TweenMaterial::ForceSetState(bool value) {
  state = value;
  Apply(value);
}

void TweenMaterial::ForceIn() { tweening::ForceIn(*this); }
void TweenMaterial::ForceOut() { tweening::ForceOut(*this); }
void TweenMaterial::Switch() { SetState(!state); }

engine::MeshRenderer* TweenMaterial::Renderer() {
  if (!renderer) renderer = GetComponent<engine::MeshRenderer>();
  return renderer.Get();
}

void TweenMaterial::Apply(bool in) {
  // Without a renderer the state still changes, but no material is set, and a renderer added later
  // gets one only at the next Apply.
  if (engine::MeshRenderer* r = Renderer()) r->SetMaterial((in ? valueIn : valueOut).Get());
}

}  // namespace game

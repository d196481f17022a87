/*
 * Switches a character between animated and physical by writing flags to the bodies in one list.
 * SetEnableRagdoll drives the change: it goes through SetIsKinematic and SetIsTrigger, toggles the
 * components that animate, then drops props through DetachProps or shows them again. FindObjects
 * fills the list that these writes and RemoveAll walk, so with an empty list a switch reaches no
 * bone. Lists are copied or re-read by index because calls made along the way can change them.
 */
#include "fx/FXRagdoll.h"

#include "fx/FXUtils.h"
#include "platform/animation/Animator.h"
#include "platform/animation/RigBuilder.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXRagdoll) {
  type.Field("animator", &FXRagdoll::animator)
      .Field("rigBuilder", &FXRagdoll::rigBuilder)
      .Field("rigidbodies", &FXRagdoll::rigidbodies)
      .Field("detachableObjects", &FXRagdoll::detachableObjects)
      .Field("rigRoot", &FXRagdoll::rigRoot)
      .Operation("FindObjects", &FXRagdoll::FindObjects)
      .Operation("RemoveAll", &FXRagdoll::RemoveAll);
}

void FXRagdoll::SetIsKinematic(bool value) {
  isKinematic = value;
  ForEachBody([value](engine::Rigidbody& body) { body.SetIsKinematic(value); });
}

void FXRagdoll::SetIsTrigger(bool value) {
  isTrigger = value;
  ForEachBody([value](engine::Rigidbody& body) {
    if (auto* collider = body.GetComponent<engine::Collider>()) collider->SetIsTrigger(value);
  });
}

void FXRagdoll::SetLayerName(const std::string& value) {
  layerName = value;
  const int layer = runtime().physicsSettings().NameToLayer(value);
  if (layer < 0) return;
  ForEachBody([layer](engine::Rigidbody& body) { body.gameObject().SetLayer(layer); });
}

void FXRagdoll::SetCollisionDetecionMode(engine::CollisionDetectionMode value) {
  collisionDetecionMode = value;
  ForEachBody([value](engine::Rigidbody& body) { body.SetCollisionDetectionMode(value); });
}

// An unchanged value is not filtered out, so a repeated call writes every flag again. The call
// also replaces whatever SetIsKinematic and SetIsTrigger were given before.
void FXRagdoll::SetEnableRagdoll(bool value) {
  engine::Ref<FXRagdoll> self(this);
  enableRagdoll = value;
  SetIsKinematic(!value);
  SetIsTrigger(!value);
  if (engine::Animator* a = animator.Get()) a->SetEnabled(!value);
  if (engine::RigBuilder* rig = rigBuilder.Get()) rig->SetEnabled(!value);
  // The calls above may end with this component destroyed; the reference then reads null and no
  // member may be touched.
  if (!self) return;
  if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(!value);
  if (value) {
    DetachProps();
    return;
  }
  // Only the originals are shown again. The dropped copies are not recorded anywhere, so they stay
  // where they fell.
  const auto props = detachableObjects;
  for (const auto& prop : props)
    if (engine::GameObject* o = prop.Get()) o->SetActive(true);
}

void FXRagdoll::DetachProps() {
  engine::Runtime& rt = runtime();
  const auto props = detachableObjects;
  for (const auto& ref : props) {
    engine::GameObject* prop = ref.Get();
    if (!prop) continue;  // a prop destroyed meanwhile has nothing left to drop
    // Of three props with the second inactive, only the first can drop. A repeated switch also
    // ends here while the first droppable prop is still hidden, so it makes no second copy.
    if (!prop->ActiveSelf()) return;
    // A prop without a body cannot fall; it stays on the character rather than ending the switch.
    if (!prop->GetComponent<engine::Rigidbody>()) continue;
    const engine::Transform& from = prop->transform();
    const engine::Vector3 position = from.Position();
    const engine::Quaternion rotation = from.Rotation();
    // The world scale becomes the copy's local scale, which keeps the size for a copy without a
    // parent: local scale 1 under a bone scaled by 2 gives 2.
    const engine::Vector3 scale = from.LossyScale();
    engine::GameObject& copy = rt.Instantiate(*prop, position, rotation);
    // The copy must not keep its own effect timers, as auto-destroy would remove it from the
    // scene.
    if (auto* fx = copy.GetComponent<FXUtils>()) rt.Destroy(*fx);
    if (auto* body = copy.GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
    copy.transform().SetPositionAndRotation(position, rotation);
    copy.transform().SetLocalScale(scale);
    // Looked up again because creating the copy may have destroyed the original.
    if (engine::GameObject* still = ref.Get()) still->SetActive(false);
  }
}

void FXRagdoll::FindObjects() {
  const engine::Transform* root = rigRoot.Get();
  if (!root) return;
  // Cleared only once a root is known, so a call without rigRoot keeps the existing list.
  rigidbodies.clear();
  // Pre-order over the active part of the tree, kept on an explicit stack.
  std::vector<const engine::GameObject*> stack{&root->gameObject()};
  while (!stack.empty()) {
    const engine::GameObject* o = stack.back();
    stack.pop_back();
    for (engine::Rigidbody* body : o->GetComponents<engine::Rigidbody>()) rigidbodies.emplace_back(body);
    // Children are pushed last to first so that the first is popped next: for A and B, A's whole
    // subtree comes before B. An inactive child is never pushed, which leaves out everything below
    // it.
    for (size_t i = o->ChildCount(); i-- > 0;)
      if (o->Child(i).ActiveSelf()) stack.push_back(&o->Child(i));
  }
  if (!animator) animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void FXRagdoll::RemoveAll() {
  engine::Runtime& rt = runtime();
  // Copies first: destroying reaches physics, and nothing here may hold the list across that.
  const std::vector<engine::Ref<engine::Rigidbody>> bodies = rigidbodies;
  for (const auto& ref : bodies) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    engine::Ref<engine::GameObject> bone(&body->gameObject());
    if (auto* collider = bone->GetComponent<engine::Collider>()) rt.Destroy(*collider);
    if (!bone) continue;
    // The joint goes before the body because it acts through the body on its own object.
    if (auto* joint = bone->GetComponent<engine::CharacterJoint>()) rt.Destroy(*joint);
    if (engine::Rigidbody* still = ref.Get()) rt.Destroy(*still);
  }
}

}  // namespace game

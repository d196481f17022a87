/*
 * Carries a dropped pickup from spawn to credit. Start grows it in at a random heading, and Update
 * spins it and runs the reject timer. Once SetCollecter has stored a soldier, each Update pulls
 * the item towards the collect point, and inside the threshold it calls Player::Collect and
 * destroys the object.
 */
#include "player/Item.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT(Item) {
  // "type" names the component in content, so the kind is written as "itemType".
  type.Field("itemType", &Item::type).Field("amount", &Item::amount).Field("backpackItemPrefab", &Item::backpackItemPrefab);
}

Player* Item::Collecter() const {
  return collecter.Get();
}

void Item::SetCollecter(Player* player) {
  collecter = player;
  if (!player) return;
  if (auto* body = GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
  if (auto* shrink = GetComponent<TweenScale>()) shrink->Out();
}

void Item::Start() {
  if (auto* grow = GetComponent<TweenScale>()) grow->In();
  transform().SetRotation(engine::math::Euler(0.f, runtime().random().Range(0.f, 360.f), 0.f));
}

void Item::Update() {
  // Set once the item is credited, so a further Update before removal cannot credit it twice.
  if (destroyed) return;
  const float dt = runtime().time().deltaTime;
  if (rejectTimer < REJECT_TIME) rejectTimer += dt;
  transform().Rotate(engine::Vector3(0.f, SPIN_SPEED * dt, 0.f), engine::Space::Self);
  if (Player* player = collecter.Get()) {
    const engine::GameObject* point = player->itemCollectPos.Get();
    const engine::Vector3 c = point ? point->transform().Position() : player->transform().Position();
    // Each frame covers a share of the remaining gap: at dt 0.02 that is 10 × 0.02 = 20%, so the
    // glide slows as it closes in.
    transform().SetPosition(engine::math::Lerp(transform().Position(), c, COLLECTED_MOVE_LERP * dt));
    if (engine::math::Distance(transform().Position(), c) < COLLECTED_THRESHOLD) {
      engine::Ref<Item> self(this);
      player->Collect(*this);
      destroyed = true;
      if (self) runtime().Destroy(gameObject());
      return;
    }
  }
  if (transform().Position().y < FALL_OUT_HEIGHT) runtime().Destroy(gameObject());
}

}  // namespace game

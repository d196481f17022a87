#pragma once

#include "platform/object/Component.h"
#include "platform/object/LayerMask.h"
#include "platform/object/Transform.h"

namespace game {

// An enemy's line of sight to the soldier: a ray from the head that must reach the soldier first,
// within the horizontal field of view.
class EnemyRaycaster : public engine::Component {
  GRENADIER_OBJECT(EnemyRaycaster, engine::Component)

 public:
  static constexpr float SIGHT_DISTANCE = 50.f;

  engine::Ref<engine::Transform> head;
  float fov = 180.f;
  engine::LayerMask layermask{0xffffffffu};

  // Triggers never block or count as the soldier: a sensing sphere on the soldier's layer would
  // otherwise be "seen" through the wall inside it.
  bool HasSightOfPlayer() const;
};

}  // namespace game

#include "destruction/Debris.h"

#include <algorithm>

#include "core/VectorUtils.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(Debris) {}

const engine::Vector2 Debris::LIFE_TIME{1.f, 5.f};

void Debris::Start() {
  lifeTime = VectorUtils::Random(LIFE_TIME);
  originScale = transform().LocalScale();
}

void Debris::Update() {
  const float dt = runtime().time().deltaTime;
  if (!isShrinking) {
    lifeTimer += dt;
    if (lifeTimer > lifeTime) isShrinking = true;
    return;
  }
  shrinkTimer += dt;
  if (shrinkTimer > SHRINK_TIME) runtime().Destroy(gameObject());
  // Held at zero in the last frame rather than turned inside out by the overshoot.
  transform().SetLocalScale(originScale * std::max(0.f, 1.f - shrinkTimer));
}

}  // namespace game

/*
 * Turns contact callbacks into lines of text in one process-wide list, which Count searches for
 * whole entries, so a partial name matches nothing.
 */
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine::testing_physics {

GRENADIER_REFLECT(ContactRecorder) {}

std::vector<std::string>& ContactRecorder::Journal() {
  static std::vector<std::string> journal;
  return journal;
}

int ContactRecorder::Count(const std::string& entry) {
  return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
}

void ContactRecorder::OnTriggerEnter(Collider& other) {
  Journal().push_back(gameObject().Name() + ".Enter:" + other.gameObject().Name());
}

void ContactRecorder::OnTriggerExit(Collider& other) {
  Journal().push_back(gameObject().Name() + ".Exit:" + other.gameObject().Name());
}

void ContactRecorder::OnCollisionEnter(const Collision& collision) {
  Journal().push_back(gameObject().Name() + ".Collision:" + collision.gameObject().Name());
  lastCollision = collision;
  // The negative start value means no collision yet. Later collisions leave this time alone, while
  // lastCollision is overwritten by each one.
  if (firstCollisionTime < 0.0) firstCollisionTime = runtime().time().fixedTime;
}

}  // namespace engine::testing_physics

/*
 * Reaches the other side's object and Transform through its collider, so the collider must still
 * exist.
 */
#include "platform/physics/Collision.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"

namespace engine {

GameObject& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->transform(); }

}  // namespace engine

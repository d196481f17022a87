#pragma once

#include <functional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"
#include "platform/object/LayerMask.h"
#include "platform/object/Ref.h"

namespace engine {

class CharacterInputSource;
class Collider;
class Transform;

// A solid shape that stops a character, in world space.
struct CharacterObstacle {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 center{0.f};            // box and sphere
  Quaternion rotation{1, 0, 0, 0};  // box
  Vector3 halfExtents{0.5f};      // box
  float radius = 0.5f;            // sphere, capsule
  Vector3 a{0.f}, b{0.f};         // capsule: the ends of its core segment

  // The obstacle of a collider as it stands now.
  static CharacterObstacle FromCollider(const Collider& collider);
};

// Moves its object on the ground plane (world x/z; height is left as it is) from its input source's
// axes at MoveSpeed() units per second, and turns `movementRoot` towards the direction of the input.
// The character is a vertical capsule (`radius`, `height`, `center` from the object's position); it
// slides along and is stopped by solid colliders that are static or kinematic, on layers that collide
// with its own layer and are in `collisionMask`. Triggers, dynamic bodies and the character's own
// colliders (on its object and below) do not stop it. The object's own Rigidbody, if any, should be
// kinematic: the mover sets the Transform.
class CharacterMover : public Component {
  GRENADIER_OBJECT(CharacterMover, Component)

 public:
  float MoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(float speed) { moveSpeed_ = speed; }
  // The input source: `inputSource` when set, else the first CharacterInputSource on the object, its
  // children or its parents.
  CharacterInputSource* InputSource() const;
  // The last frame's requested direction (length up to 1) and the distance actually moved.
  Vector3 InputDirection() const { return inputDirection_; }
  Vector3 Velocity() const { return velocity_; }

  // Moves by `displacement` (its height part is dropped) with the collision rules above.
  void Move(const Vector3& displacement);

  // Where the obstacles come from; by default the physics system's colliders near the character.
  using ObstacleSource = std::function<void(const Vector3& center, float radius, std::vector<CharacterObstacle>& out)>;
  void SetObstacleSource(ObstacleSource source) { obstacleSource_ = std::move(source); }

  void Update() override;

  Ref<Transform> movementRoot;
  Ref<CharacterInputSource> inputSource;
  float turnSpeed = 720.f;  // degrees per second; 0 turns at once
  float radius = 0.5f;
  float height = 2.f;
  Vector3 center{0.f, 1.f, 0.f};
  LayerMask collisionMask{0xffffffffu};

 private:
  void CollectObstacles(const Vector3& around, float reach, std::vector<CharacterObstacle>& out) const;
  // Pushes the capsule out of the obstacles along the ground plane; returns the correction.
  Vector3 Resolve(const Vector3& position, const std::vector<CharacterObstacle>& obstacles) const;

  float moveSpeed_ = 5.f;
  Vector3 inputDirection_{0.f};
  Vector3 velocity_{0.f};
  ObstacleSource obstacleSource_;
  std::vector<CharacterObstacle> obstacles_;
  mutable ColliderList nearby_;  // the overlap query's buffer, kept to spare a steady frame allocations
};

}  // namespace engine

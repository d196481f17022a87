#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/math/Math.h"

namespace app {

// What the autopilot sees of a level in one frame, as a player sees the screen.
struct FieldView {
  engine::Vector3 soldier{0.f};
  engine::Vector3 facing{0.f, 0.f, 1.f};  // the soldier's forward direction
  float health = 1.f;                     // of the soldier's maximum, 0..1
  bool underFire = false;                 // the soldier lost health a moment ago
  float range = 15.f;                     // the soldier's throwing range
  float fov = 90.f;                       // the soldier's targeting cone, in degrees
  std::vector<engine::Vector3> enemies;   // the living ones
  std::optional<engine::Vector3> portal;  // when it is open
  bool itemsPending = false;              // dropped dog tags still on their way to the soldier
};

// Where to push the stick: towards the nearest living enemy until it is in range and in the
// soldier's view, away from the enemies when hurt and under fire from beyond its reach, then, once
// the dropped dog tags are in, into the portal. Routes go
// over the navigation mesh, so buildings are walked around rather than into. Pure decisions on
// what it is shown; the caller turns the answer into a finger on the joystick.
class Steering {
 public:
  // A route over the navigation mesh from the first point to the second, written into the last
  // (handed over empty, with the previous route's storage): its corners, start included; left empty
  // when there is none (the straight line is taken then).
  using PathFinder =
      std::function<void(const engine::Vector3&, const engine::Vector3&, std::vector<engine::Vector3>& route)>;

  static constexpr float kRetreatHealth = 0.35f;  // below this, fire from beyond reach is avoided
  static constexpr float kEngageShare = 0.8f;    // of the range: close enough to stop and throw
  static constexpr float kAimSlack = 0.6f;       // of half the cone: facing well enough to stop
  static constexpr float kRepathSeconds = 0.25f;
  static constexpr float kCornerReached = 0.6f;

  explicit Steering(PathFinder finder) : finder_(std::move(finder)) {}

  // The ground direction (x, z) for this frame, length 0 (let go) to 1.
  engine::Vector2 Decide(const FieldView& view, float deltaTime);

  enum class Intent { Idle, Approach, Hold, Retreat, Portal };
  Intent LastIntent() const { return intent_; }

 private:
  engine::Vector2 Follow(const engine::Vector3& from, const engine::Vector3& to, float deltaTime);

  PathFinder finder_;
  Intent intent_ = Intent::Idle;
  std::vector<engine::Vector3> path_;
  engine::Vector3 pathGoal_{0.f};
  float repathTimer_ = 0.f;
};

}  // namespace app

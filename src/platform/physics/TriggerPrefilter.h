#pragma once

// A trigger pair's answer without the narrow phase when the shapes make it plain. Most trigger
// candidates are a sphere or capsule against a box or capsule whose boxes meet while the shapes are
// well apart (or well inside each other); Bullet's closest-point test runs GJK on each, which was
// most of the trigger cost. The answer here is given only when the distance between the shapes, as
// Bullet's convex test sees them (a core point, segment or box grown by its margin), is known (exactly,
// or for a segment and a box within bounds) to lie beyond a tolerance far above GJK's error from the
// contact boundary; every other pair, and every
// shape kind not handled, goes to Bullet as before, so the contacts found are the same. Internal to
// src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

namespace engine {

enum class QuickOverlap { Apart, Touching, Unknown };

QuickOverlap PrefilterTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other);

}  // namespace engine

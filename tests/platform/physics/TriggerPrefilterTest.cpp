/*
 * Checks the quick overlap test for trigger pairs against Bullet's own narrow-phase answer. The
 * first test places pairs of shapes in thousands of random poses, asks the prefilter, and whenever
 * it gives a definite answer asks Bullet the same question through a small collision world. The
 * second confirms that shape pairs outside its scope come back as Unknown. Unknown is allowed for
 * any pose, but a definite answer must match Bullet.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>

#include "platform/physics/TriggerPrefilter.h"

namespace engine {
namespace {

// Bullet's own answer for a pair, as the trigger tracker asks it: any closest point at or inside contact.
struct AnyContact : btCollisionWorld::ContactResultCallback {
  // Stays false when Bullet reports no point at all.
  bool touching = false;
  // Bullet can report points of shapes that are close but still apart, with a positive distance,
  // so only zero or less counts as touching.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    if (cp.getDistance() <= 0.f) touching = true;
    return 0.f;
  }
};

// A minimal Bullet setup for pair queries. The members take each other's addresses, so their order
// matters: each is built after those it points to and destroyed before them.
struct World {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  // Tests the two objects directly; they need not be added to the world. The result is made anew
  // each call, so an earlier hit cannot carry over.
  bool Touching(btCollisionObject& a, btCollisionObject& b) {
    AnyContact result;
    world.contactPairTest(&a, &b, result);
    return result.touching;
  }
};

// Four normally distributed parts, normalised, give rotations spread evenly over all directions.
// Uniform parts would favour some.
btQuaternion RandomRotation(std::mt19937& rng) {
  std::normal_distribution<float> n(0.f, 1.f);
  btQuaternion q(n(rng), n(rng), n(rng), n(rng));
  return q.normalized();
}

// For every shape pair the prefilter measures, random poses from deep inside to well apart, thickest
// around the contact boundary: whatever it decides, Bullet's closest-point test decides the same, and it
// decides most pairs (a filter that always defers would save nothing).
TEST(TriggerPrefilterTest, AgreesWithBulletWheneverItDecides) {
  struct Case {
    const char* name;
    // Owned here because a btCollisionObject only points to its shape. The cases outlive the
    // objects made in the loop.
    std::unique_ptr<btCollisionShape> trigger, other;
  };
  auto scaledBox = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
  // The half extents become 0.15, 1 and 0.6, and the sphere below gets a radius of 2.5, so
  // measuring without the scaling would disagree with Bullet.
  scaledBox->setLocalScaling(btVector3(0.3f, 2.f, 1.2f));
  auto scaledSphere = std::make_unique<btSphereShape>(1.f);
  scaledSphere->setLocalScaling(btVector3(2.5f, 2.5f, 2.5f));
  // The trigger's shape comes first. The capsules lie along x, y and z in different cases, so each
  // choice of axis is exercised.
  Case cases[] = {
      {"sphere and box", std::make_unique<btSphereShape>(1.2f), std::make_unique<btBoxShape>(btVector3(0.5f, 1.f, 0.7f))},
      {"scaled sphere and scaled box", std::move(scaledSphere), std::move(scaledBox)},
      {"sphere and capsule", std::make_unique<btSphereShape>(8.f), std::make_unique<btCapsuleShape>(0.4f, 1.2f)},
      {"capsule and capsule", std::make_unique<btCapsuleShapeZ>(0.5f, 1.f), std::make_unique<btCapsuleShapeX>(0.3f, 2.f)},
      {"sphere and sphere", std::make_unique<btSphereShape>(0.7f), std::make_unique<btSphereShape>(1.1f)},
      {"capsule and box", std::make_unique<btCapsuleShape>(0.4f, 1.2f), std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))},
      {"capsule and long box", std::make_unique<btCapsuleShapeX>(1.f, 3.f), std::make_unique<btBoxShape>(btVector3(3.f, 0.2f, 0.6f))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    btCollisionObject trigger, other;
    trigger.setCollisionShape(c.trigger.get());
    other.setCollisionShape(c.other.get());
    // A fixed seed makes the sample number in a failure message repeatable.
    std::mt19937 rng(11);
    btVector3 centre;
    btScalar reachTrigger, reachOther;
    // Only the radii are used; the centre is just an output the call requires.
    c.trigger->getBoundingSphere(centre, reachTrigger);
    c.other->getBoundingSphere(centre, reachOther);
    // Scales the spread of distances to the pair. The factor below runs from -0.1 to 1.1 and
    // gathers around 0.5; a negative one puts the other shape on the opposite side.
    const btScalar reach = reachTrigger + reachOther;
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    int decided = 0, total = 0;
    for (int i = 0; i < 4000; ++i) {
      btVector3 direction(unit(rng), unit(rng), unit(rng));
      // Too short to normalise reliably. Skipped samples do not count towards the total.
      if (direction.length2() < 1e-4f) continue;
      // Distances cluster where the shapes start to touch.
      const btScalar distance = reach * (0.5f + 0.6f * unit(rng) * std::abs(unit(rng)));
      trigger.setWorldTransform(btTransform(RandomRotation(rng), btVector3(unit(rng), unit(rng), unit(rng)) * 0.1f));
      other.setWorldTransform(btTransform(RandomRotation(rng), direction.normalized() * distance));
      const QuickOverlap quick = PrefilterTriggerPair(trigger, other);
      ++total;
      if (quick == QuickOverlap::Unknown) continue;
      ++decided;
      // Stops at the first disagreement, since one wrong answer is enough to fail the pair.
      ASSERT_EQ(quick == QuickOverlap::Touching, w.Touching(trigger, other)) << "sample " << i;
    }
    EXPECT_GT(decided, total / 2);
  }
}

// Shapes it does not measure are left to Bullet.
TEST(TriggerPrefilterTest, LeavesOtherShapesToBullet) {
  btBoxShape box(btVector3(1.f, 1.f, 1.f));
  btCylinderShape cylinder(btVector3(1.f, 1.f, 1.f));
  btSphereShape sphere(1.f);
  btCompoundShape compound;
  // The sphere alone is a shape the prefilter measures; wrapped in a compound it must be left to
  // Bullet.
  compound.addChildShape(btTransform::getIdentity(), &sphere);
  const std::pair<btCollisionShape*, btCollisionShape*> pairs[] = {
      {&box, &box}, {&sphere, &cylinder}, {&cylinder, &sphere}, {&sphere, &compound}};
  for (const auto& [a, b] : pairs) {
    btCollisionObject trigger, other;
    trigger.setCollisionShape(a);
    other.setCollisionShape(b);
    // The shapes are plainly apart at 50 units, yet the answer must still be Unknown: the kind of
    // shape decides, not the distance.
    other.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(50.f, 0.f, 0.f)));
    EXPECT_EQ(PrefilterTriggerPair(trigger, other), QuickOverlap::Unknown) << a->getName() << " and " << b->getName();
  }
}

}  // namespace
}  // namespace engine

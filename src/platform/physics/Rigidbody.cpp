/*
 * Keeps a body's settings and motion on either side of joining the physics world. Each call asks
 * BodyOf for the Bullet body: if there is one, it is read or changed directly, otherwise the
 * component's own fields hold the velocity, pending force and sleep flag. Setting changes are
 * stored here first and then announced to the world. Pose requests go to the world when there is
 * one, else straight to the Transform.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"

namespace engine {

// Only the settings are reflected; velocities, pending forces and the sleep flag are not.
GRENADIER_REFLECT(Rigidbody) {
  type.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode_)
      .Field("constraints", &Rigidbody::constraints_);
}

namespace {
// Null both without a world and when the world has no Bullet body for this component, so callers
// need one test.
btRigidBody* BodyOf(PhysicsWorld* world, const Rigidbody& rb) { return world ? world->BulletBody(rb) : nullptr; }
}  // namespace

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() { runtime().physics().Register(*this); }

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

// The field is written before the call because the world is handed only the component, not the new
// value.
void Rigidbody::SetMass(float mass) {
  mass_ = mass;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (btRigidBody* body = BodyOf(world_, *this)) {
    world_->BodySettingsChanged(*this);
    // A body let go starts at rest: the motion it had as a kinematic one may include teleports.
    if (!kinematic) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      // The forced form is needed because plain activate() does nothing on a body still flagged
      // static or kinematic.
      body->activate(true);
    }
  }
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  collisionDetectionMode_ = mode;
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  if (world_) world_->BodySettingsChanged(*this);
}

Vector3 Rigidbody::Velocity() const {
  if (btRigidBody* body = BodyOf(world_, *this)) return FromBt(body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
  if (btRigidBody* body = BodyOf(world_, *this)) {
    // A kinematic body follows its Transform, so a velocity set from code is dropped, not stored
    // for later.
    if (isKinematic_) return;
    body->setLinearVelocity(ToBt(velocity));
    // Setting zero does not wake a sleeping body; Bullet would not integrate any other value until
    // it is awake.
    if (velocity != Vector3(0.f)) body->activate(true);
    return;
  }
  velocity_ = velocity;
}

Vector3 Rigidbody::AngularVelocity() const {
  if (btRigidBody* body = BodyOf(world_, *this)) return FromBt(body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  if (btRigidBody* body = BodyOf(world_, *this)) {
    if (isKinematic_) return;
    body->setAngularVelocity(ToBt(velocity));
    if (velocity != Vector3(0.f)) body->activate(true);
    return;
  }
  angularVelocity_ = velocity;
}

// Read from the Transform, not from Bullet, so it works with or without a body.
Vector3 Rigidbody::Position() const { return WorldPose(transform()).position; }

Quaternion Rigidbody::Rotation() const { return WorldPose(transform()).rotation; }

Vector3 Rigidbody::WorldCenterOfMass() const {
  if (btRigidBody* body = BodyOf(world_, *this)) return FromBt(body->getCenterOfMassPosition());
  return Position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* body = BodyOf(world_, *this);
  // The floor keeps the impulse division below finite when the mass is zero.
  const float mass = std::max(mass_, 1e-7f);
  if (!body) {
    switch (mode) {
      case ForceMode::Force: pendingForce_ += force; break;
      case ForceMode::Acceleration: pendingForce_ += force * mass; break;
      // Impulses become velocity at once, using the mass at the time of the call: 6 on a mass of 2
      // adds 3.
      case ForceMode::Impulse: velocity_ += force / mass; break;
      case ForceMode::VelocityChange: velocity_ += force; break;
    }
    return;
  }
  if (isKinematic_) return;
  body->activate(true);
  switch (mode) {
    case ForceMode::Force: body->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: body->applyCentralForce(ToBt(force * mass)); break;
    case ForceMode::Impulse: body->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // Bullet applies the linear factor to forces and impulses itself but not to a velocity set
      // directly, so it is multiplied in here to keep frozen axes still.
      body->setLinearVelocity(body->getLinearVelocity() + ToBt(force) * body->getLinearFactor());
      break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* body = BodyOf(world_, *this);
  if (!body) {
    if (mode == ForceMode::Force) pendingTorque_ += torque;
    else if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    return;
  }
  if (isKinematic_) return;
  body->activate(true);
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body->applyTorque(t); break;
    case ForceMode::Acceleration: {
      const btVector3 inertia = body->getLocalInertia();
      const btMatrix3x3& basis = body->getWorldTransform().getBasis();
      // Bullet's local inertia is a diagonal in the body's frame, so the torque is turned into
      // that frame, scaled per axis and turned back. Unrotated, with inertia (2, 1, 1), an
      // acceleration of (3, 0, 0) becomes a torque of (6, 0, 0).
      body->applyTorque(basis * ((basis.transpose() * t) * inertia));
      break;
    }
    case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
      break;
  }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  btRigidBody* body = BodyOf(world_, *this);
  if (!body || (mode != ForceMode::Force && mode != ForceMode::Impulse)) {
    AddForce(force, mode);
    return;
  }
  if (isKinematic_) return;
  body->activate(true);
  // Bullet expects the point as an offset from the centre of mass, along world axes.
  const btVector3 rel = ToBt(position) - body->getCenterOfMassPosition();
  if (mode == ForceMode::Force) body->applyForce(ToBt(force), rel);
  else body->applyImpulse(ToBt(force), rel);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  const Vector3 center = WorldCenterOfMass();
  const float distance = glm::length(center - explosionPosition);
  float falloff = 1.f;
  if (explosionRadius > 0.f) {
    if (distance >= explosionRadius) return;
    // With a radius of 10 and a distance of 4 the falloff is 0.6, so a force of 100 pushes with
    // 60.
    falloff = 1.f - distance / explosionRadius;
  }
  // Only the direction uses the lowered point; the falloff above keeps the true distance.
  const Vector3 from = explosionPosition - math::Up * upwardsModifier;
  Vector3 direction = center - from;
  const float length = glm::length(direction);
  // A centre right on the lowered point gives no direction, and dividing would yield NaN, so the
  // push goes straight up.
  direction = length > 1e-6f ? direction / length : math::Up;
  AddForce(direction * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
  // The null argument marks the half of the pose that is not being asked for.
  if (world_) world_->RequestMove(*this, &position, nullptr);
  else transform().SetPosition(position);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (world_) world_->RequestMove(*this, nullptr, &rotation);
  else transform().SetRotation(rotation);
}

void Rigidbody::Sleep() {
  if (btRigidBody* body = BodyOf(world_, *this)) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // The forced call sets the state even where setActivationState would refuse, as on a body with
    // deactivation disabled.
    body->forceActivationState(ISLAND_SLEEPING);
    return;
  }
  sleeping_ = true;
}

void Rigidbody::WakeUp() {
  if (BodyOf(world_, *this)) {
    world_->WakeUp(*this);
    return;
  }
  sleeping_ = false;
}

bool Rigidbody::IsSleeping() const {
  // A body that only wants to deactivate still counts as awake.
  if (btRigidBody* body = BodyOf(world_, *this)) return body->getActivationState() == ISLAND_SLEEPING;
  return sleeping_;
}

}  // namespace engine

/*
 * Keeps an agent's position inside a Detour path corridor and copies it to the object's transform,
 * baseOffset_ higher. SetDestination picks a mesh point and has Replan fill the corridor with
 * polygons; each Update then places the agent if needed, chooses a velocity, moves the corridor
 * position by it and writes the result back. Place has to succeed before the corridor can be used,
 * and since it resets the corridor, a path that should survive it must be planned again. The mesh
 * is looked up by scene and recognised by its id, so a replaced mesh leads to a new placement.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(NavMeshAgent) {
  type.Field("speed", &NavMeshAgent::speed_)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
      .Field("acceleration", &NavMeshAgent::acceleration_)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
      .Field("autoBraking", &NavMeshAgent::autoBraking_)
      .Field("baseOffset", &NavMeshAgent::baseOffset_)
      .Field("updatePosition", &NavMeshAgent::updatePosition_)
      .Field("updateRotation", &NavMeshAgent::updateRotation_)
      .Field("isStopped", &NavMeshAgent::isStopped_);
}

namespace {
// Sizes both the corridor's buffer and the array Replan fills, so a path from findPath fits the
// corridor.
constexpr int kMaxPath = 256;
constexpr int kMaxSteerCorners = 32;
constexpr float kReplanInterval = 0.5f;
// With a stopping distance of 0 the agent would have to hit the end exactly; this lets it count as
// arrived just short of it.
constexpr float kArrivalSlack = 0.02f;

Vector3 Flat(const Vector3& v) { return {v.x, 0.f, v.z}; }
}  // namespace

// What the agent knows between frames. The mesh is not owned, so compare meshId with the scene's
// current mesh before relying on the pointer.
struct NavMeshAgent::State {
  dtPathCorridor corridor;
  std::uint32_t meshId = 0;
  const NavMeshData* mesh = nullptr;  // valid while meshId is the scene's current mesh
  bool placed = false;
  // Stays true after arrival; ResetPath, Warp or a failed Replan clears it.
  bool hasPath = false;
  // Set by SetVelocity and used up by the next Update, so a caller must set a velocity every frame
  // to keep control.
  bool manual = false;
  Vector3 destination{0.f};
  Vector3 written{0.f};  // the position this agent last put its object at (without the base offset)
  float replanTimer = 0.f;
  float corners[kMaxSteerCorners * 3];
  unsigned char flags[kMaxSteerCorners];
  dtPolyRef polys[kMaxSteerCorners];

  State() { corridor.init(kMaxPath); }
  Vector3 Position() const {
    const float* p = corridor.getPos();
    return {p[0], p[1], p[2]};
  }
  // Refills corners, flags and polys from the current position on each call and returns how many
  // are valid, 0 without a mesh. Corner(i) is meaningful only below that count.
  int Corners() {
    return mesh ? corridor.findCorners(corners, flags, polys, kMaxSteerCorners, &mesh->Query(), &mesh->Filter()) : 0;
  }
  Vector3 Corner(int i) const { return {corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]}; }
};

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<State>()) {}

NavMeshAgent::~NavMeshAgent() = default;

// The object may have moved while disabled, so the next Update places it afresh; a path it had is
// kept and replanned then.
void NavMeshAgent::OnEnable() { state_->placed = false; }

// Expects a position with the base offset already taken off. placed is cleared first, so each
// failure leaves the agent off the mesh, and success leaves a corridor of a single polygon.
bool NavMeshAgent::Place(const Vector3& position) {
  State& s = *state_;
  const NavMeshData* mesh = runtime().navigation().MeshFor(gameObject().scene());
  s.placed = false;
  if (!mesh) {
    s.mesh = nullptr;
    return false;
  }
  s.mesh = mesh;
  s.meshId = mesh->Id();
  const NavMeshBuildSettings& settings = mesh->Settings();
  Vector3 nearest(0.f);
  const dtPolyRef ref =
      mesh->Nearest(position, Vector3(settings.agentRadius * 2.f, settings.agentHeight, settings.agentRadius * 2.f), nearest);
  if (!ref) return false;
  s.corridor.reset(ref, Ptr(nearest));
  s.placed = true;
  return true;
}

void NavMeshAgent::Replan() {
  State& s = *state_;
  // Restarted before the early return, so an agent that cannot plan also waits a full interval
  // before the next try.
  s.replanTimer = kReplanInterval;
  if (!s.hasPath || !s.placed || !s.mesh) return;
  const NavMeshData& mesh = *s.mesh;
  Vector3 end(0.f);
  const dtPolyRef endRef = mesh.Nearest(s.destination, Vector3(0.5f, mesh.Settings().agentHeight, 0.5f), end);
  dtPolyRef path[kMaxPath];
  int count = 0;
  // The search starts from the corridor's own first polygon because setCorridor keeps the current
  // position and the new path has to begin there. A count of 0 is a failure too, as path[count -
  // 1] is read below.
  if (!endRef || dtStatusFailed(mesh.Query().findPath(s.corridor.getFirstPoly(), endRef, s.corridor.getPos(), Ptr(end),
                                                       &mesh.Filter(), path, &count, kMaxPath)) ||
      count == 0) {
    s.hasPath = false;
    return;
  }
  // Unreachable: head for the nearest reachable point instead.
  if (path[count - 1] != endRef) mesh.Query().closestPointOnPoly(path[count - 1], Ptr(s.destination), Ptr(end), nullptr);
  s.corridor.setCorridor(Ptr(end), path, count);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  State& s = *state_;
  const NavMeshData* mesh = runtime().navigation().MeshFor(gameObject().scene());
  if (!mesh) return false;
  // The transform stands baseOffset_ above the mesh, so that is taken off before looking for the
  // polygon underneath.
  if ((!s.placed || s.meshId != mesh->Id()) && !Place(transform().Position() - math::Up * baseOffset_)) return false;
  Vector3 end(0.f);
  // The target may be some way off the mesh: a radius of 0.5 gives a reach of 2, and 0.75 gives 3.
  // If nothing is found, the previous destination and path stay in force.
  const float reach = std::max(mesh->Settings().agentRadius * 4.f, 2.f);
  if (!mesh->Nearest(target, Vector3(reach, mesh->Settings().agentHeight * 2.f, reach), end)) return false;
  s.destination = end;
  s.hasPath = true;
  Replan();
  return s.hasPath;
}

Vector3 NavMeshAgent::Destination() const { return state_->hasPath ? state_->destination : transform().Position(); }

bool NavMeshAgent::HasPath() const { return state_->hasPath; }

void NavMeshAgent::ResetPath() { state_->hasPath = false; }

// Measures in three dimensions over the corners found, at most kMaxSteerCorners, so a path with
// more bends reads shorter than it is until the end comes into range.
float NavMeshAgent::RemainingDistance() const {
  State& s = *state_;
  if (!s.hasPath || !s.placed) return 0.f;
  const int n = s.Corners();
  float total = 0.f;
  Vector3 from = s.Position();
  for (int i = 0; i < n; ++i) {
    total += glm::length(s.Corner(i) - from);
    from = s.Corner(i);
  }
  return total;
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
  velocity_ = velocity;
  state_->manual = true;
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!Place(position)) return false;
  State& s = *state_;
  s.hasPath = false;
  s.manual = false;
  velocity_ = Vector3(0.f);
  // Recorded so that the next Update does not take this jump for a move by other code and place
  // the agent again.
  s.written = s.Position();
  if (updatePosition_) transform().SetPosition(s.written + math::Up * baseOffset_);
  return true;
}

bool NavMeshAgent::IsOnNavMesh() const {
  const NavMeshData* mesh = runtime().navigation().MeshFor(gameObject().scene());
  // placed alone is not enough, since the mesh may have been replaced after the last Update.
  return state_->placed && mesh && mesh->Id() == state_->meshId;
}

Vector3 NavMeshAgent::NextPosition() const {
  return state_->placed ? state_->Position() : transform().Position() - math::Up * baseOffset_;
}

// Works on the ground plane: heights are dropped from distances and direction, and the corridor
// supplies the height when the agent moves.
Vector3 NavMeshAgent::PathVelocity(const Vector3& start, const Vector3& velocity, float dt) {
  State& s = *state_;
  s.replanTimer -= dt;
  if (s.replanTimer <= 0.f) Replan();
  const int n = s.hasPath ? s.Corners() : 0;
  float remaining = 0.f;
  Vector3 from = start;
  for (int i = 0; i < n; ++i) {
    remaining += glm::length(Flat(s.Corner(i) - from));
    from = s.Corner(i);
  }
  // Without the end flag the corner list was cut short, so remaining is not the full distance and
  // must not cause braking or arrival.
  const bool endInSight = n > 0 && (s.flags[n - 1] & DT_STRAIGHTPATH_END);
  Vector3 desired(0.f);
  if (n > 0 && !(endInSight && remaining <= std::max(stoppingDistance_, kArrivalSlack))) {
    float limit = speed_;
    // The highest speed that can still be shed in the distance left, from v * v = 2 * a * d. With
    // acceleration 8 and 0.25 to go it is 2; a speed of 3.5 starts to drop about 0.77 before the
    // stopping point.
    if (autoBraking_ && endInSight)
      limit = std::min(limit, std::sqrt(2.f * acceleration_ * std::max(remaining - stoppingDistance_, 0.f)));
    desired = math::Normalized(Flat(s.Corner(0) - start)) * limit;
  }
  // The velocity vector changes by at most acceleration times dt, 0.16 for 8 and 0.02 s, so turns
  // and arrival are smoothed as well as starts.
  const Vector3 next = math::MoveTowards(velocity, desired, acceleration_ * dt);
  // Never past the end in one step.
  return endInSight && n == 1 && dt > 0.f ? math::ClampMagnitude(next, remaining / dt) : next;
}

void NavMeshAgent::Update() {
  State& s = *state_;
  const NavMeshData* mesh = runtime().navigation().MeshFor(gameObject().scene());
  if (!mesh) {
    s.placed = false;
    return;
  }
  // Put back onto the mesh whenever something else moved the object (or the mesh was rebuilt).
  bool snapped = false;
  const Vector3 here = transform().Position() - math::Up * baseOffset_;
  // The tolerance absorbs rounding from adding and removing the offset. With updatePosition_ off
  // the transform is expected to differ from the agent, so it is not compared.
  if (!s.placed || s.meshId != mesh->Id() || (updatePosition_ && glm::length(here - s.written) > 1e-4f)) {
    if (!Place(here)) return;
    snapped = true;
    if (s.hasPath) Replan();
  }
  const float dt = runtime().time().deltaTime;
  // A paused frame still goes on after a placement, so that the object is put onto the mesh.
  if (dt <= 0.f && !snapped) return;

  const Vector3 start = s.Position();
  Vector3 velocity = velocity_;
  bool steering = false;
  // A velocity set by code is used as given, ahead of both the path and isStopped_, and without
  // the acceleration limit.
  if (s.manual) {
    s.manual = false;
  } else if (s.hasPath && !isStopped_) {
    steering = true;
    velocity = PathVelocity(start, velocity, dt);
  } else {
    velocity = math::MoveTowards(velocity, Vector3(0.f), acceleration_ * dt);
  }
  velocity_ = velocity;

  if (dt > 0.f && glm::length(velocity) > 0.f) {
    const Vector3 target = start + velocity * dt;
    // The corridor slides the move along the mesh and stops it at borders, so the position is read
    // back below instead of using target. velocity_ keeps the requested value even when the move
    // was cut short.
    s.corridor.movePosition(Ptr(target), &mesh->Query(), &mesh->Filter());
  }
  const Vector3 position = s.Position();
  if (updatePosition_ && (snapped || position != start)) {
    transform().SetPosition(position + math::Up * baseOffset_);
    s.written = position;
  }
  if (updateRotation_ && steering && dt > 0.f) {
    const Vector3 flat = Flat(velocity);
    // Below this speed the direction is too unsteady to face, so the object keeps its heading.
    // Otherwise it turns by at most angularSpeed_ times dt, 2.4 degrees for 120 and 0.02 s.
    if (glm::length(flat) > 0.1f)
      transform().SetRotation(math::RotateTowards(transform().Rotation(), math::LookRotation(flat), angularSpeed_ * dt));
  }
}

}  // namespace engine

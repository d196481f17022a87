#pragma once

#include <map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"
#include "platform/physics/PhysicsScene.h"

namespace engine {
class LineRenderer;
class Scene;
}

namespace game {

class Ball;

// A trajectory preview: the launch is replayed step by step in a scene of its own whose physics
// world only this component advances, among invisible copies of the obstacles, and the ghost's
// positions become the points of the line. Copies follow their obstacles every frame.
class Projection : public engine::Component {
  GRENADIER_OBJECT(Projection, engine::Component)

 public:
  engine::Ref<engine::LineRenderer> _line;
  int _maxPhysicsFrameIterations = 100;
  engine::Ref<engine::Transform> _obstaclesParent;

  // Replaces the line with the ghost ball's positions after each of _maxPhysicsFrameIterations
  // steps; the first point is after the first step, not the launch point. The line shows them.
  void SimulateTrajectory(const Ball& ballPrefab, const engine::Vector3& pos, const engine::Vector3& velocity);
  const std::vector<engine::Vector3>& Points() const { return points; }
  engine::Scene* SimulationScene() const;
  engine::PhysicsScene SimulationPhysics() const { return _physicsScene; }
  size_t TrackedCount() const { return _spawnedObjects.size(); }

  void Start() override;
  void Update() override;

 private:
  void PublishLine();

  engine::Scene* _simulationScene = nullptr;
  engine::PhysicsScene _physicsScene;
  std::vector<std::pair<engine::Ref<engine::Transform>, engine::Ref<engine::Transform>>> _spawnedObjects;
  std::vector<engine::Vector3> points;
};

}  // namespace game

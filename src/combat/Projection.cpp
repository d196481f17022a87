#include "combat/Projection.h"

#include <algorithm>

#include "combat/Ball.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace game {

GRENADIER_REFLECT(Projection) {
  type.Field("_line", &Projection::_line)
      .Field("_maxPhysicsFrameIterations", &Projection::_maxPhysicsFrameIterations)
      .Field("_obstaclesParent", &Projection::_obstaclesParent);
}

engine::Scene* Projection::SimulationScene() const {
  if (!_simulationScene) return nullptr;
  // Scenes are not objects: confirm it is still loaded rather than trust the pointer.
  for (engine::Scene* scene : runtime().scenes().LoadedScenes())
    if (scene == _simulationScene) return scene;
  return nullptr;
}

void Projection::Start() {
  engine::SceneManager& scenes = runtime().scenes();
  _simulationScene = &scenes.CreateScene("Simulation", engine::LocalPhysicsMode::Physics3D);
  _physicsScene = runtime().physics().SceneWorld(*_simulationScene);
  const engine::Transform* parent = _obstaclesParent.Get();
  if (!parent) return;
  // The children are listed first: copying may not add to the parent, but the set is fixed now.
  std::vector<engine::Ref<engine::Transform>> obstacles;
  for (size_t i = 0; i < parent->ChildCount(); ++i) obstacles.emplace_back(&parent->GetChild(i));
  for (const auto& obstacle : obstacles) {
    engine::Transform* original = obstacle.Get();
    if (!original) continue;
    engine::GameObject& copy = runtime().Instantiate(original->gameObject(), original->Position(), original->Rotation());
    if (auto* look = copy.GetComponent<engine::Renderer>()) look->SetEnabled(false);
    scenes.MoveGameObjectToScene(copy, *_simulationScene);
    // The engine has no static marker, so every copy follows its obstacle; an unmoved one costs a
    // pose copy per frame.
    _spawnedObjects.emplace_back(obstacle, engine::Ref<engine::Transform>(&copy.transform()));
  }
}

void Projection::Update() {
  for (const auto& [original, copy] : _spawnedObjects) {
    engine::Transform* from = original.Get();
    engine::Transform* to = copy.Get();
    if (!from || !to) continue;
    to->SetPosition(from->Position());
    to->SetRotation(from->Rotation());
  }
}

void Projection::SimulateTrajectory(const Ball& ballPrefab, const engine::Vector3& pos, const engine::Vector3& velocity) {
  const int steps = std::max(_maxPhysicsFrameIterations, 0);
  points.clear();
  engine::Scene* scene = SimulationScene();
  if (steps == 0 || !scene || !_physicsScene.IsValid()) {
    PublishLine();
    return;
  }
  Ball& ghost = runtime().Instantiate(ballPrefab, pos, engine::math::Identity);
  engine::Ref<Ball> ghostRef(&ghost);
  runtime().scenes().MoveGameObjectToScene(ghost.gameObject(), *scene);
  ghost.Init(velocity, true);
  const float step = runtime().time().fixedDeltaTime;
  points.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps && ghostRef; ++i) {
    _physicsScene.Simulate(step);
    if (Ball* alive = ghostRef.Get()) points.push_back(alive->transform().Position());
  }
  if (Ball* alive = ghostRef.Get()) {
    // Out of the world at once, so it never meets the next preview's ghost before it is freed.
    alive->gameObject().SetActive(false);
    runtime().Destroy(alive->gameObject());
  }
  PublishLine();
}

void Projection::PublishLine() {
  if (engine::LineRenderer* line = _line.Get()) line->SetPositions(points);
}

}  // namespace game

#include "app/Autopilot.h"

#include <glm/geometric.hpp>

#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"

namespace app {

namespace {

// Seconds the soldier counts as under fire after it last lost health.
constexpr float kUnderFireSeconds = 1.f;
// The joystick finger: where it goes down, and how far a full push drags it, in fractions of the
// screen's width (a thumb's reach on a phone held upright).
constexpr float kStickOriginX = 0.5f;
constexpr float kStickOriginY = 0.22f;
constexpr float kStickReach = 0.1f;

}  // namespace

Autopilot::Autopilot(engine::Runtime& runtime)
    : runtime_(runtime),
      touches_(runtime.input()),
      steering_([&runtime](const engine::Vector3& from, const engine::Vector3& to) {
        const engine::NavMeshPath path = runtime.navigation().FindPath(from, to);
        return path.status == engine::NavMeshPathStatus::PathInvalid ? std::vector<engine::Vector3>{}
                                                                     : path.corners;
      }) {}

void Autopilot::BeforeFrame() {
  touches_.BeginFrame();
  FieldView view;
  if (ReadField(view)) {
    Steer(view);
  } else {
    touches_.ReleaseStick();
    lastHealth_ = -1.f;
  }
}

bool Autopilot::ReadField(FieldView& view) {
  game::GameManager* manager = game::GameManager::instance.Get();
  game::Player* soldier = manager ? manager->player.Get() : nullptr;
  if (!soldier || manager->IsStop() || soldier->HP() <= 0.f) return false;

  view.soldier = soldier->transform().Position();
  if (engine::GameObject* root = soldier->movementRoot.Get()) view.facing = root->transform().Forward();
  view.health = soldier->maxHp > 0.f ? soldier->HP() / soldier->maxHp : 0.f;
  view.fov = soldier->fov;
  view.range = 15.f * (1.f + game::SkillSaveData::Get(game::SkillData::Type::Range));
  for (const game::Enemy* enemy : manager->AllEnemys()) view.enemies.push_back(enemy->transform().Position());
  if (view.enemies.empty() && manager->portalObject && manager->portalObject->ActiveInHierarchy())
    view.portal = manager->portalObject->transform().Position();

  const float dt = runtime_.time().deltaTime;
  if (lastHealth_ >= 0.f && soldier->HP() < lastHealth_) underFireTimer_ = kUnderFireSeconds;
  else underFireTimer_ = std::max(0.f, underFireTimer_ - dt);
  lastHealth_ = soldier->HP();
  view.underFire = underFireTimer_ > 0.f;
  return true;
}

void Autopilot::Steer(const FieldView& view) {
  const engine::Vector2 ground = steering_.Decide(view, runtime_.time().deltaTime);
  if (glm::length(ground) < 1e-3f) {
    touches_.ReleaseStick();
    return;
  }
  const engine::Screen& screen = runtime_.screen();
  const engine::Vector2 origin{screen.Width() * kStickOriginX, screen.Height() * kStickOriginY};
  // Seen from the camera behind the soldier, ground +x is screen right and ground +z screen up.
  touches_.Steer(origin, ground, screen.Width() * kStickReach);
}

}  // namespace app

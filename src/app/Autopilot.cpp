#include "app/Autopilot.h"

#include <glm/geometric.hpp>

#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"
#include "ui/UIButton.h"
#include "ui/UIGame.h"
#include "ui/UIPage.h"
#include "ui/UISkill.h"

namespace app {

namespace {

// Seconds the soldier counts as under fire after it last lost health.
constexpr float kUnderFireSeconds = 1.f;
// The joystick finger: where it goes down (fractions of the screen's width and height) and how far
// a full push drags it (a fraction of the width, past the stick's radius: a thumb on an upright phone).
constexpr float kStickOriginX = 0.5f;
constexpr float kStickOriginY = 0.22f;
constexpr float kStickReach = 0.2f;
// Seconds between taps: slower than a double tap, so every tap is a single click.
constexpr float kTapInterval = 0.4f;
// The longest wait for dropped dog tags once the last enemy is down.
constexpr float kTagWaitSeconds = 6.f;
// How far from an off-mesh goal (an enemy inside a hut) walkable ground is looked for.
constexpr float kGoalSnapDistance = 4.f;

bool PageIsUp(const engine::Ref<game::UIPage>& page) {
  const game::UIPage* p = page.Get();
  return p && p->State() && p->gameObject().ActiveInHierarchy();
}

// Depth-first over the active part of a tree, in child order, without recursion.
template <class Visit>
void VisitActive(const engine::GameObject& root, Visit visit) {
  std::vector<const engine::GameObject*> stack{&root};
  while (!stack.empty()) {
    const engine::GameObject* o = stack.back();
    stack.pop_back();
    if (!o->ActiveInHierarchy()) continue;
    if (visit(*o)) return;
    for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(&o->Child(i));
  }
}

}  // namespace

Autopilot::Autopilot(engine::Runtime& runtime)
    : runtime_(runtime),
      touches_(runtime.input()),
      steering_([&runtime](const engine::Vector3& from, const engine::Vector3& to, std::vector<engine::Vector3>& route) {
        const engine::NavigationSystem& navigation = runtime.navigation();
        // The route's storage goes through the search and back.
        engine::NavMeshPath path;
        path.corners = std::move(route);
        navigation.FindPath(from, to, path);
        // An enemy inside a hut stands off the mesh: head for the walkable ground nearest to it
        // rather than in a straight line into whatever cover is in between.
        if (path.status == engine::NavMeshPathStatus::PathInvalid)
          if (const auto ground = navigation.SamplePosition(to, kGoalSnapDistance))
            navigation.FindPath(from, ground->position, path);
        if (path.status == engine::NavMeshPathStatus::PathInvalid) path.corners.clear();
        route = std::move(path.corners);
      }) {}

void Autopilot::BeforeFrame() {
  touches_.BeginFrame();
  tapCooldown_ = std::max(0.f, tapCooldown_ - runtime_.time().unscaledDeltaTime);
  if (HandlePages()) {
    touches_.ReleaseStick();
    lastHealth_ = -1.f;
    return;
  }
  // A fresh view that keeps last frame's storage for its list of enemies.
  std::vector<engine::Vector3> enemies = std::move(view_.enemies);
  enemies.clear();
  view_ = FieldView{};
  view_.enemies = std::move(enemies);
  FieldView& view = view_;
  if (ReadField(view)) {
    Steer(view);
  } else {
    touches_.ReleaseStick();
    lastHealth_ = -1.f;
  }
}

bool Autopilot::HandlePages() {
  game::UIGame* ui = game::UIGame::instance.Get();
  if (!ui) return false;
  if (ui->IsLeaving()) return true;  // a scene move is on its way
  if (PageIsUp(ui->pageMenu)) {
    TapButton(ui->pageMenu->gameObject(), "StartGame");
    return true;
  }
  if (PageIsUp(ui->pageFail)) {
    TapButton(ui->pageFail->gameObject(), "OnRestartClick");
    return true;
  }
  if (PageIsUp(ui->pageUpgrade)) {
    // The entries hide themselves when unaffordable: the first one shown is the first affordable.
    bool tapped = false;
    VisitActive(ui->pageUpgrade->gameObject(), [&](const engine::GameObject& o) {
      const game::UISkill* skill = o.GetComponent<game::UISkill>();
      if (!skill || skill->IsBuy() || !skill->buttonObject || !skill->buttonObject->ActiveInHierarchy()) return false;
      tapped = TapButton(*skill->buttonObject, "OnBuyClick");
      return true;
    });
    if (!tapped) TapButton(ui->pageUpgrade->gameObject(), "OnContinueClick");
    return true;
  }
  return false;
}

bool Autopilot::TapButton(const engine::GameObject& root, const char* operation) {
  const engine::GameObject* found = nullptr;
  VisitActive(root, [&](const engine::GameObject& o) {
    const game::UIButton* button = o.GetComponent<game::UIButton>();
    if (!button) return false;
    for (const auto& action : button->PointerClick.Actions())
      if (action.target && action.operation == operation) {
        found = &o;
        return true;
      }
    return false;
  });
  return found && TapCentre(*found);
}

bool Autopilot::TapCentre(const engine::GameObject& object) {
  const auto* rect = object.GetComponent<engine::RectTransform>();
  if (!rect || tapCooldown_ > 0.f) return false;
  if (!touches_.Tap(engine::EventSystem::ScreenCenterOf(*rect))) return false;
  tapCooldown_ = kTapInterval;
  return true;
}

bool Autopilot::ReadField(FieldView& view) {
  game::GameManager* manager = game::GameManager::instance.Get();
  game::Player* soldier = manager ? manager->player.Get() : nullptr;
  if (!soldier || manager->IsStop() || soldier->HP() <= 0.f) return false;

  view.soldier = soldier->transform().Position();
  if (engine::GameObject* root = soldier->movementRoot.Get()) view.facing = root->transform().Forward();
  const float maxHealth = soldier->CurrentMaxHP();
  view.health = maxHealth > 0.f ? soldier->HP() / maxHealth : 0.f;
  view.fov = soldier->fov;
  // The throwing range is the soldier's detection radius, which it set from the range skill.
  if (const engine::SphereCollider* area = soldier->detectArea.Get()) view.range = area->Radius();
  manager->AnyEnemy([&view](game::Enemy& enemy) {
    view.enemies.push_back(enemy.transform().Position());
    return false;
  });
  if (view.enemies.empty() && manager->portalObject && manager->portalObject->ActiveInHierarchy())
    view.portal = manager->portalObject->transform().Position();
  // Dog tags fly in by themselves; waiting a few seconds for the last ones is worth it.
  if (view.enemies.empty()) clearedFor_ += runtime_.time().deltaTime;
  else clearedFor_ = 0.f;
  view.itemsPending = clearedFor_ < kTagWaitSeconds && manager->itemArea && manager->itemArea->ChildCount() > 0;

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

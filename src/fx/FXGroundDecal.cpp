/*
 * Places the mark once in Start by a downward ray, then only ages and fades it in Update. Start
 * also schedules the removal, so Update never has to end the mark's life itself.
 */
#include "fx/FXGroundDecal.h"

#include <algorithm>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXGroundDecal) {
  type.Field("groundMask", &FXGroundDecal::groundMask)
      .Field("lifetime", &FXGroundDecal::lifetime)
      .Field("fadeTime", &FXGroundDecal::fadeTime)
      .Field("searchDistance", &FXGroundDecal::searchDistance);
}

namespace {
constexpr float kLift = 0.03f;  // above the surface, clear of its depth
}

void FXGroundDecal::Start() {
  engine::Transform& t = transform();
  // Starting half a unit up lets a mark placed at or slightly below the surface still hit it. The
  // same 0.5 is added to the ray's length, so searchDistance counts from the object itself.
  const engine::Vector3 from = t.Position() + engine::Vector3(0.f, 0.5f, 0.f);
  const auto hit = runtime().physics().Raycast(from, engine::Vector3(0.f, -1.f, 0.f), searchDistance + 0.5f,
                                               groundMask.value, engine::QueryTriggerInteraction::Ignore);
  if (!hit) {
    runtime().Destroy(gameObject());
    return;
  }
  t.SetParent(nullptr, true);
  // A sprite lies in its x/y plane: turned 90 degrees about x, it faces up.
  t.SetPositionAndRotation(hit->point + hit->normal * kLift, engine::math::Euler({90.f, 0.f, 0.f}));
  if (const auto* sprite = GetComponent<engine::SpriteRenderer>()) startAlpha_ = sprite->GetColor().a;
  runtime().Destroy(gameObject(), lifetime);
}

void FXGroundDecal::Update() {
  age_ += runtime().time().deltaTime;
  auto* sprite = GetComponent<engine::SpriteRenderer>();
  // Without a positive fade time there is nothing to divide by, and the mark keeps its alpha until
  // it is removed.
  if (!sprite || fadeTime <= 0.f) return;
  const float left = lifetime - age_;
  engine::Color color = sprite->GetColor();
  // With a lifetime of 6 and a fade of 1.5, the ratio is held at 1 until age 4.5, and at age 5.25
  // the alpha is half its starting value.
  color.a = startAlpha_ * std::clamp(left / fadeTime, 0.f, 1.f);
  sprite->SetColor(color);
}

}  // namespace game

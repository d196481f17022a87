/*
 * Samples health once per late update and takes a drop since the last sample as a hit. Begin saves
 * each renderer's property block and sets a tinted copy, LateUpdate counts the time down, and End
 * puts the saved blocks back. The two must alternate, because saved_ holds the untinted looks only
 * as long as Begin does not run again during a flash.
 */
#include "fx/FXHitFlash.h"

#include <utility>
#include <vector>

#include "combat/Enemy.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/TreeVisit.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"

namespace game {

GRENADIER_REFLECT(FXHitFlash) {
  type.Field("flashColor", &FXHitFlash::flashColor)
      .Field("strength", &FXHitFlash::strength)
      .Field("duration", &FXHitFlash::duration);
}

float FXHitFlash::Health() const {
  if (const auto* enemy = GetComponent<Enemy>()) return static_cast<float>(enemy->HP());
  if (const auto* player = GetComponent<Player>()) return player->HP();
  return -1.f;
}

void FXHitFlash::Start() { lastHealth_ = Health(); }

void FXHitFlash::LateUpdate() {
  const float health = Health();
  // A negative value means no health source, so gaining or losing the Enemy or Player component
  // does not count as a hit.
  const bool hurt = health >= 0.f && lastHealth_ >= 0.f && health < lastHealth_;
  lastHealth_ = health;
  // An expired flash ends before a new one may begin, so a hit in that same frame starts a fresh
  // flash from restored colours.
  if (flashing_) {
    left_ -= runtime().time().deltaTime;
    if (left_ <= 0.f || health <= 0.f) End();
  }
  // A hit during a flash neither restarts nor lengthens it; a second Begin would save the tinted
  // blocks as the originals.
  if (hurt && health > 0.f && !flashing_) Begin();
}

void FXHitFlash::OnDisable() {
  // A disabled component gets no more late updates, so the tint would otherwise stay on.
  if (flashing_) End();
}

void FXHitFlash::Begin() {
  const char* const key = engine::SceneCollector::kColorProperty;
  // The renderers of the active tree (as GetComponentsInChildren finds them), straight into saved_,
  // which keeps its storage from flash to flash.
  saved_.clear();
  engine::VisitTree(gameObject(), [this](const engine::GameObject& o) {
    // An inactive branch is skipped whole, except in a dormant tree.
    if (!o.ActiveInHierarchy() && !o.IsDormant()) return engine::TreeStep::SkipChildren;
    for (const auto& c : o.Components())
      if (c->Type().IsA(engine::MeshRenderer::StaticType()))
        saved_.push_back({engine::Ref<engine::MeshRenderer>(static_cast<engine::MeshRenderer*>(c.get())), {}});
    return engine::TreeStep::Descend;
  });
  for (Saved& s : saved_) {
    engine::MeshRenderer* renderer = s.renderer.Get();
    renderer->GetPropertyBlock(s.block);
    engine::Color base{1.f};
    // The block's colour overrides the material's, so it is asked first; with neither, white is
    // the base.
    if (s.block.HasColor(key)) base = s.block.GetColor(key);
    else if (const engine::Material* material = renderer->sharedMaterial(); material && material->Properties().HasColor(key))
      base = material->GetColor(key);
    engine::MaterialPropertyBlock lit = s.block;
    // A base channel of 0.2 with flash 1 and strength 0.7 gives 0.76. Alpha is put back below, so
    // the flash does not change opacity.
    engine::Color tint = base + (flashColor - base) * strength;
    tint.a = base.a;
    lit.SetColor(key, tint);
    renderer->SetPropertyBlock(std::move(lit));
  }
  flashing_ = true;
  left_ = duration;
}

void FXHitFlash::End() {
  for (const Saved& s : saved_)
    if (engine::MeshRenderer* renderer = s.renderer.Get()) renderer->SetPropertyBlock(s.block);
  saved_.clear();
  flashing_ = false;
}

}  // namespace game

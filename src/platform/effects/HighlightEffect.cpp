/*
 * Keeps the set of renderers to outline and exposes the outline settings to reflection. Awake
 * fills the set through Refresh, and Renderers reads it back.
 */
#include "platform/effects/HighlightEffect.h"

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/render/Renderer.h"

namespace engine {

GRENADIER_REFLECT(HighlightEffect) {
  type.Field("highlighted", &HighlightEffect::highlighted)
      .Field("outlineColor", &HighlightEffect::outlineColor)
      .Field("outlineWidth", &HighlightEffect::outlineWidth)
      .Operation("Refresh", &HighlightEffect::Refresh);
}

void HighlightEffect::Awake() { Refresh(); }

void HighlightEffect::Refresh() {
  // Starting from empty drops renderers that have left the hierarchy and avoids duplicates.
  renderers_.clear();
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>(true)) renderers_.emplace_back(r);
  ++refreshCount_;
}

// References that yield null are skipped, so the result can be shorter than the collected set.
std::vector<Renderer*> HighlightEffect::Renderers() const {
  std::vector<Renderer*> out;
  for (const Ref<Renderer>& r : renderers_)
    if (Renderer* renderer = r.Get()) out.push_back(renderer);
  return out;
}

}  // namespace engine

// Slots are handed out from the free list first, so a level that spawns and destroys as fast as it
// loads keeps its vectors at their peak size and never moves them in a steady frame.
#include "platform/physics/ColliderRegistry.h"

#include "platform/object/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Registration order across every world: the tie-breaker that makes event and query order stable.
std::uint32_t nextColliderSerial = 1;

// A slot made new for its next body, its lists' storage kept (bodies come and go with every clone).
void ResetKeepingLists(BodySlot& s) {
  std::vector<int> colliders = std::move(s.colliders), children = std::move(s.children);
  s = BodySlot{};
  colliders.clear();
  children.clear();
  s.colliders = std::move(colliders);
  s.children = std::move(children);
}

}  // namespace

int ColliderRegistry::AddCollider(Collider& collider) {
  int slot = freeCollider_;
  if (slot >= 0) {
    freeCollider_ = colliders_[static_cast<size_t>(slot)].nextFree;
    colliders_[static_cast<size_t>(slot)] = ColliderSlot{};
  } else {
    colliders_.emplace_back();
    slot = static_cast<int>(colliders_.size()) - 1;
  }
  ColliderSlot& s = ColliderAt(slot);
  s.component = &collider;
  s.serial = nextColliderSerial++;
  collider.world_ = &world_;
  collider.slot_ = slot;
  collider.serial_ = s.serial;
  ++colliderCount_;
  return slot;
}

void ColliderRegistry::FreeCollider(int slot) {
  ColliderSlot& s = ColliderAt(slot);
  s.component->world_ = nullptr;
  s.component->slot_ = -1;
  s.component = nullptr;
  s.pending = false;
  s.nextFree = freeCollider_;
  freeCollider_ = slot;
  --colliderCount_;
}

int ColliderRegistry::AddBody(Rigidbody& body) {
  int slot = freeBody_;
  if (slot >= 0) {
    freeBody_ = bodies_[static_cast<size_t>(slot)].nextFree;
    ResetKeepingLists(bodies_[static_cast<size_t>(slot)]);
    dynamic_[static_cast<size_t>(slot)] = nullptr;
  } else {
    bodies_.emplace_back();
    dynamic_.push_back(nullptr);
    slot = static_cast<int>(bodies_.size()) - 1;
  }
  BodyAt(slot).component = &body;
  body.world_ = &world_;
  body.slot_ = slot;
  ++bodyCount_;
  return slot;
}

void ColliderRegistry::FreeBody(int slot) {
  BodySlot& s = BodyAt(slot);
  s.component->world_ = nullptr;
  s.component->slot_ = -1;
  ResetKeepingLists(s);
  dynamic_[static_cast<size_t>(slot)] = nullptr;
  s.nextFree = freeBody_;
  freeBody_ = slot;
  --bodyCount_;
}

int ColliderRegistry::ColliderOfObject(const btCollisionObject* object, int childIndex) const {
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case kCollider: return slot;
    case kBody: {
      const BodySlot& b = BodyAt(slot);
      if (b.direct >= 0) return b.direct;
      if (childIndex >= 0 && childIndex < static_cast<int>(b.children.size()))
        return b.children[static_cast<size_t>(childIndex)];
      return -1;
    }
    default: return -1;
  }
}

int ColliderRegistry::NearestBody(const Collider& collider) const {
  for (const GameObject* o = &collider.gameObject(); o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->Type().IsA(Rigidbody::StaticType())) {
        const auto& rb = static_cast<const Rigidbody&>(*c);
        if (rb.world_ == &world_ && rb.slot_ >= 0) return rb.slot_;
      }
  return -1;
}

int ColliderRegistry::LayerOf(int colliderSlot) const { return ColliderAt(colliderSlot).component->gameObject().Layer(); }

Rigidbody* ColliderRegistry::BodyComponentOf(const ColliderSlot& slot) const {
  return slot.body >= 0 ? BodyAt(slot.body).component : nullptr;
}

}  // namespace engine

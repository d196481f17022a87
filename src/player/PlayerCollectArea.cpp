/*
 * Queues items that touch the trigger and hands each to the parent soldier through
 * Item::SetCollecter. Enter and exit edit the queue, and Update empties it of items that no longer
 * reject pick-up.
 */
#include "player/PlayerCollectArea.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "player/Item.h"
#include "player/Player.h"

namespace game {

GRENADIER_REFLECT(PlayerCollectArea) {}

void PlayerCollectArea::Awake() {
  player = GetComponentInParent<Player>();
  items.clear();
}

void PlayerCollectArea::OnTriggerEnter(engine::Collider& other) {
  if (Item* item = other.gameObject().GetComponent<Item>()) items.emplace_back(item);
}

void PlayerCollectArea::OnTriggerExit(engine::Collider& other) {
  Item* item = other.gameObject().GetComponent<Item>();
  if (!item) return;
  auto it = std::find_if(items.begin(), items.end(), [item](const engine::Ref<Item>& i) { return i.Get() == item; });
  if (it != items.end()) items.erase(it);
}

void PlayerCollectArea::Update() {
  // By index: handing over calls into the item, which may add or remove entries.
  for (size_t i = 0; i < items.size();) {
    Item* item = items[i].Get();
    if (item && item->IsRejecting()) {
      ++i;
      continue;
    }
    // Erased before the hand-over, while index i is still known to be right. Entries whose item is
    // gone are dropped here too, and i stays put because the next entry has moved into its place.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    if (item) item->SetCollecter(player.Get());
  }
}

}  // namespace game

#pragma once

#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/object/Ref.h"

namespace engine {

class Collider;

// What a query finds, in the small blocks: a short-lived caller (a bomb, an explosion) growing its
// list costs no heap allocation.
using ColliderList = std::vector<Ref<Collider>, small_blocks::Allocator<Ref<Collider>>>;

}  // namespace engine

#include "platform/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include "platform/memory/SmallBlocks.h"

namespace engine {

namespace {

// Installed before main, so no block made through Bullet's default hook is ever freed through this one.
const bool installedAtStart = (UseBulletMemory(), true);

}  // namespace

void UseBulletMemory() {
  if (small_blocks::Recycles()) btAlignedAllocSetCustom(small_blocks::Allocate, small_blocks::Free);
}

}  // namespace engine

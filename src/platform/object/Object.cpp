/*
 * Gives each object an instance number and a shared life token, and takes its memory from the
 * small blocks, or from the heap when the type asks for wider alignment.
 */
#include "platform/object/Object.h"

#include "platform/memory/SmallBlocks.h"
#include "platform/object/Reflection.h"

namespace engine {

namespace {
int nextInstanceId = 1;
}

Object::Object()
    : instanceId_(nextInstanceId++),
      token_(std::allocate_shared<detail::LifeToken>(small_blocks::Allocator<detail::LifeToken>{},
                                                     detail::LifeToken{this})) {}

// Refs share the token and may outlive the object. Derived destructors have already run here, so a
// Ref still reaches the object during those.
Object::~Object() { token_->object = nullptr; }

void* Object::operator new(std::size_t size) { return small_blocks::AllocateOrThrow(size); }

// Blocks are aligned to 16; a type that asks for more takes the heap's aligned blocks.
void* Object::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

void Object::operator delete(void* object) noexcept { small_blocks::Free(object); }

void Object::operator delete(void* object, std::align_val_t alignment) noexcept { ::operator delete(object, alignment); }

const TypeInfo& Object::StaticType() {
  static TypeInfo& info = TypeRegistry::DefineRoot("Object");
  return info;
}

const TypeInfo& Object::Type() const { return StaticType(); }

}  // namespace engine

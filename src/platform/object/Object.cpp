#include "platform/object/Object.h"

#include "platform/object/Reflection.h"

namespace engine {

namespace {
int nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++), token_(std::make_shared<detail::LifeToken>(detail::LifeToken{this})) {}

Object::~Object() { token_->object = nullptr; }

const TypeInfo& Object::StaticType() {
  static TypeInfo& info = TypeRegistry::DefineRoot("Object");
  return info;
}

const TypeInfo& Object::Type() const { return StaticType(); }

}  // namespace engine

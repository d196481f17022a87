#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace engine {

class Object;
class TypeInfo;

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is freed, so a Ref can never
// reach a different object that later reuses the memory.
struct LifeToken {
  Object* object;
};
}  // namespace detail

// Base of scene objects, components and data assets.
class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Objects and components come from the process's small blocks: a clone made and destroyed many
  // times a second (a shot, an explosion) reuses the memory of the last one.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* object) noexcept;
  static void operator delete(void* object, std::align_val_t alignment) noexcept;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int GetInstanceID() const { return instanceId_; }

  static const TypeInfo& StaticType();
  virtual const TypeInfo& Type() const;

  const std::shared_ptr<detail::LifeToken>& LifeToken() const { return token_; }

 private:
  std::string name_;
  int instanceId_;
  std::shared_ptr<detail::LifeToken> token_;
};

}  // namespace engine

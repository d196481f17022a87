#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "platform/object/Object.h"

namespace engine {

// Raised when code reaches through a Ref whose object is gone.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one way to keep a reference to an object across frames: weak, and missing once the object's
// destruction has taken effect.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : token_(object ? static_cast<const Object*>(object)->LifeToken() : nullptr) {}
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return token_ && token_->object ? static_cast<T*>(token_->object) : nullptr; }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { token_.reset(); }

  // Equality by the object reached: two missing refs are equal, like two empty ones.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

  // The object if it is (or derives from) U, else a missing ref.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  T& Checked() const {
    T* object = Get();
    if (!object) throw MissingReferenceError("an object reached through a Ref is destroyed or was never set");
    return *object;
  }

  std::shared_ptr<detail::LifeToken> token_;
};

}  // namespace engine

#pragma once

#include <vector>

#include "platform/runtime/Runtime.h"

namespace game {

// A uniform random element of a list, drawn from the engine's random source; the element type's
// default (null for pointers and references) for a missing or empty list.
class ListUtils {
 public:
  template <class T>
  static T Random(const std::vector<T>& list) {
    if (list.empty()) return T{};
    const int index = engine::Runtime::Current().random().Range(0, static_cast<int>(list.size()));
    return list[static_cast<size_t>(index)];
  }
  template <class T>
  static T Random(const std::vector<T>* list) {
    return list ? Random(*list) : T{};
  }

  ListUtils() = delete;
};

}  // namespace game

/*
 * Gives each supported value type three operations: Load reads it from JSON, Save writes it back,
 * and Copy carries it from an original to its clone. Single-value codecs check the JSON first and
 * assign only on success, so a rejected entry is reported through the LoadContext while the field
 * keeps what it held. Lists and records hand the context and the CloneMap down to the codecs of
 * their parts, so errors point at the exact entry and references deep inside a value are still
 * remapped when a tree is cloned.
 */
#pragma once

// Field codecs for the value kinds designers write: numbers, text, vectors, colours, enums, lists,
// records and references. Subsystems add codecs for their own value types beside those types.

#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/Reflection.h"

namespace engine {

namespace codec {
std::string KindOf(const Json& j);
// Reports "expected <what>, got <kind>" at the context's pointer.
void Expected(LoadContext& ctx, const std::string& what, const Json& got);
// A list of `count` numbers, each within float range (checked before the conversion, which would
// otherwise turn 1e39 into infinity).
bool ReadFloats(const Json& j, float* out, size_t count, LoadContext& ctx);

// The integer j holds when it lies in [min, max]; JSON integers past 64 bits never get here (they
// parse as doubles and are no integer).
inline bool IntegerIn(const Json& j, long long min, unsigned long long max, long long& out) {
  // Unsigned values are taken first because is_number_integer is true for them as well, and
  // reading a large one as a signed number would wrap it to a negative.
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    // The second test guards the conversion to long long below: 9223372036854775808 is refused
    // even when max would allow it.
    if (u > max || u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    out = static_cast<long long>(u);
    return out >= min;
  }
  if (!j.is_number_integer()) return false;
  out = j.get<long long>();
  // A negative skips the upper test, since its unsigned form would be huge. With a range of -128
  // to 127, -5 passes the lower test and is accepted at once, while 200 fails against max.
  return out >= min && (out < 0 || static_cast<unsigned long long>(out) <= max);
}

// The number j holds when it fits a T, converted.
template <class T>
bool FloatIn(const Json& j, T& out) {
  // Whole numbers count too, so a designer may write 3 for 3.0.
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // The range is tested as a double, before the narrowing, because converting a value outside T's
  // range is undefined.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
  out = static_cast<T>(d);
  return std::isfinite(out);
}
}  // namespace codec

template <>
struct Codec<bool> {
  static void Load(const Json& j, bool& v, LoadContext& ctx) {
    // Only true and false are taken; 0, 1 and "true" are reported.
    if (j.is_boolean()) v = j.get<bool>();
    else codec::Expected(ctx, "true or false", j);
  }
  static Json Save(bool v) { return v; }
  static void Copy(bool s, bool& d, const CloneMap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Load(const Json& j, T& v, LoadContext& ctx) {
    // Unsigned 64-bit types bypass IntegerIn, whose result passes through a long long and so stops
    // at half their range. Here 18446744073709551615 loads, and a value stored as signed is taken
    // only when it is not negative.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(unsigned long long)) {
      if (j.is_number_unsigned()) v = static_cast<T>(j.get<unsigned long long>());
      else if (j.is_number_integer() && j.get<long long>() >= 0) v = static_cast<T>(j.get<long long>());
      else codec::Expected(ctx, "an integer in range", j);
    } else {
      long long value = 0;
      // The limits come from T, so the cast below cannot wrap: for an 8-bit unsigned field 255
      // loads and 256 is reported, where a bare cast would give 0.
      if (codec::IntegerIn(j, static_cast<long long>(std::numeric_limits<T>::min()),
                           static_cast<unsigned long long>(std::numeric_limits<T>::max()), value))
        v = static_cast<T>(value);
      else
        codec::Expected(ctx, "an integer in range", j);
    }
  }
  static Json Save(T v) { return v; }
  static void Copy(T s, T& d, const CloneMap&) { d = s; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Load(const Json& j, T& v, LoadContext& ctx) {
    if (!codec::FloatIn(j, v)) codec::Expected(ctx, std::is_same_v<T, float> ? "a number within float range" : "a number", j);
  }
  static Json Save(T v) { return v; }
  static void Copy(T s, T& d, const CloneMap&) { d = s; }
};

template <>
struct Codec<std::string> {
  static void Load(const Json& j, std::string& v, LoadContext& ctx) {
    if (j.is_string()) v = j.get<std::string>();
    else codec::Expected(ctx, "a string", j);
  }
  static Json Save(const std::string& v) { return v; }
  static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

template <int N, class T, glm::qualifier Q>
struct Codec<glm::vec<N, T, Q>> {
  using V = glm::vec<N, T, Q>;
  static void Load(const Json& j, V& v, LoadContext& ctx) {
    // Four is the largest N a glm vector has. The numbers land here first, so a list with one bad
    // entry leaves v whole rather than half overwritten.
    float f[4] = {};
    if (!codec::ReadFloats(j, f, N, ctx)) return;
    // For a vector of integers the cast drops the fraction: 2.7 becomes 2.
    for (int i = 0; i < N; ++i) v[i] = static_cast<T>(f[i]);
  }
  static Json Save(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static void Copy(const V& s, V& d, const CloneMap&) { d = s; }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> {
  static void Load(const Json& j, Quaternion& q, LoadContext& ctx) {
    float f[3];
    if (!codec::ReadFloats(j, f, 3, ctx)) return;
    const Quaternion converted = math::Euler({f[0], f[1], f[2]});
    // Finite angles alone do not prove a finite result, so all four parts are checked before q is
    // replaced.
    if (std::isfinite(converted.x) && std::isfinite(converted.y) && std::isfinite(converted.z) && std::isfinite(converted.w))
      q = converted;
    else
      codec::Expected(ctx, "angles that make a rotation", j);
  }
  // Only the quaternion is kept, so the angles written out may differ from those loaded while
  // meaning the same rotation.
  static Json Save(const Quaternion& q) { return Codec<Vector3>::Save(math::EulerAngles(q)); }
  static void Copy(const Quaternion& s, Quaternion& d, const CloneMap&) { d = s; }
};

// An enum is written as its name or its number. Name a type's values with GRENADIER_ENUM.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) { EnumNames(e); };

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(const Json& j, E& v, LoadContext& ctx) {
    using U = std::underlying_type_t<E>;
    if (j.is_number_integer()) {
      long long number = 0;
      // The limits are those of the underlying type, so that a number too large for it is refused
      // rather than wrapped onto another value by the cast.
      bool known = codec::IntegerIn(j, static_cast<long long>(std::numeric_limits<U>::min()),
                                    static_cast<unsigned long long>(std::numeric_limits<U>::max()), number);
      if constexpr (NamedEnum<E>) {
        bool named = false;
        // Testing `known` here matters: for an enum stored in 8 unsigned bits, 300 fails IntegerIn
        // and leaves `number` at 0, which would otherwise match a value numbered 0.
        for (const auto& [name, value] : EnumNames(static_cast<E*>(nullptr))) named |= known && value == number;
        known = named;
      }
      if (known) v = static_cast<E>(number);
      else codec::Expected(ctx, NamedEnum<E> ? "one of the value names or their numbers" : "a number in range", j);
      return;
    }
    // Without a name table a string has nothing to match and falls through to the error at the
    // end.
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        for (const auto& [name, value] : EnumNames(static_cast<E*>(nullptr)))
          if (name == j.get<std::string>()) {
            v = static_cast<E>(value);
            return;
          }
        // No name matched, so the error lists every accepted one; the match is exact, including
        // case.
        std::string names;
        for (const auto& [name, value] : EnumNames(static_cast<E*>(nullptr))) names += (names.empty() ? "" : ", ") + name;
        ctx.Error("expected one of " + names + ", got \"" + j.get<std::string>() + "\"");
        return;
      }
    }
    codec::Expected(ctx, NamedEnum<E> ? "a value name or number" : "a number", j);
  }
  static Json Save(E v) {
    if constexpr (NamedEnum<E>) {
      // When two names share a value, both load but the first in the table is the one written.
      for (const auto& [name, value] : EnumNames(static_cast<E*>(nullptr)))
        if (value == static_cast<int>(v)) return name;
    }
    // Reached by enums without a table and by values that have no name in theirs.
    return static_cast<int>(v);
  }
  static void Copy(E s, E& d, const CloneMap&) { d = s; }
};

template <class T, class Allocator>
struct Codec<std::vector<T, Allocator>> {
  static void Load(const Json& j, std::vector<T, Allocator>& v, LoadContext& ctx) {
    if (!j.is_array()) {
      codec::Expected(ctx, "a list", j);
      return;
    }
    // Elements start fresh, not from the list's earlier contents. One that fails to load stays in
    // place with its initial value, so the entries after it keep their indices.
    std::vector<T, Allocator> items(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Adds the index to the context's pointer for this element only, so an error in the third
      // entry is reported at index 2.
      LoadContext::Scope scope(ctx, i);
      Codec<T>::Load(j[i], items[i], ctx);
    }
    // The old contents go as a whole, even when some entries were reported.
    v = std::move(items);
  }
  static Json Save(const std::vector<T, Allocator>& v) {
    Json a = Json::array();
    for (const T& item : v) a.push_back(Codec<T>::Save(item));
    return a;
  }
  static void Copy(const std::vector<T, Allocator>& s, std::vector<T, Allocator>& d, const CloneMap& map) {
    d.resize(s.size());
    // Element by element rather than by assigning the vector, because references inside the
    // elements must pass through the map.
    for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(s[i], d[i], map);
  }
};

// A reference to an object, a component, a template or a data asset; written as "#id", "#id/Child" or
// an asset path such as "data/GlobalData"; null for none.
template <class T>
struct Codec<Ref<T>> {
  static void Load(const Json& j, Ref<T>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.Reset();
    } else if (j.is_string()) {
      // Whatever the cast yields replaces the old reference, so an object of another type than T
      // leaves none.
      v = Ref<T>(dynamic_cast<T*>(ctx.Resolve(j.get<std::string>(), T::StaticType())));
    } else {
      codec::Expected(ctx, "a reference (\"#id\" or an asset path) or null", j);
    }
  }
  static Json Save(const Ref<T>& v) {
    if (!v) return nullptr;
    // A description for a reader, made of the type and the object's name; it carries no id.
    return "<" + v->Type().Name() + " " + v->Name() + ">";
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
    // Remap answers with the copy's counterpart for an object inside the cloned tree and with the
    // same object otherwise. The static_cast relies on that counterpart having the original's
    // type.
    d = Ref<T>(static_cast<T*>(map.Remap(s.Get())));
  }
};

// A record declared with GRENADIER_STRUCT, written as an object of its fields.
template <class T>
concept ReflectedStruct = !std::is_base_of_v<Object, T> && requires { T::StaticType(); };

template <ReflectedStruct T>
struct Codec<T> {
  static void Load(const Json& j, T& v, LoadContext& ctx) {
    if (!j.is_object()) {
      codec::Expected(ctx, "an object with the fields of " + T::StaticType().Name(), j);
      return;
    }
    // Fills the record in place, unlike a list, which builds new elements and then swaps them in.
    T::StaticType().LoadFields(&v, j, ctx);
  }
  static Json Save(const T& v) { return T::StaticType().SaveFields(&v); }
  static void Copy(const T& s, T& d, const CloneMap& map) { T::StaticType().CopyFields(&s, &d, map); }
};

}  // namespace engine


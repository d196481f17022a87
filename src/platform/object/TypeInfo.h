#pragma once

// The part of reflection every class declaration needs: a type's entry (name, base, fields, operations,
// the frame hooks it overrides) and the macros that declare it. Filling an entry, and reading or
// writing JSON through it, is the business of Reflection.h, which only the .cpp files that use
// GRENADIER_REFLECT include; JSON appears here only as a declared name.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/object/Object.h"

namespace engine {

using Json = nlohmann::json;
class LoadContext;

// A content error: the file, the JSON pointer inside it and what was expected there.
struct ContentError {
  std::string file;
  std::string pointer;
  std::string message;
  std::string ToString() const;
};

// Originals mapped to their clones while a tree is copied; references outside the tree stay as they are.
// Each original is added once, and lookups come after the whole tree is recorded: a flat list, sorted
// at the first lookup, serves them and keeps its storage when cleared for the next clone.
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) {
    pairs_.emplace_back(original, clone);
    sorted_ = false;
  }
  Object* Remap(Object* original) const;
  void Clear() {
    pairs_.clear();
    sorted_ = true;
  }

 private:
  mutable std::vector<std::pair<const Object*, Object*>> pairs_;
  mutable bool sorted_ = true;
};

template <class C>
class TypeBuilder;
class Component;

// The per-frame hooks a component class may override. The frame's passes visit only the components
// whose class overrides the hook, as recorded when the type registers.
enum class FrameHook : unsigned { FixedUpdate = 1u, Update = 2u, LateUpdate = 4u, AnimatorMove = 8u };

namespace detail {
// &C::Update names the class whose Update C uses, so Component's own means "not overridden". A name the
// check cannot reach (an override declared private, an overload) fails it and counts as an override.
template <class C>
concept KeepsFixedUpdate = std::is_same_v<decltype(&C::FixedUpdate), void (Component::*)()>;
template <class C>
concept KeepsUpdate = std::is_same_v<decltype(&C::Update), void (Component::*)()>;
template <class C>
concept KeepsLateUpdate = std::is_same_v<decltype(&C::LateUpdate), void (Component::*)()>;
template <class C>
concept KeepsAnimatorMove = std::is_same_v<decltype(&C::OnAnimatorMove), void (Component::*)()>;

template <class C>
unsigned OverriddenFrameHooks() {
  return (KeepsFixedUpdate<C> ? 0u : unsigned(FrameHook::FixedUpdate)) |
         (KeepsUpdate<C> ? 0u : unsigned(FrameHook::Update)) |
         (KeepsLateUpdate<C> ? 0u : unsigned(FrameHook::LateUpdate)) |
         (KeepsAnimatorMove<C> ? 0u : unsigned(FrameHook::AnimatorMove));
}
}  // namespace detail

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json&, LoadContext&)> load;
  std::function<Json(const void* self)> save;
  std::function<void(const void* source, void* target, const CloneMap&)> copy;
};

class TypeInfo {
 public:
  using Operation = std::function<void(Object&)>;

  const std::string& Name() const { return name_; }
  const TypeInfo* Base() const { return base_; }
  // Inline: the physics and runtime passes ask it for every component they visit.
  // Constant time: a type's ancestor at the other's depth is the other or it is not one.
  bool IsA(const TypeInfo& other) const {
    return other.depth_ < lineage_.size() && lineage_[other.depth_] == &other;
  }
  bool IsStruct() const { return isStruct_; }
  bool CanCreate() const { return static_cast<bool>(create_); }
  std::unique_ptr<Object> Create() const { return create_ ? create_() : nullptr; }
  // The C++ class this entry describes (a subclass that declares no reflection of its own reports its
  // base's entry, which a caller can tell by comparing typeid).
  const std::type_info* CppType() const { return cppType_; }
  // Whether the class overrides a per-frame hook (meaningful for components).
  bool Overrides(FrameHook hook) const { return (frameHooks_ & unsigned(hook)) != 0; }
  unsigned FrameHooks() const { return frameHooks_; }

  // Fields of this type and its bases, base fields first.
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(const std::string& name) const;
  const Operation* FindOperation(const std::string& name) const;
  // The registered copy of an operation's name (it lives as long as the type), or null.
  const std::string* FindOperationName(const std::string& name) const;
  std::vector<std::string> OperationNames() const;

  // Whole-object helpers over AllFields().
  void LoadFields(void* self, const Json& object, LoadContext& ctx, const std::vector<std::string>& ignoredKeys = {}) const;
  Json SaveFields(const void* self) const;
  void CopyFields(const void* source, void* target, const CloneMap& map) const;

 private:
  friend class TypeRegistry;
  template <class C>
  friend class TypeBuilder;

  std::string name_;
  const TypeInfo* base_ = nullptr;
  // The root first, this type last; depth_ is this type's index in it. Set as the type is registered.
  std::vector<const TypeInfo*> lineage_;
  size_t depth_ = 0;
  bool isStruct_ = false;
  const std::type_info* cppType_ = nullptr;
  unsigned frameHooks_ = 0;
  std::function<std::unique_ptr<Object>()> create_;
  std::vector<FieldInfo> fields_;
  std::map<std::string, Operation> operations_;
};

// Every reflected type by name.
class TypeRegistry {
 public:
  static const TypeInfo* Find(const std::string& name);
  static TypeInfo& DefineRoot(const std::string& name);
  template <class C>
  static TypeInfo& Define(const std::string& name, const TypeInfo* base, void (*reflect)(TypeBuilder<C>&));

 private:
  static TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

template <class T, class Enable = void>
struct Codec;  // load, save and copy of one field type; specialised in Codecs.h and by the subsystems

// The address of a reflected value for TypeInfo's void* field functions.
inline void* FieldSelf(Object& object) { return static_cast<void*>(&object); }
inline const void* FieldSelf(const Object& object) { return static_cast<const void*>(&object); }

}  // namespace engine

// In a class body: declares the type's reflection. Base is the reflected base class.
#define GRENADIER_OBJECT(Class, BaseClass)                                 \
 public:                                                                   \
  using Base = BaseClass;                                                  \
  static const ::engine::TypeInfo& StaticType();                           \
  const ::engine::TypeInfo& Type() const override { return StaticType(); } \
  static void Reflect(::engine::TypeBuilder<Class>& type);                 \
                                                                           \
 private:

// In a plain struct's body (a record inside a component or data asset).
#define GRENADIER_STRUCT(Class)                            \
  static const ::engine::TypeInfo& StaticType();           \
  static void Reflect(::engine::TypeBuilder<Class>& type);

// Names an enum's values for content: GRENADIER_ENUM(Type, {"Power", 0}, {"Health", 1}). At namespace
// scope of the enum (for a nested enum, of its class).
#define GRENADIER_ENUM(Enum, ...)                                                              \
  inline const std::vector<std::pair<std::string, int>>& EnumNames(Enum*) {                   \
    static const std::vector<std::pair<std::string, int>> names{__VA_ARGS__};                  \
    return names;                                                                               \
  }

#pragma once

// Designer fields and named operations, declared once per class. The same table drives loading from
// content, cloning and debugging dumps.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object/Object.h"

namespace engine {

using Json = nlohmann::json;

// A content error: the file, the JSON pointer inside it and what was expected there.
struct ContentError {
  std::string file;
  std::string pointer;
  std::string message;
  std::string ToString() const;
};

// Where a document is being read: collects errors at the current JSON pointer and resolves references.
class LoadContext {
 public:
  LoadContext(std::string file, std::vector<ContentError>& errors) : file_(std::move(file)), errors_(errors) {}
  virtual ~LoadContext() = default;

  // The object a reference names ("#id", "#id/Child/Path" or an asset path under content/), adapted to the
  // expected type (a component of that type on a named object). Reports an error and returns null.
  virtual Object* Resolve(const std::string& reference, const TypeInfo& expected) = 0;
  // Layer number for a layer name, or -1.
  virtual int LayerFromName(const std::string& name) const = 0;

  void Error(const std::string& message);
  const std::string& File() const { return file_; }
  std::string Pointer() const { return pointer_.to_string(); }
  size_t ErrorCount() const { return errors_.size(); }
  std::vector<ContentError>& errors() { return errors_; }

  Json::json_pointer CurrentPointer() const { return pointer_; }
  // Puts the pointer at a remembered place for the life of the guard (second passes over a document).
  class At {
   public:
    At(LoadContext& ctx, Json::json_pointer pointer) : ctx_(ctx), saved_(std::move(ctx.pointer_)) {
      ctx_.pointer_ = std::move(pointer);
    }
    At(const At&) = delete;
    ~At() { ctx_.pointer_ = std::move(saved_); }

   private:
    LoadContext& ctx_;
    Json::json_pointer saved_;
  };

  // Descends into a key or index for the life of the returned guard.
  class Scope {
   public:
    Scope(LoadContext& ctx, const std::string& token) : ctx_(ctx) { ctx_.pointer_.push_back(token); }
    Scope(LoadContext& ctx, size_t index) : Scope(ctx, std::to_string(index)) {}
    Scope(const Scope&) = delete;
    ~Scope() { ctx_.pointer_.pop_back(); }

   private:
    LoadContext& ctx_;
  };

 private:
  std::string file_;
  Json::json_pointer pointer_;
  std::vector<ContentError>& errors_;
};

// Originals mapped to their clones while a tree is copied; references outside the tree stay as they are.
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { map_[original] = clone; }
  Object* Remap(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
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
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
      if (t == &other) return true;
    return false;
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
struct Codec;  // load, save and copy of one field type; specialised below and by the subsystems

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(const std::string& name, M C::*member) {
    // A component's or data asset's document uses these keys for its type and enabled flag.
    if constexpr (std::is_base_of_v<Object, C>)
      if (name == "type" || name == "enabled") throw std::logic_error(info_.name_ + " cannot name a field " + name);
    info_.fields_.push_back(FieldInfo{
        name,
        [member](void* self, const Json& j, LoadContext& ctx) { Codec<M>::Load(j, Self(self)->*member, ctx); },
        [member](const void* self) { return Codec<M>::Save(Self(self)->*member); },
        [member](const void* src, void* dst, const CloneMap& map) {
          Codec<M>::Copy(Self(src)->*member, Self(dst)->*member, map);
        }});
    return *this;
  }

  TypeBuilder& Operation(const std::string& name, void (C::*method)()) {
    info_.operations_[name] = [method](Object& self) { (static_cast<C&>(self).*method)(); };
    return *this;
  }

 private:
  static C* Self(void* p) {
    if constexpr (std::is_base_of_v<Object, C>) return static_cast<C*>(static_cast<Object*>(p));
    else return static_cast<C*>(p);
  }
  static const C* Self(const void* p) {
    if constexpr (std::is_base_of_v<Object, C>) return static_cast<const C*>(static_cast<const Object*>(p));
    else return static_cast<const C*>(p);
  }

  TypeInfo& info_;
};

template <class C>
TypeInfo& TypeRegistry::Define(const std::string& name, const TypeInfo* base, void (*reflect)(TypeBuilder<C>&)) {
  auto info = std::make_unique<TypeInfo>();
  info->name_ = name;
  info->base_ = base;
  info->isStruct_ = !std::is_base_of_v<Object, C>;
  info->cppType_ = &typeid(C);
  if constexpr (std::is_base_of_v<Object, C>) info->frameHooks_ = detail::OverriddenFrameHooks<C>();
  if constexpr (std::is_base_of_v<Object, C> && !std::is_abstract_v<C> && std::is_default_constructible_v<C>)
    info->create_ = [] { return std::unique_ptr<Object>(new C()); };
  TypeInfo& added = Add(std::move(info));
  TypeBuilder<C> builder(added);
  if (reflect) reflect(builder);
  return added;
}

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

// In the .cpp, inside the class's namespace, followed by the body of Reflect: `{ type.Field(...); }`.
#define GRENADIER_REFLECT(Class)                                                                          \
  const ::engine::TypeInfo& Class::StaticType() {                                                       \
    static const ::engine::TypeInfo& info =                                                             \
        ::engine::TypeRegistry::Define<Class>(#Class, &Class::Base::StaticType(), &Class::Reflect);     \
    return info;                                                                                        \
  }                                                                                                     \
  [[maybe_unused]] static const bool grenadier_registered_##Class = (Class::StaticType(), true);        \
  void Class::Reflect([[maybe_unused]] ::engine::TypeBuilder<Class>& type)

#define GRENADIER_REFLECT_STRUCT(Class) GRENADIER_REFLECT_STRUCT_NAMED(Class, Class)

// For a nested record: Qualified is its C++ name (Enemy::StepInfo), Id a plain identifier for it.
#define GRENADIER_REFLECT_STRUCT_NAMED(Qualified, Id)                                                     \
  const ::engine::TypeInfo& Qualified::StaticType() {                                                   \
    static const ::engine::TypeInfo& info =                                                             \
        ::engine::TypeRegistry::Define<Qualified>(#Id, nullptr, &Qualified::Reflect);                   \
    return info;                                                                                        \
  }                                                                                                     \
  [[maybe_unused]] static const bool grenadier_registered_##Id = (Qualified::StaticType(), true);       \
  void Qualified::Reflect([[maybe_unused]] ::engine::TypeBuilder<Qualified>& type)

#include "platform/object/Codecs.h"

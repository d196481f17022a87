#pragma once

// Designer fields and named operations, declared once per class. The same table drives loading from
// content, cloning and debugging dumps. This is the machinery that fills a type's entry and reads and
// writes JSON through it: the .cpp files that use GRENADIER_REFLECT include it, headers include the
// slim TypeInfo.h.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object/TypeInfo.h"

namespace engine {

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

}  // namespace engine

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

/*
 * Looks up and applies the per-class tables of fields and operations, and keeps the registry of
 * types by name. Each type links to its base: lookups by name climb from the derived type, so the
 * nearest declaration wins, while saving and copying go base first. Loading follows the document's
 * keys instead: each key finds its field, whose loader writes the value. Problems are added to the
 * load context under the current JSON pointer and loading goes on, so one pass can report several.
 */
#include "platform/object/Reflection.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {

std::string ContentError::ToString() const {
  return fmt::format("{}: {}: {}", file, pointer.empty() ? "/" : pointer, message);
}

void LoadContext::Error(const std::string& message) { errors_.push_back({file_, Pointer(), message}); }

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  // Gathered derived first, then read backwards so that base fields lead. In SaveFields a derived
  // field that repeats a base field's name is therefore written later and wins.
  for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
  std::vector<const FieldInfo*> fields;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields_) fields.push_back(&f);
  return fields;
}

const FieldInfo* TypeInfo::FindField(const std::string& name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const FieldInfo& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const TypeInfo::Operation* TypeInfo::FindOperation(const std::string& name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    auto it = t->operations_.find(name);
    if (it != t->operations_.end()) return &it->second;
  }
  return nullptr;
}

Object* CloneMap::Remap(Object* original) const {
  // std::less gives a total order over unrelated pointers, which a plain < does not promise. The
  // sort and the search must use the same order.
  const auto before = [](const std::pair<const Object*, Object*>& p, const Object* o) {
    return std::less<const Object*>()(p.first, o);
  };
  // Sorting waits for the first lookup, and later ones go straight to the binary search. This
  // const method can therefore reorder pairs_.
  if (!sorted_) {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const auto& a, const auto& b) { return std::less<const Object*>()(a.first, b.first); });
    sorted_ = true;
  }
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), original, before);
  // An object outside the map comes back unchanged, so a clone's reference to something that was
  // not cloned keeps its target.
  return it != pairs_.end() && it->first == original ? it->second : original;
}

const std::string* TypeInfo::FindOperationName(const std::string& name) const {
  for (const TypeInfo* t = this; t; t = t->base_) {
    auto it = t->operations_.find(name);
    if (it != t->operations_.end()) return &it->first;
  }
  return nullptr;
}

std::vector<std::string> TypeInfo::OperationNames() const {
  std::vector<std::string> names;
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& [name, op] : t->operations_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

void TypeInfo::LoadFields(void* self, const Json& object, LoadContext& ctx,
                          const std::vector<std::string>& ignoredKeys) const {
  for (const auto& [key, value] : object.items()) {
    // Ignored keys are passed over before the field lookup, so they raise no unknown-field error.
    // Fields the document leaves out keep the value they had.
    if (std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end()) continue;
    LoadContext::Scope scope(ctx, key);
    const FieldInfo* field = FindField(key);
    if (!field) {
      ctx.Error(fmt::format("unknown field \"{}\" of {}", key, name_));
      continue;
    }
    field->load(self, value, ctx);
  }
}

Json TypeInfo::SaveFields(const void* self) const {
  Json out = Json::object();
  for (const FieldInfo* f : AllFields()) out[f->name] = f->save(self);
  return out;
}

void TypeInfo::CopyFields(const void* source, void* target, const CloneMap& map) const {
  // In AllFields' order (base first), walked in place: every clone copies fields, so no list is built.
  if (base_) base_->CopyFields(source, target, map);
  for (const FieldInfo& f : fields_) f.copy(source, target, map);
}

namespace {
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
  // Built on first use, because types register from static initialisers whose order across source
  // files is not fixed.
  static std::map<std::string, std::unique_ptr<TypeInfo>> types;
  return types;
}
}  // namespace

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::DefineRoot(const std::string& name) {
  auto info = std::make_unique<TypeInfo>();
  info->name_ = name;
  return Add(std::move(info));
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  // A base is registered whole before the types derived from it name it.
  if (info->base_) info->lineage_ = info->base_->lineage_;
  // The lineage runs from the root to the type itself, so lineage_[depth_] is this type: a root
  // has depth 0, a type directly under it depth 1.
  info->lineage_.push_back(info.get());
  info->depth_ = info->lineage_.size() - 1;
  // Indexing creates an empty slot for a new name, so a filled one means the name is taken.
  auto& slot = Types()[info->name_];
  if (slot) throw std::logic_error("two reflected types are named " + info->name_);
  slot = std::move(info);
  return *slot;
}

namespace codec {

std::string KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the string \"" + j.get<std::string>() + "\"";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::array: return fmt::format("a list of {}", j.size());
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

void Expected(LoadContext& ctx, const std::string& what, const Json& got) {
  ctx.Error(fmt::format("expected {}, got {}", what, KindOf(got)));
}

bool ReadFloats(const Json& j, float* out, size_t count, LoadContext& ctx) {
  // The shape is checked before anything is written, so a list of the wrong length leaves out
  // untouched. After that each element is judged alone: if only index 1 is refused, the error's
  // pointer ends in /1, the remaining elements are still read, and the result is false.
  const bool ok = j.is_array() && j.size() == count &&
                  std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
  if (!ok) {
    Expected(ctx, fmt::format("a list of {} numbers", count), j);
    return false;
  }
  bool fits = true;
  for (size_t i = 0; i < count; ++i) {
    if (codec::FloatIn(j[i], out[i])) continue;
    LoadContext::Scope scope(ctx, i);
    Expected(ctx, "a number within float range", j[i]);
    fits = false;
  }
  return fits;
}

}  // namespace codec
}  // namespace engine

#include "core/PlayerData.h"

#include <fmt/format.h>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/SaveFileStore.h"

namespace game {

GRENADIER_REFLECT(PlayerData) {
  type.Field("money", &PlayerData::money);
}

const std::string PlayerData::kSaveKey = "Player Data";

namespace {
// A saved document holds plain values only: references have nothing to resolve against.
class SavedDocumentContext : public engine::LoadContext {
 public:
  using LoadContext::LoadContext;
  engine::Object* Resolve(const std::string& reference, const engine::TypeInfo&) override {
    Error("a saved document cannot refer to \"" + reference + "\"");
    return nullptr;
  }
  int LayerFromName(const std::string&) const override { return -1; }
};
}  // namespace

void PlayerData::Save() {
  engine::Runtime::Current().saves().Save(kSaveKey, Type().SaveFields(engine::FieldSelf(*this)));
}

void PlayerData::Load() {
  engine::Runtime& runtime = engine::Runtime::Current();
  const auto document = runtime.saves().Load(kSaveKey);
  if (!document) return;
  if (!document->is_object()) {
    runtime.log().LogWarning(fmt::format("saved \"{}\" is not an object; kept the current values", kSaveKey));
    runtime.saves().KeepBeforeNextSave(kSaveKey, "is not an object");
    return;
  }
  std::vector<engine::ContentError> errors;
  SavedDocumentContext context("save \"" + kSaveKey + "\"", errors);
  Type().LoadFields(engine::FieldSelf(*this), *document, context);
  for (const engine::ContentError& e : errors) runtime.log().LogWarning(e.ToString());
  // What this build could not take (a field of a newer build, a value out of range) is kept whole.
  if (!errors.empty()) runtime.saves().KeepBeforeNextSave(kSaveKey, "held values this build could not load");
}

void PlayerData::Reset() {
  money = 0;
  Save();
}

}  // namespace game

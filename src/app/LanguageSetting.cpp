/*
 * Maps language codes to places in kLanguages and back to table names, choosing from the command
 * line first and the preference store second, then switches the runtime's localization to that
 * table.
 */
#include "app/LanguageSetting.h"

#include <fmt/format.h>

#include "app/Diagnostics.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"

namespace app {

namespace {

constexpr int kLanguageCount = static_cast<int>(sizeof(kLanguages) / sizeof(kLanguages[0]));

int IndexOfCode(const std::string& code) {
  // The place found here is what gets stored, so reordering kLanguages would change the meaning of
  // choices already saved.
  for (int i = 0; i < kLanguageCount; ++i)
    if (code == kLanguages[i].code) return i;
  return -1;
}

// The stored choice; English when there is none or it names no language.
int StoredLanguage(engine::Runtime& runtime, Diagnostics& report) {
  int stored = 0;
  // Returning 0 for English relies on English being the first entry of kLanguages.
  if (runtime.prefs().TryGetInt(kLanguageKey, stored) != engine::ReadStatus::Found) return 0;
  if (stored >= 0 && stored < kLanguageCount) return stored;
  report.Warning(fmt::format("the stored {} {} names no language; using English", kLanguageKey, stored));
  return 0;
}

}  // namespace

std::string LanguageCodes() {
  std::string codes;
  // The separator goes before each code but the first, so none trails.
  for (const Language& l : kLanguages) codes += (codes.empty() ? "" : "|") + std::string(l.code);
  return codes;
}

bool IsLanguageCode(const std::string& code) { return IndexOfCode(code) >= 0; }

bool ApplyLanguage(engine::Runtime& runtime, const std::string& code, Diagnostics& report) {
  int index = 0;
  if (code.empty()) {
    index = StoredLanguage(runtime, report);
  } else {
    index = IndexOfCode(code);
    if (index < 0) {
      report.Error(fmt::format("--language: no language \"{}\" ({})", code, LanguageCodes()));
      return false;
    }
    // A failed save costs only the memory of the choice; this run still goes on to use the
    // language.
    if (!runtime.prefs().SetInt(kLanguageKey, index)) report.Warning("the language choice could not be saved");
  }
  // Nothing needs switching when the table is already the current one.
  if (runtime.localization().CurrentLanguage() == kLanguages[index].table) return true;
  if (runtime.localization().SetLanguage(kLanguages[index].table)) return true;
  // Content without that table keeps the language it has; only a choice made now is refused.
  if (code.empty()) return true;
  report.Error(fmt::format("--language {}: the content has no {} localisation table", code, kLanguages[index].table));
  return false;
}

}  // namespace app

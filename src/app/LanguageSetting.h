#pragma once

// The player's language. The store keeps preferences as numbers only, so the choice is kept as the
// language's place in kLanguages under a key of its own ("Settings.Language"); the command line
// names languages by their two-letter codes. A choice made on the command line is remembered.

#include <string>

#include "ui/GameSettings.h"

namespace engine {
class Runtime;
}

namespace app {

class Diagnostics;

// The game's settings own the list, so the pause page and the command line agree on it.
using game::Language;
inline constexpr const auto& kLanguages = game::GameSettings::kLanguages;
inline constexpr const char* kLanguageKey = game::GameSettings::kLanguageKey;

// "en|de", for help texts and refusals.
std::string LanguageCodes();
bool IsLanguageCode(const std::string& code);

// Before the first scene loads: the language given by its code (and stored), or with an empty code
// the stored one, else English. A stored number that names no language is reported and English is
// used. A given language whose table the content lacks is an error (false); a stored or default
// one the content lacks leaves the language as it is.
bool ApplyLanguage(engine::Runtime& runtime, const std::string& code, Diagnostics& report);

}  // namespace app

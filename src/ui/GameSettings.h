#pragma once

// The player's settings: sound, music, haptics and language. They live in the preference store under
// keys of their own, prefixed "Settings.", so no key of the game's progress changes meaning; the store
// keeps numbers only, so a switch is 1 or 0 (absent: on) and the language is its place in kLanguages.
// Every setter stores first and then applies, so what the player sees is what the next start reads.

#include <string>

namespace game {

struct Language {
  const char* code;   // two letters, as on the command line
  const char* table;  // the localisation table's name
};

class GameSettings {
 public:
  static constexpr Language kLanguages[] = {{"en", "English"}, {"de", "German"}};
  static constexpr int kLanguageCount = static_cast<int>(sizeof(kLanguages) / sizeof(kLanguages[0]));

  static constexpr const char* kSoundKey = "Settings.Sound";
  static constexpr const char* kMusicKey = "Settings.Music";
  static constexpr const char* kHapticsKey = "Settings.Haptics";
  static constexpr const char* kLanguageKey = "Settings.Language";
  static constexpr const char* kFirstHintKey = "Settings.FirstHintShown";

  static bool Sound() { return Switch(kSoundKey); }
  static bool Music() { return Switch(kMusicKey); }
  static bool Haptics() { return Switch(kHapticsKey); }
  static void SetSound(bool on);
  static void SetMusic(bool on);
  static void SetHaptics(bool on);

  // The stored language's place in kLanguages; 0 (English) when none is stored or it names none.
  static int LanguageIndex();
  // Stores the language, switches the localisation to its table and rewrites every localised text of
  // the loaded scenes. False when the content has no such table (nothing is stored then).
  static bool SetLanguageIndex(int index);

  // Whether the first level's hint has been shown, ever.
  static bool FirstHintShown() { return Switch(kFirstHintKey, 0); }
  static void SetFirstHintShown();

  // Sound, music and haptics as stored, onto this scene's audio manager and the haptic manager.
  static void ApplyAudioAndHaptics();

 private:
  static bool Switch(const char* key, int absent = 1);
  static void Store(const char* key, int value);
};

}  // namespace game

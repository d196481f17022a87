/*
 * Keeps the player's settings in the preference store and pushes them onto the running game. The
 * sound, music and haptics setters store one switch and then reapply all three from the store, so
 * no second copy of their state exists here. A language change runs in another order: the
 * localisation has to accept the table before the index is stored and the texts are refreshed.
 */
#include "ui/GameSettings.h"

#include <initializer_list>

#include "audio/AudioManager.h"
#include "core/HapticManager.h"
#include "core/ResourceInstance.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"
#include "ui/UILocalizedText.h"

namespace game {

namespace {

void RefreshLocalizedTexts(engine::Scene& scene) {
  for (engine::GameObject* root : scene.GetRootGameObjects())
    for (UILocalizedText* text : root->GetComponentsInChildren<UILocalizedText>(true)) text->Refresh();
}

// Off is the manager's volume setting at 0. On is the setting at 1 with the mixer's parameters back
// at their authored levels: the manager would write 0 dB for 1, louder than the mix was made.
void ApplySwitch(AudioManager& audio, bool on, float current, void (AudioManager::*set)(float),
                 std::initializer_list<const char*> parameters) {
  if (!on) {
    (audio.*set)(0.f);
    return;
  }
  // The setter is skipped when the volume is already 1, but the parameters below are cleared
  // either way.
  if (current != 1.f) (audio.*set)(1.f);
  // Must follow the setter, whose 0 dB would otherwise stay in place of the authored level.
  if (engine::AudioMixer* mixer = audio.audioMixer.Get())
    for (const char* parameter : parameters) mixer->ClearFloat(parameter);
}

}  // namespace

// absent decides the answer for a key that was never stored: 1 makes a switch start on, 0 makes
// the first hint count as not shown. A stored number other than 0 reads as on.
bool GameSettings::Switch(const char* key, int absent) {
  return engine::Runtime::Current().prefs().GetInt(key, absent) != 0;
}

void GameSettings::Store(const char* key, int value) {
  engine::Runtime& runtime = engine::Runtime::Current();
  // A failed save is logged and not reported to the caller.
  if (!runtime.prefs().SetInt(key, value)) runtime.log().LogWarning(std::string("the setting ") + key + " could not be saved");
}

void GameSettings::SetSound(bool on) {
  Store(kSoundKey, on ? 1 : 0);
  ApplyAudioAndHaptics();
}

void GameSettings::SetMusic(bool on) {
  Store(kMusicKey, on ? 1 : 0);
  ApplyAudioAndHaptics();
}

void GameSettings::SetHaptics(bool on) {
  Store(kHapticsKey, on ? 1 : 0);
  ApplyAudioAndHaptics();
}

void GameSettings::SetFirstHintShown() { Store(kFirstHintKey, 1); }

int GameSettings::LanguageIndex() {
  const int stored = engine::Runtime::Current().prefs().GetInt(kLanguageKey, 0);
  // Keeps the result a valid index into kLanguages: with two languages, a stored 2 or -1 gives 0.
  return stored >= 0 && stored < kLanguageCount ? stored : 0;
}

bool GameSettings::SetLanguageIndex(int index) {
  if (index < 0 || index >= kLanguageCount) return false;
  engine::Runtime& runtime = engine::Runtime::Current();
  if (!runtime.localization().SetLanguage(kLanguages[index].table)) return false;
  Store(kLanguageKey, index);
  // The refresh has to come after SetLanguage, or the texts would be rebuilt from the previous
  // table.
  RefreshLocalizedTexts(runtime.scenes().GetActiveScene());
  RefreshLocalizedTexts(runtime.scenes().PersistentScene());
  return true;
}

void GameSettings::ApplyAudioAndHaptics() {
  // Without an audio manager the volumes are skipped, and the haptics setting is still applied
  // below.
  if (AudioManager* audio = AudioManager::Instance()) {
    ApplySwitch(*audio, Sound(), audio->SfxVolume(), &AudioManager::SetSfxVolume, {"Sound FX Volume", "UI Volume"});
    ApplySwitch(*audio, Sound(), audio->EnvVolume(), &AudioManager::SetEnvVolume, {"Env Volume"});
    ApplySwitch(*audio, Music(), audio->MusicVolume(), &AudioManager::SetMusicVolume,
                {"Music Volume", "Overlay Music Volume"});
  }
  // A missing haptic resource ends in a warning, so changing a sound or music switch does not fail
  // because of it.
  try {
    HapticManager::Instance().SetEnabled(Haptics());
  } catch (const MissingResourceError& e) {
    engine::Runtime::Current().log().LogWarning(e.what());
  }
}

}  // namespace game

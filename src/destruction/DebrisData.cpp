/*
 * Draws sounds from weighted lists and rescales such lists to a sum of 1. The stress and break
 * versions differ only in the list they pass to Pick or Normalize, so both follow the same rules.
 */
#include "destruction/DebrisData.h"

#include "audio/AudioData.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT_STRUCT_NAMED(DebrisData::AudioInfo, DebrisData_AudioInfo) {
  type.Field("audio", &DebrisData::AudioInfo::audio).Field("prob", &DebrisData::AudioInfo::prob);
}

GRENADIER_REFLECT(DebrisData) {
  type.Field("audioStress", &DebrisData::audioStress)
      .Field("audioBreak", &DebrisData::audioBreak)
      .Field("debrisExplosionPrefab", &DebrisData::debrisExplosionPrefab);
}

AudioData* DebrisData::RandomAudioStress() const { return Pick(audioStress, engine::Runtime::Current().random().Value()); }

AudioData* DebrisData::RandomAudioBreak() const { return Pick(audioBreak, engine::Runtime::Current().random().Value()); }

AudioData* DebrisData::Pick(const std::vector<AudioInfo>& list, float r) {
  float sum = 0.f;
  for (const AudioInfo& info : list) {
    // With weights 0.2, 0.3 and 0.5, a draw of 0.4 is not below 0.2 but is below 0.5, so the
    // second entry wins. The strict comparison keeps an entry of weight 0 from being picked.
    if (r < sum + info.prob) {
      if (AudioData* audio = info.audio.Get()) return audio;
      // A chosen entry without a sound ends the search, so its share does not pass to the next
      // entry.
      break;
    }
    sum += info.prob;
  }
  engine::Runtime::Current().log().LogError("Collection is null");
  return nullptr;
}

void DebrisData::NormalizeProb_Stress() { Normalize(audioStress); }

void DebrisData::NormalizeProb_Break() { Normalize(audioBreak); }

void DebrisData::Normalize(std::vector<AudioInfo>& list) {
  float sum = 0.f;
  for (const AudioInfo& info : list) sum += info.prob;
  // Weights 1 and 3 become 0.25 and 0.75.
  for (AudioInfo& info : list) info.prob = sum == 0.f ? 1.f : info.prob / sum;
}

}  // namespace game

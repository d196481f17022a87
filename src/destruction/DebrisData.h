#pragma once

#include <vector>

#include "platform/content/DataAsset.h"
#include "platform/object/Codecs.h"
#include "platform/object/GameObject.h"

namespace game {

class AudioData;

// The stress and break sounds of a structure, each with a weight, and the template of a debris burst.
// The weights are meant to sum to 1; a draw that falls past them picks nothing.
class DebrisData : public engine::DataAsset {
  GRENADIER_OBJECT(DebrisData, engine::DataAsset)

 public:
  struct AudioInfo {
    GRENADIER_STRUCT(AudioInfo)
    engine::Ref<AudioData> audio;
    float prob = 1.f;
  };

  std::vector<AudioInfo> audioStress;
  std::vector<AudioInfo> audioBreak;
  engine::Ref<engine::GameObject> debrisExplosionPrefab;

  // A weighted pick with a fresh draw from the engine's random source; null (and "Collection is null"
  // in the log) when the draw falls past the weights or the entry has no sound.
  AudioData* RandomAudioStress() const;
  AudioData* RandomAudioBreak() const;
  // The pick for a given draw r in [0, 1]: the first entry whose running weight sum passes r.
  static AudioData* Pick(const std::vector<AudioInfo>& list, float r);

  // Authoring: rescale the weights to sum to 1 (all to 1 when they sum to 0).
  void NormalizeProb_Stress();
  void NormalizeProb_Break();
  static void Normalize(std::vector<AudioInfo>& list);
};

}  // namespace game

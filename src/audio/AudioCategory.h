#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/AudioData.h"
#include "platform/content/DataAsset.h"

namespace game {

// The game-wide table of sounds: the two combat feedback sounds, and sounds by index and by name.
class AudioCategory : public engine::DataAsset {
  GRENADIER_OBJECT(AudioCategory, engine::DataAsset)

 public:
  using Dictionary = std::map<std::string, engine::Ref<AudioData>>;

  // The dictionary's entry, or null.
  AudioData* operator[](const std::string& name) const;
  // The list's element, or null outside 0..size-1.
  AudioData* operator[](int index) const;
  // Makes every clip of every listed sound resident; once.
  void Load();

  // Designer fields.
  engine::Ref<AudioData> hitMarker;
  engine::Ref<AudioData> killMarker;
  std::vector<engine::Ref<AudioData>> audioDataList;
  Dictionary audioDataDictionary;

 private:
  bool isAudioClipsLoaded = false;
};

}  // namespace game

namespace engine {

// The category's dictionary: a JSON object from names to sound documents.
template <>
struct Codec<game::AudioCategory::Dictionary> {
  static void Load(const Json& j, game::AudioCategory::Dictionary& v, LoadContext& ctx);
  static Json Save(const game::AudioCategory::Dictionary& v);
  static void Copy(const game::AudioCategory::Dictionary& s, game::AudioCategory::Dictionary& d, const CloneMap&) {
    d = s;
  }
};

}  // namespace engine

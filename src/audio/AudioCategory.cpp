/*
 * Finds sounds by name or by index, loads their clips ahead of play and converts the name table to
 * and from JSON; the list and the dictionary are separate fields, and AudioCategory::Load walks
 * only the list.
 */
#include "audio/AudioCategory.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(AudioCategory) {
  type.Field("hitMarker", &AudioCategory::hitMarker)
      .Field("killMarker", &AudioCategory::killMarker)
      .Field("audioDataList", &AudioCategory::audioDataList)
      .Field("audioDataDictionary", &AudioCategory::audioDataDictionary);
}

// Null covers both an unknown name and an entry whose reference is empty.
AudioData* AudioCategory::operator[](const std::string& name) const {
  auto it = audioDataDictionary.find(name);
  return it == audioDataDictionary.end() ? nullptr : it->second.Get();
}

AudioData* AudioCategory::operator[](int index) const {
  if (index < 0 || index >= static_cast<int>(audioDataList.size())) return nullptr;
  return audioDataList[static_cast<size_t>(index)].Get();
}

void AudioCategory::Load() {
  if (isAudioClipsLoaded) return;
  for (const engine::Ref<AudioData>& data : audioDataList) {
    if (!data) continue;
    for (const engine::Ref<engine::AudioClip>& clip : data->clips)
      if (clip) clip->LoadAudioData();
  }
  isAudioClipsLoaded = true;
}

}  // namespace game

namespace engine {

void Codec<game::AudioCategory::Dictionary>::Load(const Json& j, game::AudioCategory::Dictionary& v, LoadContext& ctx) {
  if (!j.is_object()) {
    codec::Expected(ctx, "an object of sound names to sound documents", j);
    return;
  }
  // Filled aside and moved in at the end, so the result replaces the old entries instead of
  // merging with them. A value that is not an object leaves `v` untouched.
  game::AudioCategory::Dictionary entries;
  for (const auto& [name, value] : j.items()) {
    LoadContext::Scope scope(ctx, name);
    Codec<Ref<game::AudioData>>::Load(value, entries[name], ctx);
  }
  v = std::move(entries);
}

Json Codec<game::AudioCategory::Dictionary>::Save(const game::AudioCategory::Dictionary& v) {
  Json object = Json::object();
  for (const auto& [name, data] : v) object[name] = Codec<Ref<game::AudioData>>::Save(data);
  return object;
}

}  // namespace engine

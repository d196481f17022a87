#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"
#include "platform/content/DataAsset.h"
#include "platform/object/Codecs.h"

namespace engine {

// The mixer: named groups, each with one exposed float parameter in decibels that scales it. A document
// {"type": "AudioMixer", "groups": [{"name": "SoundFX", "exposedParameter": "Sound FX Volume",
// "volume": 0}]}; a source or sound names a group as "<mixer document>:<group>", e.g. "audio/Mixer:UI".
class AudioMixer : public DataAsset {
  GRENADIER_OBJECT(AudioMixer, DataAsset)

 public:
  struct GroupSettings {
    GRENADIER_STRUCT(GroupSettings)
    std::string name;
    std::string exposedParameter;
    float volume = 0.f;  // authored level, dB
  };

  AudioMixer() = default;

  AudioMixerGroup* FindGroup(const std::string& name);
  const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups();
  AudioMixerGroup& AddGroup(const std::string& name, const std::string& exposedParameter, float volume = 0.f);

  // Exposed parameters by name; false for a name the mixer does not expose.
  bool SetFloat(const std::string& name, float value);
  bool GetFloat(const std::string& name, float& value);
  // Back to the authored level.
  bool ClearFloat(const std::string& name);

  // Designer field.
  std::vector<GroupSettings> groups;

 private:
  AudioMixerGroup* ByParameter(const std::string& name);
  void EnsureGroups();
  std::unique_ptr<AudioMixerGroup> MakeGroup(const GroupSettings& settings);

  std::vector<std::unique_ptr<AudioMixerGroup>> groupObjects_;
  bool built_ = false;
};

}  // namespace engine

namespace engine {

// A group reference: the mixer document and the group's name, "audio/Mixer:SoundFX".
template <>
struct Codec<Ref<AudioMixerGroup>> {
  static void Load(const Json& j, Ref<AudioMixerGroup>& v, LoadContext& ctx);
  static Json Save(const Ref<AudioMixerGroup>& v);
  static void Copy(const Ref<AudioMixerGroup>& s, Ref<AudioMixerGroup>& d, const CloneMap&) { d = s; }
};

}  // namespace engine

/*
 * Builds live mixer groups from the authored `groups` list and changes their levels by exposed
 * parameter name. The objects are made on the first lookup and kept, so a later edit of `groups`
 * does not reach them; AddGroup is the way to extend both lists together. SetFloat and ClearFloat
 * alter just the live objects, which leaves the authored levels in `groups` as the values to
 * return to. The codec at the end turns a group reference into text and back through FindGroup.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/object/Reflection.h"

#include <fmt/format.h>

namespace engine {

GRENADIER_REFLECT_STRUCT_NAMED(AudioMixer::GroupSettings, AudioMixer_GroupSettings) {
  type.Field("name", &AudioMixer::GroupSettings::name)
      .Field("exposedParameter", &AudioMixer::GroupSettings::exposedParameter)
      .Field("volume", &AudioMixer::GroupSettings::volume);
}

GRENADIER_REFLECT(AudioMixer) { type.Field("groups", &AudioMixer::groups); }

std::unique_ptr<AudioMixerGroup> AudioMixer::MakeGroup(const GroupSettings& settings) {
  auto group = std::make_unique<AudioMixerGroup>();
  group->SetName(settings.name);
  // A plain pointer back to the mixer that owns the group; the codec's Save uses it to write the
  // mixer's path.
  group->mixer_ = this;
  group->parameter_ = settings.exposedParameter;
  group->SetDecibels(settings.volume);
  return group;
}

void AudioMixer::EnsureGroups() {
  if (built_) return;
  built_ = true;
  for (const GroupSettings& settings : groups) groupObjects_.push_back(MakeGroup(settings));
}

const std::vector<std::unique_ptr<AudioMixerGroup>>& AudioMixer::Groups() {
  EnsureGroups();
  return groupObjects_;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) {
  EnsureGroups();
  for (const auto& group : groupObjects_)
    if (group->Name() == name) return group.get();
  return nullptr;
}

AudioMixerGroup& AudioMixer::AddGroup(const std::string& name, const std::string& exposedParameter, float volume) {
  // The objects must exist before the new entry is added: otherwise a later EnsureGroups would
  // build the entry from `groups` a second time.
  EnsureGroups();
  groups.push_back({name, exposedParameter, volume});
  groupObjects_.push_back(MakeGroup(groups.back()));
  return *groupObjects_.back();
}

AudioMixerGroup* AudioMixer::ByParameter(const std::string& name) {
  EnsureGroups();
  // A group that exposes no parameter has an empty one, so an empty name would match the first
  // such group.
  if (name.empty()) return nullptr;
  for (const auto& group : groupObjects_)
    if (group->parameter_ == name) return group.get();
  return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
  AudioMixerGroup* group = ByParameter(name);
  if (!group) return false;
  group->SetDecibels(value);
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) {
  AudioMixerGroup* group = ByParameter(name);
  if (!group) return false;
  value = group->Decibels();
  return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
  AudioMixerGroup* group = ByParameter(name);
  if (!group) return false;
  for (const GroupSettings& settings : groups)
    if (settings.name == group->Name()) group->SetDecibels(settings.volume);
  return true;
}

void Codec<Ref<AudioMixerGroup>>::Load(const Json& j, Ref<AudioMixerGroup>& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.Reset();
    return;
  }
  const std::string text = j.is_string() ? j.get<std::string>() : "";
  // The last colon splits the text, so a document path may contain colons but a group name may
  // not. "audio/Mixer:UI" has it at index 11 and gives "audio/Mixer" and "UI"; an empty part on
  // either side is refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    codec::Expected(ctx, "a mixer group as \"<mixer document>:<group>\" or null", j);
    return;
  }
  auto* mixer = dynamic_cast<AudioMixer*>(ctx.Resolve(text.substr(0, colon), AudioMixer::StaticType()));
  // On this and the other failures `v` keeps its former value; null in the document is what resets
  // it.
  if (!mixer) return;
  AudioMixerGroup* group = mixer->FindGroup(text.substr(colon + 1));
  if (!group) {
    ctx.Error(fmt::format("the mixer \"{}\" has no group \"{}\"", text.substr(0, colon), text.substr(colon + 1)));
    return;
  }
  v = Ref<AudioMixerGroup>(group);
}

Json Codec<Ref<AudioMixerGroup>>::Save(const Ref<AudioMixerGroup>& v) {
  if (!v) return nullptr;
  const AudioMixer* mixer = v->audioMixer();
  return (mixer && !mixer->Path().empty() ? mixer->Path() : "<AudioMixer>") + ":" + v->Name();
}

}  // namespace engine

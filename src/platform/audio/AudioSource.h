#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/object/Component.h"

namespace engine {

// Plays an audio clip from its object's position.
//
// Playback advances with the unscaled clock, at the source's pitch, in the audio pass of each frame (the
// same in window mode, where OpenAL renders it, and headless). Play starts from the current playback
// position, which is 0 after Stop and after a non-looping clip has reached its end; on a source that is
// playing it restarts from the beginning unless a position was set since. A source that is
// disabled, or whose object is inactive, is silent and does not play. Volume and pitch keep the values
// they are given; the output hears the volume clamped to 0..1 and a pitch below 0 as 0.
class AudioSource : public Component {
  GRENADIER_OBJECT(AudioSource, Component)

 public:
  float Volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume; }
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }

  AudioClip* Clip() const { return clip_.Get(); }
  // A different clip stops the current playing and rewinds.
  void SetClip(AudioClip* clip);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // 0: plain stereo, 1: fully positional.
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend) { spatialBlend_ = blend; }
  AudioMixerGroup* OutputAudioMixerGroup() const { return output_.Get(); }
  void SetOutputAudioMixerGroup(AudioMixerGroup* group) { output_ = Ref<AudioMixerGroup>(group); }
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // Full loudness up to MinDistance from the listener, falling as MinDistance / distance up to MaxDistance.
  float MinDistance() const { return minDistance_; }
  void SetMinDistance(float d) { minDistance_ = d; }
  float MaxDistance() const { return maxDistance_; }
  void SetMaxDistance(float d) { maxDistance_ = d; }

  // Playback position in sample frames of the clip, and in seconds of the clip.
  int TimeSamples() const;
  void SetTimeSamples(int samples);
  float Time() const;
  void SetTime(float seconds);

  // True from Play (including a start delay that has not run out) until Stop or the clip's end, and
  // while one-shots play.
  bool IsPlaying() const { return playing_ || !oneShots_.empty(); }
  void Play();
  // Starts after `delay` seconds; the position stays where it is until then.
  void PlayDelayed(float delay);
  // Plays a clip once over whatever this source plays, at its settings scaled by volumeScale.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.f);
  // Ends every playing of this source and rewinds.
  void Stop();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;

  struct OneShot {
    Ref<AudioClip> clip;
    double position;
    float volumeScale;
    std::uint64_t voice;
  };

  bool CanPlay(const char* what);
  void Begin(float delay);

  // Designer fields.
  Ref<AudioClip> clip_;
  Ref<AudioMixerGroup> output_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool playOnAwake_ = false;
  float spatialBlend_ = 0.f;
  float minDistance_ = 1.f;
  float maxDistance_ = 500.f;

  // Playback, advanced by the AudioSystem.
  bool playing_ = false;
  double position_ = 0.0;  // sample frames
  float delay_ = 0.f;      // seconds until the start
  bool seeked_ = false;    // a position was set since the last start
  std::uint64_t voice_ = 0;  // identifies one playing for the output device
  std::vector<OneShot> oneShots_;
  bool listed_ = false;  // in the AudioSystem's list of sounding sources
};

}  // namespace engine

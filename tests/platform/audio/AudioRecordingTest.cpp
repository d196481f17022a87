/*
 * Records the mix to a WAV file, or renders it through an OpenAL loopback device, and measures
 * what would be heard. The fixture's Record starts the recording, runs the caller's action, steps
 * the runtime and reads the file back. The tests then compare onset, end and loudness with values
 * worked out from volume, group, distance, pan, pitch and looping. Stepped time, not real time,
 * decides how long a recording is.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/audio/Panning.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using audio_test::ReadWav;
using audio_test::Wav;

class AudioRecordingTest : public ::testing::Test {
 protected:
  AudioSource& MakeSource(AudioClip* clip, const Vector3& position = Vector3(0.f)) {
    GameObject& object = runtime.CreateGameObject("Speaker");
    object.transform().SetPosition(position);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.SetClip(clip);
    return source;
  }
  // Recording is already on when atStart runs, so frames stepped inside it are in the file too,
  // ahead of the given seconds. FinishRecording has to come before ReadWav, which checks the sizes
  // in the header against the finished file.
  Wav Record(float seconds, const std::function<void()>& atStart) {
    EXPECT_TRUE(runtime.audio().StartRecording(file.string()));
    atStart();
    runtime.StepSeconds(seconds);
    EXPECT_TRUE(runtime.audio().FinishRecording());
    return ReadWav(file);
  }

  Runtime runtime;
  test_support::TempDir dir;
  // Built from dir's path, so it must stay declared after dir.
  std::filesystem::path file = dir.path() / "mix.wav";
  // 0.5 s in mono at 8000 Hz, so each recording also passes through the conversion to 44100 Hz
  // stereo.
  std::unique_ptr<AudioClip> tone = audio_test::Tone("tone", 0.5f, 440.f);
};

TEST_F(AudioRecordingTest, ASoundIsInTheMixFromItsStartToItsEnd) {
  AudioSource& source = MakeSource(tone.get());
  // The callback steps 1 s of silence and Record adds another, which makes the 2 s expected below.
  // The sound starts at 1 + 0.25 s and ends 0.5 s later.
  const Wav wav = Record(1.f, [&] {
    runtime.StepSeconds(1.f);
    source.PlayDelayed(0.25f);
  });
  EXPECT_EQ(wav.sampleRate, 44100);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_NEAR(static_cast<float>(wav.Frames()) / wav.sampleRate, 2.f, 0.02f);
  // Played in the frame after the first second (delay 0.25 s), 0.5 s long.
  EXPECT_NEAR(wav.Onset(0.05f), 1.25f, 0.02f);
  EXPECT_NEAR(wav.LastAbove(0.05f), 1.75f, 0.02f);
  EXPECT_LT(wav.Rms(0.f, 1.2f), 1e-4f);
  // A full-scale sine heard at the centre: 0.707 per side, RMS 0.5.
  EXPECT_NEAR(wav.Rms(1.35f, 1.65f, 0), 0.5f, 0.03f);
  EXPECT_LT(wav.Rms(1.8f, 2.f), 1e-4f);
}

TEST_F(AudioRecordingTest, LevelFollowsVolumeMixerGroupAndDistance) {
  AudioMixer mixer;
  AudioMixerGroup& group = mixer.AddGroup("SoundFX", "Sound FX Volume", 0.f);
  mixer.SetFloat("Sound FX Volume", -6.0206f);  // half amplitude

  GameObject& ears = runtime.CreateGameObject("Camera");
  ears.AddComponent<AudioListener>();
  // Sources left at the origin are 10 away from the ears, yet their expected levels below contain
  // no distance factor. Only the two with a spatial blend of 1 are weakened by distance.
  ears.transform().SetPosition({0, 0, -10});

  AudioSource& routed = MakeSource(tone.get());
  routed.SetOutputAudioMixerGroup(&group);
  AudioSource& quiet = MakeSource(tone.get());
  quiet.SetVolume(0.25f);
  AudioSource& loud = MakeSource(tone.get());
  loud.SetVolume(3.f);  // heard as 1
  AudioSource& right = MakeSource(tone.get(), {20, 0, -10});  // 20 to the right of the ears
  right.SetSpatialBlend(1.f);
  right.SetMinDistance(5.f);
  AudioSource& far = MakeSource(tone.get(), {0, 0, 90});  // 100 ahead, beyond max distance 50
  far.SetSpatialBlend(1.f);
  // The level is min distance / distance, with the distance held at the maximum: 5 / 50 = 0.1,
  // where the real 100 would give 0.05.
  far.SetMinDistance(5.f);
  far.SetMaxDistance(50.f);

  struct Case {
    AudioSource* source;
    float left, right;  // expected RMS per side
  };
  const float centre = 0.5f;  // RMS of a full-scale sine at 0.707 per side
  // Straight to the right: the pan's angle, narrowed, at a quarter of the level (min 5, distance 20).
  const float side = (panning::kWidth + 1.f) * 0.785398163f;
  for (const Case c : {Case{&routed, centre * 0.5f, centre * 0.5f}, Case{&quiet, centre * 0.25f, centre * 0.25f},
                       Case{&loud, centre, centre}, Case{&right, 0.7071f * 0.25f * std::cos(side), 0.7071f * 0.25f * std::sin(side)},
                       Case{&far, centre * 0.1f, centre * 0.1f}}) {
    SCOPED_TRACE(c.source->gameObject().Name() + " at volume " + std::to_string(c.source->Volume()));
    // The tone lasts 0.5 s and the recording 0.6 s, so each source has ended before the next case
    // begins. The measured window keeps clear of both ends.
    const Wav wav = Record(0.6f, [&] { c.source->Play(); });
    EXPECT_NEAR(wav.Rms(0.1f, 0.4f, 0), c.left, 0.01f);
    EXPECT_NEAR(wav.Rms(0.1f, 0.4f, 1), c.right, 0.01f);
  }
}

TEST_F(AudioRecordingTest, PitchResamplesAndLoopsRepeat) {
  AudioSource& source = MakeSource(tone.get());
  // Double pitch plays the 0.5 s tone in 0.25 s and raises its 440 Hz to 880.
  source.SetPitch(2.f);
  const Wav fast = Record(0.5f, [&] { source.Play(); });
  EXPECT_NEAR(fast.LastAbove(0.05f), 0.25f, 0.02f);
  // 880 Hz: count rising zero crossings of the left channel over 0.1 s.
  int crossings = 0;
  for (size_t f = 1; f < static_cast<size_t>(0.1f * fast.sampleRate); ++f)
    if (fast.samples[(f - 1) * 2] < 0.f && fast.samples[f * 2] >= 0.f) ++crossings;
  EXPECT_NEAR(crossings, 88, 2);

  source.SetPitch(1.f);
  source.SetLoop(true);
  const Wav looped = Record(1.4f, [&] { source.Play(); });
  // This window lies in the third pass of the 0.5 s tone; without looping it would be silent.
  EXPECT_GT(looped.Rms(1.1f, 1.3f), 0.4f);
}

TEST_F(AudioRecordingTest, UnwritableFileIsReported) {
  // The path goes through folders that don't exist, so the file can't be opened.
  EXPECT_FALSE(runtime.audio().StartRecording((file / "missing-folder" / "out.wav").string()));
  EXPECT_FALSE(runtime.audio().IsRecording());
  EXPECT_TRUE(runtime.log().Contains("cannot write"));
  // With no recording running there is nothing to finish, and the call says so by returning false.
  EXPECT_FALSE(runtime.audio().FinishRecording());
}

// The OpenAL output, rendered into memory: no sound card is involved.
TEST_F(AudioRecordingTest, OpenAlLoopbackRendersThePlayedSound) {
  auto device = OpenOpenAlLoopback(runtime.log(), 44100);
  if (!device) GTEST_SKIP() << "this OpenAL has no loopback device";
  runtime.audio().UseDevice(std::move(device));
  EXPECT_STREQ(runtime.audio().DeviceName(), "openal-loopback");
  // Fetched after UseDevice, so that it refers to the loopback device and not to the one it
  // replaced.
  AudioDevice& output = runtime.audio().Device();
  // Takes all interleaved values together, both channels alike, and gives 0 for an empty buffer.
  auto rms = [](const std::vector<float>& v) {
    double sum = 0;
    for (float x : v) sum += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
  };

  std::vector<float> silence;
  // 4410 frames are 0.1 s at 44100 Hz. This first rendering shows that the device is silent before
  // anything plays.
  ASSERT_TRUE(output.Render(silence, 4410));
  EXPECT_LT(rms(silence), 1e-5);

  AudioSource& source = MakeSource(tone.get());
  // Looping keeps the tone from running out, so the later silence can only come from Stop.
  source.SetLoop(true);
  source.Play();
  // A frame is stepped between Play and the rendering, and again after Stop, so the change can
  // reach the device before its output is read.
  runtime.Step();
  std::vector<float> sound;
  output.Render(sound, 4410);
  EXPECT_GT(rms(sound), 0.2);

  source.Stop();
  runtime.Step();
  std::vector<float> after;
  output.Render(after, 4410);
  EXPECT_LT(rms(after), 1e-3);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

/*
 * Measures the limiter and the panning by the samples they produce. The limiter tests feed
 * interleaved stereo buffers straight to one SoftLimiter and read back the samples and its gain,
 * so state carries over from one Process call to the next. The bus tests run a whole Runtime
 * instead: they start a recording, play sources, step the time, finish the recording and then read
 * the WAV back to measure its peaks or its RMS per channel. The expected levels come from sine
 * arithmetic, so a change to the tone or the volume changes them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Panning.h"
#include "platform/audio/SoftLimiter.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

constexpr float kPi = 3.14159265f;

// Samples the 16-bit output would clamp: written as full scale.
size_t Clamped(const std::vector<float>& samples) {
  size_t n = 0;
  // Counts single samples, not frames, so a stereo frame at full scale on both sides adds 2. The
  // bound is the largest positive 16-bit value, which lets the same test serve a raw float mix and
  // samples read back from a file.
  for (float s : samples) n += std::abs(s) >= 32767.f / 32768.f ? 1 : 0;
  return n;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0.f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

// Both channels carry the same tone. The buffer holds two floats per frame: 0.5 s at 44100 Hz is
// 22050 frames and 44100 floats, which is why callers pass size() / 2 to Process.
std::vector<float> StereoSine(float amplitude, float seconds, int rate = 44100, float hz = 220.f) {
  std::vector<float> out(static_cast<size_t>(seconds * rate) * 2);
  for (size_t f = 0; f < out.size() / 2; ++f) out[f * 2] = out[f * 2 + 1] = amplitude * std::sin(2.f * kPi * hz * f / rate);
  return out;
}

TEST(SoftLimiterTest, KneeIsIdentityBelowThresholdAndBendsBelowTheCeiling) {
  float previous = 0.f;
  // The levels must stay in ascending order, because each output is compared with the one before
  // it.
  for (float level : {0.f, 0.3f, SoftLimiter::kThreshold, 0.8f, 1.f, 1.5f, 3.f, 10.f, 1000.f}) {
    SCOPED_TRACE(level);
    const float out = SoftLimiter::Curve(level);
    // Exact equality is meant: up to and including the threshold the curve may not even round the
    // value.
    if (level <= SoftLimiter::kThreshold) EXPECT_EQ(out, level);
    else {
      EXPECT_LT(out, level);
      EXPECT_LE(out, SoftLimiter::kCeiling);
    }
    EXPECT_GE(out, previous) << "louder in is never quieter out";
    previous = out;
  }
}

// One limiter handles both buffers, the quiet one first, so the exact comparison sees a gain that
// no loud passage has lowered yet.
TEST(SoftLimiterTest, QuietMixPassesUnchangedAndOverloadStaysUnderTheCeiling) {
  SoftLimiter limiter(44100);
  std::vector<float> quiet = StereoSine(0.7f, 0.2f);
  const std::vector<float> original = quiet;
  limiter.Process(quiet.data(), quiet.size() / 2);
  EXPECT_EQ(quiet, original);

  std::vector<float> loud = StereoSine(2.5f, 0.5f);
  limiter.Process(loud.data(), loud.size() / 2);
  EXPECT_LE(Peak(loud), SoftLimiter::kCeiling);
  EXPECT_GT(Peak(loud), 0.85f) << "limited, not muted";
  // The gain holds over a cycle instead of following the waveform: the sine keeps its shape.
  const size_t at = loud.size() / 2;  // a crest-to-crest stretch in the middle
  // The window is 201 frames of the left channel. One cycle at 220 Hz is 44100 / 220, about 200.5
  // frames, so it holds a full cycle and crest finds its peak.
  float crest = 0.f;
  for (size_t i = at; i < at + 2 * 201; i += 2) crest = std::max(crest, std::abs(loud[i]));
  // Dividing by the crest cancels the limiter's gain, which leaves the shape to compare with a
  // pure sine. at / 2 turns the float index back into a frame number.
  EXPECT_NEAR(std::abs(loud[at + 2 * 50]) / crest, std::abs(std::sin(2.f * kPi * 220.f * (at / 2 + 50) / 44100.f)),
              0.05f);
}

TEST(SoftLimiterTest, GainRecoversAfterTheBurstAndSurvivesBadSamples) {
  SoftLimiter limiter(44100);
  std::vector<float> burst = StereoSine(3.f, 0.1f);
  limiter.Process(burst.data(), burst.size() / 2);
  // A peak of 3 has to come down below 1, so the gain must drop under a half at the very least.
  EXPECT_LT(limiter.CurrentGain(), 0.5f);
  std::vector<float> after = StereoSine(0.5f, 1.f);
  limiter.Process(after.data(), after.size() / 2);
  // Compared exactly, so the recovery has to arrive at 1 and not just creep towards it. Otherwise
  // quiet passages would no longer pass through bit for bit.
  EXPECT_EQ(limiter.CurrentGain(), 1.f) << "a quiet passage a second later is at full level again";

  // Two stereo frames, the first with a NaN and an infinity. Both become silence, and the next
  // frame and the gain are untouched: one bad sample must not pull the level down for what
  // follows.
  std::vector<float> bad = {NAN, INFINITY, 0.5f, -0.5f};
  limiter.Process(bad.data(), 2);
  EXPECT_EQ(bad, (std::vector<float>{0.f, 0.f, 0.5f, -0.5f}));
  EXPECT_EQ(limiter.CurrentGain(), 1.f);
}

// The shipped explosion patches, played at the listener in one frame: their raw sum overloads the
// output, the recorded mix must not reach the clamp.
TEST(MasterBusTest, SimultaneousExplosionsDoNotClip) {
  // Two voices play A and B, three play A, B and A again.
  for (int count : {2, 3}) {
    SCOPED_TRACE(count);
    Runtime runtime(RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
    std::vector<AudioClip*> clips;
    std::vector<AudioVoice> voices;
    for (int i = 0; i < count; ++i) {
      std::vector<ContentError> errors;
      auto* clip = dynamic_cast<AudioClip*>(
          runtime.content().LoadAsset(i % 2 ? "audio/clips/ExplosionB" : "audio/clips/ExplosionA", errors));
      ASSERT_NE(clip, nullptr);
      ASSERT_TRUE(clip->LoadAudioData());
      clips.push_back(clip);
      voices.push_back(AudioVoice{.id = static_cast<std::uint64_t>(i + 1), .clip = clip});
    }
    std::vector<float> raw;
    SoftwareMixer(44100).Mix(voices, 44100, raw);
    // Without this guard a quieter set of clips would let the clamp check below pass with nothing
    // to limit.
    ASSERT_GT(Clamped(raw), 100u) << "the fixture must overload the bus without a limiter";

    test_support::TempDir dir;
    const auto file = dir.path() / "mix.wav";
    GameObject& ears = runtime.CreateGameObject("Camera");
    ears.AddComponent<AudioListener>();
    // Recording starts before any source plays, so the opening of the blasts, where they coincide,
    // is in the file.
    ASSERT_TRUE(runtime.audio().StartRecording(file.string()));
    // Each clip gets its own source, and all of them are started before time moves on, so they
    // begin in the same frame.
    for (AudioClip* clip : clips) {
      AudioSource& source = runtime.CreateGameObject("Blast").AddComponent<AudioSource>();
      source.SetClip(clip);
      source.Play();
    }
    runtime.StepSeconds(2.f);
    ASSERT_TRUE(runtime.audio().FinishRecording());
    const audio_test::Wav wav = audio_test::ReadWav(file);
    EXPECT_EQ(Clamped(wav.samples), 0u);
    EXPECT_GT(Peak(wav.samples), 0.8f) << "still as loud as the bus allows";
  }
}

// A half-scale mono tone (under the limiter's threshold wherever it is panned) at 5 units, its min
// distance, from the listener.
struct PanCase {
  const char* name;
  Vector3 position;
};

TEST(MasterBusTest, SidePanIsSoftenedAndAgreesWithTheNarrowedPosition) {
  auto tone = audio_test::Tone("tone", 0.5f);
  for (const PanCase& c : {PanCase{"ahead", {0, 0, 5}}, PanCase{"right", {5, 0, 0}}, PanCase{"left", {-5, 0, 0}},
                          PanCase{"behind right", {3, 0, -4}}}) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    runtime.CreateGameObject("Camera").AddComponent<AudioListener>();
    GameObject& speaker = runtime.CreateGameObject("Speaker");
    speaker.transform().SetPosition(c.position);
    AudioSource& source = speaker.AddComponent<AudioSource>();
    source.SetClip(tone.get());
    source.SetSpatialBlend(1.f);
    source.SetMinDistance(5.f);
    source.SetVolume(0.5f);
    test_support::TempDir dir;
    const auto file = dir.path() / "pan.wav";
    ASSERT_TRUE(runtime.audio().StartRecording(file.string()));
    source.Play();
    runtime.StepSeconds(0.5f);
    ASSERT_TRUE(runtime.audio().FinishRecording());
    const audio_test::Wav wav = audio_test::ReadWav(file);
    const float left = wav.Rms(0.1f, 0.4f, 0), right = wav.Rms(0.1f, 0.4f, 1);

    // Equal power: the two sides always add up to the full tone.
    EXPECT_NEAR(left * left + right * right, 0.125f, 0.005f);
    // The sideways share of the direction: 0 ahead, 1 right, -1 left and 3 / 5 = 0.6 behind right.
    const float side = c.position.x / 5.f;
    // Maps side to an angle between the two channels. Ahead gives pi / 4, so each side gets 0.3536
    // * 0.7071 = 0.25, and 0.25 squared twice is the 0.125 above. 0.3536 is the RMS of the full
    // tone, 0.5 / sqrt(2).
    const float angle = (side * panning::kWidth + 1.f) * kPi / 4.f;
    EXPECT_NEAR(left, 0.3536f * std::cos(angle), 0.005f);
    EXPECT_NEAR(right, 0.3536f * std::sin(angle), 0.005f);
    if (side != 0.f) {
      EXPECT_GT(std::min(left, right), 0.3536f * 0.3f) << "the far ear still hears a source to the side";
    }
    const Vector3 narrowed = panning::Narrow(c.position);
    EXPECT_NEAR(glm::length(narrowed), 5.f, 1e-4f) << "distance, and so attenuation, is kept";
    // Narrowing may pull a source towards the middle but may not flip it to the front. For the two
    // pure side cases z is 0, so the result must not turn negative.
    EXPECT_EQ(narrowed.z < 0.f, c.position.z < 0.f) << "a source behind stays behind";
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

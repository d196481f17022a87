/*
 * Checks the playback state of audio sources without any sound output, on the null device. Tests
 * set up a source through the fixture, step the runtime frame by frame and read IsPlaying and the
 * position. Expected times follow from the clip length, the pitch, the delay and a frame of 1/60
 * s. The state changes at once on calls such as Play, Stop or SetEnabled, while the position moves
 * on only as frames are stepped.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Length of one stepped frame in seconds, used to turn frame counts into times.
constexpr float kFrame = 1.f / 60.f;

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSource& MakeSource(AudioClip* clip) {
    GameObject& object = runtime.CreateGameObject("Speaker");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.SetClip(clip);
    return source;
  }
  // Frames until the source stops playing, up to a limit.
  int FramesUntilSilent(AudioSource& source, int limit = 1000) {
    // The count starts at 1 because the step in which the source falls silent is included. A
    // source that outlasts the limit gives -1, which no expected time comes near.
    for (int frame = 1; frame <= limit; ++frame) {
      runtime.Step();
      if (!source.IsPlaying()) return frame;
    }
    return -1;
  }

  Runtime runtime;
  // 1 s at the helper's default rate of 8000 Hz, so sample positions run from 0 to 7999.
  std::unique_ptr<AudioClip> second = audio_test::Tone("second", 1.f);
};

TEST_F(AudioSourceTest, HeadlessRunsOnTheNullDevice) { EXPECT_STREQ(runtime.audio().DeviceName(), "null"); }

TEST_F(AudioSourceTest, PlaybackEndsAfterDelayPlusLengthOverPitch) {
  struct Case {
    float pitch;
    float delay;
    float end;  // seconds
  };
  // The end is delay + 1 s / pitch. The pitch doesn't shorten the delay: pitch 2 with delay 0.5
  // ends at 0.5 + 0.5 = 1 s.
  for (const Case c : {Case{1.f, 0.f, 1.f}, Case{2.f, 0.f, 0.5f}, Case{0.5f, 0.f, 2.f}, Case{1.f, 0.25f, 1.25f},
                       Case{2.f, 0.5f, 1.f}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", delay " << c.delay);
    AudioSource& source = MakeSource(second.get());
    source.SetPitch(c.pitch);
    source.PlayDelayed(c.delay);
    EXPECT_TRUE(source.IsPlaying());
    const int frames = FramesUntilSilent(source);
    // The end is noticed only at a frame boundary, hence a tolerance of one and a half frames.
    EXPECT_NEAR(frames * kFrame, c.end, 1.5f * kFrame);
    EXPECT_EQ(source.TimeSamples(), 0) << "a finished clip rewinds";
  }
}

TEST_F(AudioSourceTest, PositionHoldsDuringTheDelayThenAdvancesAtThePitch) {
  AudioSource& source = MakeSource(second.get());
  source.SetPitch(2.f);
  // A position set before playing is kept as the starting point: 0.25 s is sample 2000 of 8000.
  source.SetTime(0.25f);
  source.PlayDelayed(0.25f);
  runtime.StepFrames(12);  // 0.2 s: still waiting
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 2000);
  // 21 frames are 0.35 s, of which 0.25 s were delay. The remaining 0.1 s at pitch 2 moves the
  // position by 0.2 s.
  runtime.StepFrames(9);  // 0.35 s: 0.1 s of play at pitch 2
  EXPECT_NEAR(source.Time(), 0.25f + 0.2f, 0.01f);
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
  AudioSource& source = MakeSource(second.get());
  source.SetLoop(true);
  source.Play();
  // 2.5 s over a clip of 1 s wraps twice and leaves the position at 0.5 s.
  runtime.StepSeconds(2.5f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.5f, 0.02f);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 0);
}

TEST_F(AudioSourceTest, PlaybackFollowsTheUnscaledClock) {
  AudioSource& source = MakeSource(second.get());
  // A scale of 0 stops scaled game time, yet the position must still advance by the full 0.5 s.
  runtime.time().SetTimeScale(0.f);
  source.Play();
  runtime.StepSeconds(0.5f);
  EXPECT_NEAR(source.Time(), 0.5f, 0.02f);
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourcesAreSilent) {
  AudioSource& source = MakeSource(second.get());
  source.SetEnabled(false);
  // Playing a disabled source is refused with a log message and isn't remembered for later.
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(runtime.log().Contains("Can not play a disabled audio source"));

  source.SetEnabled(true);
  source.Play();
  runtime.StepFrames(6);
  // Disabling stops and rewinds the source, so it doesn't pause and resume; the test has to call
  // Play again after enabling it.
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 0);

  source.SetEnabled(true);
  source.Play();
  // Deactivating the object silences the source although the component itself stays enabled.
  source.gameObject().SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, ClipChangesAndPositionLimits) {
  auto other = audio_test::Tone("other", 0.5f);
  AudioSource& source = MakeSource(second.get());
  // Positions are clamped to the clip: too large ends on the last sample, 7999, and negative on 0.
  source.SetTimeSamples(1'000'000);
  EXPECT_EQ(source.TimeSamples(), second->Samples() - 1);
  source.SetTimeSamples(-5);
  EXPECT_EQ(source.TimeSamples(), 0);

  source.Play();
  runtime.StepFrames(3);
  source.SetClip(second.get());
  EXPECT_TRUE(source.IsPlaying()) << "the same clip again changes nothing";
  // Another clip stops the playback and rewinds, since a position in the old clip means nothing in
  // the new one.
  source.SetClip(other.get());
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.TimeSamples(), 0);

  source.SetClip(nullptr);
  source.Play();
  EXPECT_FALSE(source.IsPlaying()) << "nothing to play";
}

TEST_F(AudioSourceTest, PlayingAgainRestartsUnlessAPositionWasSet) {
  AudioSource& source = MakeSource(second.get());
  source.Play();
  runtime.StepSeconds(0.5f);
  // No position was set since the last start, so this begins again at 0 and not at the 0.5 s
  // reached.
  source.Play();
  EXPECT_EQ(source.TimeSamples(), 0);
  runtime.StepSeconds(0.25f);
  // Set while playing, this position is where the next Play begins: 0.75 * 8000 = 6000. The 2000
  // samples left last 0.25 s, exactly 15 frames.
  source.SetTime(0.75f);
  source.Play();
  EXPECT_EQ(source.TimeSamples(), 6000);
  EXPECT_EQ(FramesUntilSilent(source), 15);
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheMainClip) {
  auto blip = audio_test::Tone("blip", 0.25f);
  AudioSource& source = MakeSource(second.get());
  // The main clip isn't started here, so IsPlaying must count one-shots as well, and the source
  // falls silent with the 0.25 s blip.
  source.PlayOneShot(blip.get());
  EXPECT_TRUE(source.IsPlaying());
  const int frames = FramesUntilSilent(source);
  EXPECT_NEAR(frames * kFrame, 0.25f, 1.5f * kFrame);

  source.Play();
  source.PlayOneShot(blip.get());
  // By now the blip has ended. Neither its start nor its end may stop or move the main clip.
  runtime.StepSeconds(0.5f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.5f, 0.02f) << "the one-shot leaves the main playing alone";
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheSystem) {
  AudioSource& source = MakeSource(second.get());
  source.Play();
  runtime.Step();
  // One step after Play the system counts the source as sounding, which gives the later drop to 0
  // its meaning.
  EXPECT_EQ(runtime.audio().SoundingCount(), 1u);
  runtime.Destroy(source.gameObject());
  // The count is read two frames after Destroy, not straight after the call.
  runtime.StepFrames(2);
  EXPECT_EQ(runtime.audio().SoundingCount(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

/*
 * Drives the audio manager by stepping the runtime and checks which unit plays each sound, how
 * loud it is and when it is handed back. Playing takes an idle unit or makes a new one and puts it
 * under the playing area; at the end of the sound the unit is either returned to the idle list or
 * destroyed, depending on the recycle setting. Time passes only through steps, so expected times
 * can be counted in frames. One fixture builds its manager by hand, the other lets the shipped
 * template supply it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestSupport.h"
#include "audio/AudioCategory.h"
#include "audio/AudioData.h"
#include "audio/AudioManager.h"
#include "audio/AudioUnit.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::AudioClip;
using engine::GameObject;
using engine::Ref;
using engine::Runtime;
using engine::Vector3;

// Must equal the time one Step advances, since frame counts are turned into seconds with it and
// tolerances are given as fractions of it.
constexpr float kFrame = 1.f / 60.f;

// A manager built in code: a unit template, the two areas and a mixer with the game's five parameters.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    // The unit is created in the template scene, apart from the played objects, and its source
    // starts disabled, which is also the state of an idle unit.
    GameObject& unit = runtime.CreateGameObject("Unit", &runtime.scenes().TemplateScene());
    unit.AddComponent<engine::AudioSource>().SetEnabled(false);
    unit.AddComponent<AudioUnit>();

    GameObject& root = runtime.CreateGameObject("Audio");
    GameObject& playing = runtime.CreateGameObject("Playing");
    GameObject& idle = runtime.CreateGameObject("Idle");
    playing.transform().SetParent(&root.transform());
    idle.transform().SetParent(&root.transform());
    const std::pair<const char*, const char*> groups[] = {{"Music", "Music Volume"},
                                                          {"OverlayMusic", "Overlay Music Volume"},
                                                          {"SoundFX", "Sound FX Volume"},
                                                          {"UI", "UI Volume"},
                                                          {"Env", "Env Volume"}};
    // Each parameter starts at -3 dB, a level no volume case below produces, so reading -3 later
    // means that no setter has touched it.
    for (const auto& [name, parameter] : groups) mixer.AddGroup(name, parameter, -3.f);

    // The fields are filled after AddComponent, so anything the manager does while being added
    // sees their defaults.
    manager = &root.AddComponent<AudioManager>();
    manager->audioUnitPrefab = Ref<GameObject>(unit);
    manager->playingArea = Ref<engine::Transform>(playing.transform());
    manager->idleArea = Ref<engine::Transform>(idle.transform());
    manager->audioMixer = Ref<engine::AudioMixer>(mixer);
    // At 60 frames a second this gap is six frames.
    manager->playQueueGap = 0.1f;
    manager->playQueueMaxLength = 3;
  }

  // The caller owns the data and must keep it alive while a unit plays it. Only name and clip are
  // set; the rest keeps its defaults, such as pitch 1, no delay and no looping.
  std::unique_ptr<AudioData> Sound(AudioClip* clip) {
    auto data = std::make_unique<AudioData>();
    data->SetName(clip->Name());
    data->clips = {clip};
    return data;
  }
  // Steps frames until the condition holds; the seconds that took, or -1.
  float SecondsUntil(const std::function<bool()>& condition, float limit = 10.f) {
    // The step comes before the check, so the shortest result is one frame, even if the condition
    // already held on entry. The limit is game time: 10 s is about 600 frames.
    for (int frame = 1; frame * kFrame <= limit; ++frame) {
      runtime.Step();
      if (condition()) return frame * kFrame;
    }
    return -1.f;
  }
  // Counts the entries instead of just finding one, so a unit returned twice shows up as 2. The
  // cast is needed only to build a Ref for the comparison; the unit is not changed.
  int Pooled(const AudioUnit* unit) const {
    return static_cast<int>(std::count(manager->idleAudioUnits.begin(), manager->idleAudioUnits.end(),
                                       Ref<AudioUnit>(const_cast<AudioUnit*>(unit))));
  }

  // Declared first and so destroyed last, after the mixer and the clips below.
  Runtime runtime;
  engine::AudioMixer mixer;
  AudioManager* manager = nullptr;
  std::unique_ptr<AudioClip> short_ = audio_test::Tone("short", 0.5f);
  std::unique_ptr<AudioClip> long_ = audio_test::Tone("long", 1.f);
  std::unique_ptr<AudioClip> twoSeconds = audio_test::Tone("two", 2.f);
};

TEST_F(AudioManagerTest, RecyclingReusesUnitsAndWithoutItEveryPlayMakesOne) {
  for (const bool recycle : {true, false}) {
    SCOPED_TRACE(recycle ? "recycling" : "not recycling");
    manager->enableRecycle = recycle;
    // Both rounds share one manager, so its lists are emptied for the size checks to count only
    // this round's units.
    manager->audioUnits.clear();
    manager->idleAudioUnits.clear();
    auto data = Sound(short_.get());
    // Refs and not plain pointers, because without recycling the units are destroyed; a Ref then
    // tests false where a pointer would dangle.
    std::vector<Ref<AudioUnit>> used;
    for (int i = 0; i < 3; ++i) {
      AudioUnit* unit = manager->Play(data.get());
      ASSERT_NE(unit, nullptr);
      used.emplace_back(unit);
      EXPECT_TRUE(unit->IsPlaying());
      EXPECT_EQ(unit->transform().Parent(), manager->playingArea.Get());
      // 0.6 s outlasts the 0.5 s clip, so the next Play finds this unit finished.
      runtime.StepSeconds(0.6f);
      // Without recycling the finished unit is gone; with it, the unit is back in the pool.
      EXPECT_TRUE(!used.back() || !used.back()->InUse());
    }
    // The last unit may be finished but not yet destroyed. The check in the loop accepts that, the
    // ones below do not, hence one more frame.
    runtime.Step();
    if (recycle) {
      EXPECT_EQ(manager->audioUnits.size(), 1u);
      EXPECT_TRUE(used[0] == used[1] && used[1] == used[2]);
      ASSERT_TRUE(used[0]);
      EXPECT_EQ(used[0]->transform().Parent(), manager->idleArea.Get());
      EXPECT_FALSE(used[0]->AudioSource()->Enabled()) << "an idle unit's source is disabled";
      EXPECT_EQ(manager->idleAudioUnits.size(), 1u);
    } else {
      EXPECT_EQ(manager->audioUnits.size(), 3u) << "every unit ever made stays listed";
      for (const auto& unit : used) EXPECT_FALSE(unit) << "finished units are destroyed";
      EXPECT_TRUE(manager->idleAudioUnits.empty());
    }
  }
}

TEST_F(AudioManagerTest, SameFrameSoundsTakeTwoUnitsAndTheFirstToFinishIsReusedFirst) {
  auto longSound = Sound(long_.get());
  auto shortSound = Sound(short_.get());
  AudioUnit* first = manager->Play(longSound.get());
  AudioUnit* second = manager->Play(shortSound.get());
  ASSERT_NE(first, second);
  // The short sound ends at 0.5 s and the long one at 1 s, so the idle list holds second, then
  // first. Units are taken from its front, which gives the order of reuse below.
  runtime.StepSeconds(1.2f);
  ASSERT_EQ(manager->idleAudioUnits.size(), 2u);
  EXPECT_EQ(manager->idleAudioUnits.front().Get(), second);
  EXPECT_EQ(manager->Play(longSound.get()), second);
  EXPECT_EQ(manager->Play(longSound.get()), first);
  EXPECT_EQ(manager->audioUnits.size(), 2u);
}

TEST_F(AudioManagerTest, UnitReturnsWhenItsSoundEnds) {
  // A 2 s clip after a 0.5 s delay: the sound lasts 2 s / pitch.
  struct Case {
    float pitch, returned;
  };
  // The return time is 0.5 + 2 / pitch: pitch 2 gives 1.5 s and pitch 0.5 gives 4.5 s. The delay
  // itself is not scaled by the pitch.
  for (const Case c : {Case{1.f, 2.5f}, Case{2.f, 1.5f}, Case{0.5f, 4.5f}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
    auto data = Sound(twoSeconds.get());
    data->delay = {0.5f, 0.5f};
    data->pitch = c.pitch;
    AudioUnit* unit = manager->Play(data.get());
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(unit->curDelay, 0.5f);
    EXPECT_FLOAT_EQ(unit->AudioSource()->Pitch(), c.pitch);
    // The two checks lie 0.05 s, or three frames, before and after the expected end.
    runtime.StepSeconds(c.returned - 0.05f);
    EXPECT_TRUE(unit->InUse());
    EXPECT_TRUE(unit->AudioSource()->IsPlaying()) << "the sound is not cut short";
    runtime.StepSeconds(0.1f);
    EXPECT_FALSE(unit->InUse());
    EXPECT_EQ(Pooled(unit), 1);
    EXPECT_FALSE(unit->IsPlaying());
  }
}

TEST_F(AudioManagerTest, FadeInStartsSilentAndFollowsPlayTime) {
  auto data = Sound(twoSeconds.get());
  // The pair is fade-in and fade-out time in seconds. With a fade-in of 1 s the multiplier equals
  // the seconds played, which the loop below relies on.
  data->fade = {1.f, 0.f};
  data->volume = 0.8f;
  AudioUnit* unit = manager->Play(data.get(), 0.5f);
  ASSERT_NE(unit, nullptr);
  engine::AudioSource& source = *unit->AudioSource();
  EXPECT_EQ(source.Volume(), 0.f);
  float elapsed = 0.f;
  // Ends before the fade is complete, because the multiplier matches the timer only during the
  // first second.
  while (elapsed < 0.95f) {
    runtime.Step();
    elapsed += kFrame;
    EXPECT_NEAR(unit->playingTimer, elapsed, 1.01f * kFrame);
    EXPECT_FLOAT_EQ(unit->fadeVolumeMultiplier, unit->playingTimer);
    // Fade, data volume and the volume passed to Play are multiplied, so the full level here is
    // 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(source.Volume(), unit->fadeVolumeMultiplier * 0.8f * 0.5f);
  }
  runtime.StepSeconds(0.1f);
  // The last fading frame may fall just short of 1 s, so the multiplier may come to rest up to a
  // frame's worth below 1. It only has to stay there.
  const float settled = unit->fadeVolumeMultiplier;
  EXPECT_GT(settled, 1.f - 1.01f * kFrame);
  runtime.StepSeconds(0.5f);
  EXPECT_EQ(unit->fadeVolumeMultiplier, settled) << "after its first second the fade-in changes nothing";
}

TEST_F(AudioManagerTest, LoopingSoundFadesOutOnlyWhenStopped) {
  auto data = Sound(long_.get());
  data->loop = true;
  data->fade = {0.f, 0.5f};
  AudioUnit* unit = manager->Play(data.get());
  ASSERT_NE(unit, nullptr);
  engine::AudioSource& source = *unit->AudioSource();
  // Three passes of a 1 s clip: reaching the end of the clip must not start the fade while the
  // sound loops.
  runtime.StepSeconds(3.f);
  EXPECT_TRUE(unit->InUse());
  EXPECT_FALSE(unit->isFadingOut);
  EXPECT_EQ(source.Volume(), 1.f);

  unit->Stop();
  EXPECT_TRUE(unit->isFadingOut);
  EXPECT_TRUE(source.IsPlaying());
  float last = source.Volume();
  // The condition runs once a frame, so it also checks that the volume falls on each frame of the
  // fade. The frame that releases the unit is left out, as it no longer belongs to the fade.
  const float took = SecondsUntil([&] {
    if (unit->InUse()) {
      EXPECT_LT(source.Volume(), last);
      last = source.Volume();
    }
    return !unit->InUse();
  });
  EXPECT_NEAR(took, 0.5f, 1.01f * kFrame);
  // One and a half frames of a 0.5 s fade are 1.5 / 60 / 0.5 = 0.05, so at most 5 percent of the
  // volume is left.
  EXPECT_LE(last, 1.5f * kFrame / 0.5f) << "it ends near silence";
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Pooled(unit), 1);
  EXPECT_FALSE(unit->isFadingOut);
}

TEST_F(AudioManagerTest, NonLoopingSoundFadesOutOverItsLastSeconds) {
  auto data = Sound(twoSeconds.get());
  data->fade = {0.f, 0.5f};
  AudioUnit* unit = manager->Play(data.get());
  // The fade begins 0.5 s before the end of the 2 s clip, at 1.5 s. At 1.4 s nothing has changed,
  // at 1.6 s the multiplier is near 0.4 / 0.5 = 0.8, and at 2.05 s the unit is back.
  runtime.StepSeconds(1.4f);
  EXPECT_FALSE(unit->isFadingOut);
  EXPECT_EQ(unit->fadeVolumeMultiplier, 1.f);
  runtime.StepSeconds(0.2f);
  EXPECT_TRUE(unit->isFadingOut);
  EXPECT_LT(unit->fadeVolumeMultiplier, 0.9f);
  runtime.StepSeconds(0.45f);
  EXPECT_FALSE(unit->InUse());
}

TEST_F(AudioManagerTest, VolumeSettingsWriteTheMixerInDecibels) {
  auto level = [&](const char* parameter) {
    // Starts at a value no test expects, so a read that writes nothing is not taken for a level.
    float value = 999.f;
    EXPECT_TRUE(mixer.GetFloat(parameter, value)) << parameter;
    return value;
  };
  for (const char* p : {"Music Volume", "Overlay Music Volume", "Sound FX Volume", "UI Volume", "Env Volume"})
    EXPECT_EQ(level(p), -3.f) << "nothing is written before a setter runs";

  enum class Setting { Music, Sfx, Env };
  struct Case {
    Setting which;
    float setting, decibels;
    std::vector<std::string> written, untouched;
  };
  // A setting is limited to 0 to 1 and mapped in a straight line onto -70 to 0 dB: 0.5 gives -35,
  // and 0.25 gives -70 + 17.5 = -52.5.
  std::vector<Case> cases;
  cases.push_back(Case{Setting::Music, 0.5f, -35.f, {"Music Volume", "Overlay Music Volume"},
       {"Sound FX Volume", "UI Volume", "Env Volume"}});
  cases.push_back(Case{Setting::Music, 1.5f, 0.f, {"Music Volume", "Overlay Music Volume"}, {}});
  cases.push_back(Case{Setting::Music, -1.f, -70.f, {"Music Volume", "Overlay Music Volume"}, {}});
  // The cases run in order on one mixer, so only parameters that no earlier case has written can
  // be listed as untouched. Here the music ones have already left -3, which leaves Env.
  cases.push_back(Case{Setting::Sfx, 0.25f, -52.5f, {"Sound FX Volume", "UI Volume"},
       {"Env Volume"}});
  cases.push_back(Case{Setting::Env, 0.f, -70.f, {"Env Volume"}, {}});
  cases.push_back(Case{Setting::Env, 1.f, 0.f, {"Env Volume"}, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.written[0] << " from " << c.setting);
    switch (c.which) {
      case Setting::Music:
        manager->SetMusicVolume(c.setting);
        EXPECT_EQ(manager->MusicVolume(), c.setting) << "the setting is kept as given";
        break;
      case Setting::Sfx:
        manager->SetSfxVolume(c.setting);
        EXPECT_EQ(manager->SfxVolume(), c.setting) << "the setting is kept as given";
        break;
      case Setting::Env:
        manager->SetEnvVolume(c.setting);
        EXPECT_EQ(manager->EnvVolume(), c.setting) << "the setting is kept as given";
        break;
    }
    for (const std::string& p : c.written) EXPECT_FLOAT_EQ(level(p.c_str()), c.decibels) << p;
    for (const std::string& p : c.untouched) EXPECT_EQ(level(p.c_str()), -3.f) << p;
  }
}

TEST_F(AudioManagerTest, PlayQueueKeepsAtMostMaxLengthPlusOneAndStartsOnePerGap) {
  auto data = Sound(twoSeconds.get());
  // The x position carries the number of the request, so the starting order can be read back from
  // the units.
  for (int i = 0; i < 5; ++i) manager->PlayQueued({float(i), 0, 0}, data.get(), 1.f);
  EXPECT_EQ(manager->playQueue.size(), 4u) << "the fifth request is dropped";

  std::vector<float> starts;
  for (int frame = 1; frame <= 40; ++frame) {
    // A start shows as growth of the unit list. This works because no 2 s clip ends within these
    // 40 frames, so no unit is reused.
    const size_t before = manager->audioUnits.size();
    runtime.Step();
    const size_t started = manager->audioUnits.size() - before;
    EXPECT_LE(started, 1u);
    if (started) starts.push_back(frame * kFrame);
  }
  ASSERT_EQ(starts.size(), 4u);
  // The starts fall on frames 6, 12, 18 and 24; half a frame of tolerance admits no neighbouring
  // frame.
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], 0.1f * float(i + 1), 0.5f * kFrame) << i;
  EXPECT_EQ(manager->audioUnits[3]->Position(), Vector3(3, 0, 0)) << "requests start in order";

  // The timer rests while the queue is empty: a later request still waits a full gap.
  runtime.StepSeconds(1.f);
  auto blip = Sound(short_.get());
  manager->PlayQueued({}, blip.get(), 1.f);
  // About 1.7 s have passed and the first 2 s sound ends only at 2.1 s, so no unit is idle and the
  // new request must add one.
  const size_t before = manager->audioUnits.size();
  EXPECT_NEAR(SecondsUntil([&] { return manager->audioUnits.size() > before || !manager->idleAudioUnits.empty(); }),
              0.1f, 0.5f * kFrame);
}

TEST_F(AudioManagerTest, QueuedRequestKeepsOnlyItsXAndY) {
  auto data = Sound(long_.get());
  manager->PlayQueued({5, 1, 8}, data.get(), 0.25f);
  // One full gap, just enough for the only request to start.
  runtime.StepSeconds(0.1f);
  ASSERT_EQ(manager->audioUnits.size(), 1u);
  AudioUnit& unit = *manager->audioUnits[0];
  EXPECT_EQ(unit.Position(), Vector3(5, 1, 0));
  EXPECT_EQ(unit.Volume(), 0.25f);
  EXPECT_EQ(unit.AudioData(), data.get());
}

TEST_F(AudioManagerTest, AUnitEntersThePoolOnceHoweverOftenItIsReturned) {
  auto data = Sound(short_.get());
  AudioUnit* unit = manager->Play(data.get());
  runtime.StepSeconds(0.6f);
  ASSERT_EQ(Pooled(unit), 1);
  unit->Stop();
  unit->OnAudioFinishPlaying();
  // The fade-out is set only now, so that this second Stop has a fade it could start.
  data->fade = {0.f, 0.3f};
  unit->Stop();
  EXPECT_FALSE(unit->isFadingOut) << "stopping a finished unit starts no fade";
  EXPECT_EQ(Pooled(unit), 1);
  // A unit listed twice would be given to both of these sounds, and the second would cut into the
  // first.
  AudioUnit* a = manager->Play(data.get());
  AudioUnit* b = manager->Play(data.get());
  EXPECT_EQ(a, unit);
  EXPECT_NE(b, unit) << "the pool hands a unit out once";

  // Started again by hand while idle, a unit leaves the pool.
  runtime.StepSeconds(0.6f);
  ASSERT_EQ(Pooled(a), 1);
  // This call does not go through the manager's choice of a unit, so the idle list must be updated
  // as well; otherwise the next sound would be given a unit that is already playing.
  a->Play();
  EXPECT_EQ(Pooled(a), 0);
  EXPECT_NE(manager->Play(data.get()), a);
}

TEST_F(AudioManagerTest, RestartedUnitIgnoresItsFormerEndOfSound) {
  auto data = Sound(long_.get());
  AudioUnit* unit = manager->Play(data.get());
  runtime.StepSeconds(0.5f);
  // The first start would end at 1 s, the second ends at 1.5 s. The check at 1.2 s lies between
  // the two and the last one at 1.6 s lies after both.
  unit->Play();
  runtime.StepSeconds(0.7f);  // 1.2 s after the first start, 0.7 s after the second
  EXPECT_TRUE(unit->InUse());
  EXPECT_TRUE(unit->IsPlaying());
  runtime.StepSeconds(0.4f);
  EXPECT_FALSE(unit->InUse());
}

TEST_F(AudioManagerTest, MissingSoundsPlayNothing) {
  EXPECT_EQ(manager->Play(Ref<AudioData>()), nullptr);
  auto gone = Sound(short_.get());
  // The Ref outlives its data, so Play has to notice that the target is gone, just as with an
  // empty Ref.
  Ref<AudioData> stale(gone.get());
  gone.reset();
  EXPECT_EQ(manager->Play(stale, Vector3(1.f), 1.f), nullptr);
  EXPECT_EQ(manager->Play("Boom"), nullptr) << "no category";
  EXPECT_TRUE(manager->audioUnits.empty()) << "no unit is taken";

  AudioCategory category;
  auto boom = Sound(short_.get());
  category.audioDataDictionary = {{"Boom", boom.get()}};
  manager->category = Ref<AudioCategory>(category);
  // A category is now present but lacks this name, which is a different way to find nothing than
  // having no category.
  EXPECT_EQ(manager->Play("Bang"), nullptr);
  AudioUnit* unit = manager->Play("Boom");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->AudioData(), boom.get());
  EXPECT_EQ(unit->Position(), Vector3(0.f));

  // The data exists, so unlike the cases above a unit is taken. It plays nothing and is handed
  // back once the 0.2 s delay has passed.
  auto empty = std::make_unique<AudioData>();
  empty->delay = {0.2f, 0.2f};
  AudioUnit* silent = manager->Play(empty.get());
  ASSERT_NE(silent, nullptr);
  EXPECT_FALSE(silent->IsPlaying());
  runtime.StepSeconds(0.25f);
  EXPECT_FALSE(silent->InUse()) << "a sound without clips still hands its unit back";
}

TEST_F(AudioManagerTest, UnitFollowsItsTargetWhilePlaying) {
  GameObject& mover = runtime.CreateGameObject("Mover");
  auto data = Sound(long_.get());
  // The position given here is replaced by the target's on the next frame.
  AudioUnit* unit = manager->Play(data.get(), Vector3(9, 9, 9), 1.f);
  unit->SetTarget(&mover.transform());
  mover.transform().SetPosition({1, 2, 3});
  runtime.Step();
  EXPECT_EQ(unit->Position(), Vector3(1, 2, 3));
  runtime.Destroy(mover);
  runtime.StepFrames(2);
  EXPECT_EQ(unit->Position(), Vector3(1, 2, 3)) << "a destroyed target leaves the unit where it was";
  runtime.StepSeconds(1.f);
  EXPECT_EQ(unit->Target(), nullptr) << "finishing clears the target";
}

TEST_F(AudioManagerTest, ManagerRegistersItselfWhenCreated) {
  EXPECT_EQ(AudioManager::Instance(), manager);
  GameObject& other = runtime.CreateGameObject("Other Audio");
  AudioManager& later = other.AddComponent<AudioManager>();
  EXPECT_EQ(AudioManager::Instance(), &later) << "the latest manager wins";
}

// The shipped "SYS Audio Manager" template, reached through AudioData.Play.
class ShippedAudioManagerTest : public ::testing::Test {
 protected:
  template <class T>
  T* Asset(const std::string& name) {
    std::vector<engine::ContentError> errors;
    T* asset = dynamic_cast<T*>(runtime.content().LoadAsset(name, errors));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list. A missing asset or one of another type gives null, which callers test.
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    return asset;
  }
  Runtime runtime{engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR}};
};

TEST_F(ShippedAudioManagerTest, InstanceIsMadeFromTheTemplateAndRemadeAfterItsDestruction) {
  AudioData* click = Asset<AudioData>("audio/Click");
  ASSERT_NE(click, nullptr);
  // Nothing in this test creates a manager, so this call has to bring one about.
  AudioUnit* unit = click->Play();
  ASSERT_NE(unit, nullptr);
  AudioManager* manager = AudioManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().Name(), "SYS Audio Manager");
  EXPECT_EQ(unit->transform().Parent(), manager->playingArea.Get());
  EXPECT_EQ(manager->category.Get(), Asset<AudioCategory>("audio/Category"));
  EXPECT_EQ(AudioManager::Instance(), manager) << "one manager while it lives";

  const Ref<AudioManager> first(manager);
  // The id is compared and not the address, since a new manager could be placed in the memory of
  // the old one.
  const int firstId = manager->GetInstanceID();
  runtime.Destroy(manager->gameObject());
  runtime.Step();
  EXPECT_FALSE(first);
  AudioManager* fresh = AudioManager::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->GetInstanceID(), firstId);
  EXPECT_TRUE(fresh->audioUnits.empty());
}

TEST_F(ShippedAudioManagerTest, PlayedSoundIsAudibleInTheRenderedMixAtItsTime) {
  AudioData* pop = Asset<AudioData>("audio/PopTip");
  ASSERT_NE(pop, nullptr);
  test_support::TempDir dir;
  const std::string file = dir.File("mix.wav");
  ASSERT_TRUE(runtime.audio().StartRecording(file));
  // A second of silence first puts the start of the sound at a known 1 s in the file.
  runtime.StepSeconds(1.f);
  pop->Play();
  runtime.StepSeconds(1.f);
  // Recording has to be finished before the file is read back.
  ASSERT_TRUE(runtime.audio().FinishRecording());

  const audio_test::Wav wav = audio_test::ReadWav(file);
  const float length = pop->clips[0]->Length();
  EXPECT_LT(wav.Rms(0.f, 0.99f), 1e-4f);
  EXPECT_NEAR(wav.Onset(0.01f), 1.f, 0.02f);
  EXPECT_GT(wav.Rms(1.f, 1.f + length / 2), 0.05f);
  EXPECT_LE(wav.LastAbove(0.01f), 1.f + length + 0.02f);
  // The mix must be silent again from shortly after the clip to the 2 s mark, which needs a clip
  // shorter than 0.95 s.
  EXPECT_LT(wav.Rms(1.f + length + 0.05f, 2.f), 1e-4f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

/*
 * Draws volume, pitch, delay and clip from sound data thousands of times and compares the observed
 * extremes and counts with the configured spread. The category tests then look entries up by index
 * and by name, and follow the load state of the shipped clips through repeated loading. Random
 * results are judged with tolerances wide enough for chance, while hard limits are held almost
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "audio/AudioCategory.h"
#include "audio/AudioData.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Runtime;
using engine::RuntimeOptions;

// The counts tell a clamped range from an open one: a clamp piles many rolls onto one value, while
// an open range seldom repeats its extreme.
struct Spread {
  float min = 1e9f, max = -1e9f;
  int atMin = 0, atMax = 0;
  // The extremes come from drawn values, so they approach the ends of the range only with many
  // rolls. count must be at least 1, because the iterators found in an empty vector must not be
  // dereferenced.
  template <class F>
  static Spread Of(F roll, int count = 2000) {
    Spread s;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(roll());
    s.min = *std::min_element(values.begin(), values.end());
    s.max = *std::max_element(values.begin(), values.end());
    s.atMin = static_cast<int>(std::count(values.begin(), values.end(), s.min));
    s.atMax = static_cast<int>(std::count(values.begin(), values.end(), s.max));
    return s;
  }
};

TEST(AudioDataTest, VolumeSpreadIsClampedToZeroOne) {
  Runtime runtime;
  struct Case {
    float volume, variant, low, high;
    bool clippedLow, clippedHigh;  // many rolls land exactly on the limit
  };
  // 0.9 ± 0.3 reaches from 0.6 to 1.2 and is cut at 1, so with even rolls about a third of 2000,
  // some 667, land on the limit, well above the 200 asked for below.
  for (const Case c : {Case{0.5f, 0.f, 0.5f, 0.5f, false, false}, Case{0.9f, 0.3f, 0.6f, 1.f, false, true},
                       Case{0.1f, 0.3f, 0.f, 0.4f, true, false}, Case{1.4f, 0.f, 1.f, 1.f, false, false},
                       Case{0.5f, 0.2f, 0.3f, 0.7f, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.volume << " ± " << c.variant);
    AudioData data;
    data.volume = c.volume;
    data.volumeVariant = c.variant;
    const Spread s = Spread::Of([&] { return data.Volume(); });
    // The outer bounds allow only rounding error, but the rolls merely have to come within 0.01 of
    // each end.
    EXPECT_GE(s.min, c.low - 1e-6f);
    EXPECT_LE(s.max, c.high + 1e-6f);
    EXPECT_NEAR(s.min, c.low, 0.01f);
    EXPECT_NEAR(s.max, c.high, 0.01f);
    if (c.clippedHigh) {
      EXPECT_GT(s.atMax, 200);
    }
    if (c.clippedLow) {
      EXPECT_GT(s.atMin, 200);
    }
  }
}

TEST(AudioDataTest, PitchAndDelaySpreads) {
  Runtime runtime;
  AudioData data;
  EXPECT_EQ(Spread::Of([&] { return data.Pitch(); }).min, 1.f);
  EXPECT_EQ(Spread::Of([&] { return data.Pitch(); }).max, 1.f);
  EXPECT_EQ(Spread::Of([&] { return data.Delay(); }).max, 0.f) << "a delay of (0, 0) is exactly 0";

  // 0.1 ± 0.5 reaches from -0.4 to 0.6, so a pitch cut off at 0 would miss the lower end.
  data.pitch = 0.1f;
  data.pitchVariant = 0.5f;
  const Spread pitch = Spread::Of([&] { return data.Pitch(); });
  EXPECT_NEAR(pitch.min, -0.4f, 0.01f) << "pitch is not clamped";
  EXPECT_NEAR(pitch.max, 0.6f, 0.01f);

  // The delay is given as a lowest and a highest value, unlike volume and pitch, which have a
  // centre and a variant.
  data.delay = {0.2f, 0.6f};
  const Spread delay = Spread::Of([&] { return data.Delay(); });
  EXPECT_GE(delay.min, 0.2f);
  EXPECT_LE(delay.max, 0.6f);
  EXPECT_NEAR(delay.min, 0.2f, 0.01f);
  EXPECT_NEAR(delay.max, 0.6f, 0.01f);
}

TEST(AudioDataTest, ClipIsPickedUniformlyAndNoneFromAnEmptyList) {
  Runtime runtime;
  auto a = audio_test::Tone("a", 0.1f), b = audio_test::Tone("b", 0.1f), c = audio_test::Tone("c", 0.1f);
  AudioData data;
  data.SetName("Shot");
  data.clips = {a.get(), b.get(), c.get()};
  std::map<engine::AudioClip*, int> picks;
  // Three clips over 3000 picks should get 1000 each. The standard deviation is about 26, so a
  // tolerance of 120 fails a fair pick only very rarely.
  for (int i = 0; i < 3000; ++i) ++picks[data.Clip()];
  ASSERT_EQ(picks.size(), 3u);
  for (const auto& [clip, count] : picks) EXPECT_NEAR(count, 1000, 120) << clip->Name();

  data.clips.clear();
  EXPECT_EQ(data.Clip(), nullptr);
  EXPECT_TRUE(runtime.log().Contains("AudioData \"Shot\" has no clips"));
}

TEST(AudioCategoryTest, IndexersReturnNoneOutsideTheTable) {
  Runtime runtime;
  AudioData first, second;
  AudioCategory category;
  category.audioDataList = {&first, &second};
  // Neither entry was given a name, so "Boom" can be found only through the dictionary key.
  category.audioDataDictionary = {{"Boom", &second}};
  EXPECT_EQ(category[0], &first);
  EXPECT_EQ(category[1], &second);
  EXPECT_EQ(category[-1], nullptr);
  EXPECT_EQ(category[2], nullptr);
  EXPECT_EQ(category["Boom"], &second);
  EXPECT_EQ(category["boom"], nullptr) << "names are exact";
  EXPECT_EQ(category[""], nullptr);
}

TEST(AudioCategoryTest, ShippedTableLoadsEveryListedClipOnce) {
  Runtime runtime(RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
  std::vector<engine::ContentError> errors;
  auto* category = dynamic_cast<AudioCategory*>(runtime.content().LoadAsset("audio/Category", errors));
  ASSERT_NE(category, nullptr);
  ASSERT_TRUE(errors.empty()) << errors.front().ToString();
  ASSERT_TRUE(category->hitMarker);
  ASSERT_TRUE(category->killMarker);
  ASSERT_EQ(category->audioDataDictionary.size(), category->audioDataList.size());
  // A set, so a clip shared by several entries is checked once.
  std::set<engine::AudioClip*> clips;
  for (const auto& data : category->audioDataList) {
    ASSERT_TRUE(data);
    SCOPED_TRACE(data->Path());
    EXPECT_EQ((*category)[data->Name()], data.Get()) << "listed under its own name";
    EXPECT_FALSE(data->clips.empty());
    EXPECT_TRUE(data->mixerGroup);
    for (const auto& clip : data->clips) {
      // The clips must start unloaded, or finding them loaded after Load would prove nothing.
      EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Unloaded);
      clips.insert(clip.Get());
    }
  }
  category->Load();
  for (engine::AudioClip* clip : clips) EXPECT_EQ(clip->LoadState(), engine::AudioDataLoadState::Loaded) << clip->Path();

  // Unloading one clip by hand makes a second pass visible: if Load went through the clips again,
  // this one would come back loaded. The set is ordered by address, so which clip it is can differ
  // between runs.
  engine::AudioClip* first = *clips.begin();
  first->UnloadAudioData();
  category->Load();
  EXPECT_EQ(first->LoadState(), engine::AudioDataLoadState::Unloaded) << "a second Load loads nothing";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

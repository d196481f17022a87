/*
 * Checks how DebrisData picks sounds by weight and rescales the weights. List() builds entries
 * whose sounds the fixture owns, and Sound() finds them again by order of creation, so a test can
 * tell which entry was picked. A pick that yields nothing also writes a log line, which Logged()
 * looks for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioData.h"
#include "destruction/DebrisData.h"
#include "platform/runtime/Runtime.h"

namespace {
namespace GRENADIER_UNITY_ID {

using game::DebrisData;

class DebrisDataTest : public ::testing::Test {
 protected:
  // Sounds are added to one shared vector, so indices run on across calls: after two lists of one
  // entry, the second list's sound is Sound(1). Each sound sits behind a unique_ptr, so it stays
  // put when the vector grows and earlier references hold.
  std::vector<DebrisData::AudioInfo> List(std::vector<float> weights) {
    std::vector<DebrisData::AudioInfo> list;
    for (float w : weights) {
      sounds.push_back(std::make_unique<game::AudioData>());
      list.push_back({engine::Ref<game::AudioData>(sounds.back().get()), w});
    }
    return list;
  }
  game::AudioData* Sound(size_t i) const { return sounds.at(i).get(); }
  bool Logged() { return runtime.log().Contains("Collection is null"); }

  engine::Runtime runtime;
  std::vector<std::unique_ptr<game::AudioData>> sounds;
};

TEST_F(DebrisDataTest, WeightedPickTakesTheFirstEntryWhoseRunningSumPassesTheDraw) {
  const auto list = List({0.5f, 0.5f});
  struct Case {
    float r;
    // The comparison is strict. With running sums of 0.5 and 1.0, a draw of 0.5 does not fall
    // below the first and takes the second entry, while a draw of 1 falls below neither.
    int picked;  // -1: none
  } cases[] = {{0.f, 0}, {0.49999f, 0}, {0.5f, 1}, {std::nextafter(1.f, 0.f), 1}, {1.f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    // Cleared in each pass, so that a line from an earlier case cannot satisfy this one.
    runtime.log().Clear();
    game::AudioData* pick = DebrisData::Pick(list, c.r);
    EXPECT_EQ(pick, c.picked < 0 ? nullptr : Sound(static_cast<size_t>(c.picked)));
    EXPECT_EQ(Logged(), c.picked < 0);
  }
}

TEST_F(DebrisDataTest, AnEmptyListOrAnEntryWithoutSoundPicksNothingAndSaysSo) {
  EXPECT_EQ(DebrisData::Pick({}, 0.f), nullptr);
  EXPECT_TRUE(Logged());
  runtime.log().Clear();
  auto list = List({1.f});
  list[0].audio.Reset();
  // The draw of 0.3 does land on the entry, whose sum is 1, but the entry has no sound, so the
  // result is the same as for an empty list.
  EXPECT_EQ(DebrisData::Pick(list, 0.3f), nullptr);
  EXPECT_TRUE(Logged());

  DebrisData data;
  runtime.log().Clear();
  EXPECT_EQ(data.RandomAudioStress(), nullptr);
  EXPECT_EQ(data.RandomAudioBreak(), nullptr);
  // Two failed picks, one line each.
  EXPECT_EQ(runtime.log().Lines().size(), 2u);
}

TEST_F(DebrisDataTest, RandomPicksDrawFromTheirOwnList) {
  DebrisData data;
  data.audioStress = List({1.f});
  data.audioBreak = List({1.f});
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(data.RandomAudioStress(), Sound(0));
    EXPECT_EQ(data.RandomAudioBreak(), Sound(1));
  }
  EXPECT_FALSE(Logged());
}

TEST_F(DebrisDataTest, NormalisingRescalesTheWeightsToSumToOne) {
  struct Case {
    // Each weight is divided by the sum: 1 and 3 become 1/4 and 3/4. Two zeros have no sum to
    // divide by and become 1 each, and an empty list stays empty.
    std::vector<float> in, out;
  } cases[] = {{{2.f, 2.f}, {0.5f, 0.5f}}, {{0.f, 0.f}, {1.f, 1.f}}, {{1.f, 3.f}, {0.25f, 0.75f}}, {{}, {}}};
  for (const Case& c : cases) {
    DebrisData data;
    data.audioStress = List(c.in);
    data.audioBreak = List(c.in);
    // The two lists are normalised one after the other, so the loop below can see that the first
    // call leaves audioBreak at its input weights.
    data.NormalizeProb_Stress();
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_FLOAT_EQ(data.audioStress[i].prob, c.out[i]) << i;
      EXPECT_FLOAT_EQ(data.audioBreak[i].prob, c.in[i]) << "the other list is left";
    }
    data.NormalizeProb_Break();
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_FLOAT_EQ(data.audioBreak[i].prob, c.out[i]) << i;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace

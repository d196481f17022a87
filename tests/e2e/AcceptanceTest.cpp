// What a player of the shipped content sees, measured over seeded autopilot campaigns through the
// play telemetry: blasts break buildings, bombs burst at the enemies, dropped dog tags reach the
// soldier, and the music plays. Each campaign is played once per test process and shared.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Campaign.h"
#include "audio/AudioData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"

namespace app {
namespace {

constexpr long long kAcceptanceFrameLimit = 200000;  // far beyond a whole campaign
// Each seed gives one full campaign, and every test below checks all three, so adding a seed
// lengthens the run and tightens each test.
const std::uint32_t kAcceptanceSeeds[] = {1, 2, 3};

// A silent output that notes whether the music was among the voices handed to it, audibly.
class MusicEar final : public engine::AudioDevice {
 public:
  explicit MusicEar(std::vector<const engine::AudioClip*> music) : music_(std::move(music)) {}
  const char* Name() const override { return "music ear"; }
  // Voices are matched by clip address, so the clips passed in must be the very objects the game
  // plays. A voice at zero gain does not count. The flag is never cleared, so one audible
  // submission during the campaign is enough.
  void Submit(const std::vector<engine::AudioVoice>& voices, float) override {
    for (const engine::AudioVoice& v : voices)
      for (const engine::AudioClip* clip : music_)
        if (v.clip == clip && v.gain > 0.f) heard = true;
  }
  bool heard = false;

 private:
  std::vector<const engine::AudioClip*> music_;
};

struct PlayedCampaign {
  std::uint32_t seed = 0;
  CampaignSummary summary;
  bool musicHeard = false;
  bool musicFound = false;  // the content has its music asset
};

// Plays one campaign from start to stop in a fresh data directory, so no progress leaks from one
// seed to the next. The runtime is declared after the directory and is therefore destroyed before
// it.
PlayedCampaign PlayAcceptanceCampaign(std::uint32_t seed) {
  test_support::TempDir data;
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.str();
  options.seed = seed;
  engine::Runtime runtime(options);
  std::vector<engine::ContentError> errors;
  std::vector<const engine::AudioClip*> music;
  // If the asset is missing or of another type the cast gives null and the list stays empty. That
  // is reported through musicFound instead of failing here.
  if (auto* asset = dynamic_cast<game::AudioData*>(runtime.content().LoadAsset("audio/Music", errors)))
    for (const auto& clip : asset->clips)
      if (clip) music.push_back(clip.Get());
  auto ear = std::make_unique<MusicEar>(music);
  // Ownership of the device moves to the audio system on the next line, so a plain pointer is kept
  // to read the result. It is read before the runtime goes out of scope.
  MusicEar* listening = ear.get();
  runtime.audio().UseDevice(std::move(ear));

  PlayedCampaign played;
  played.seed = seed;
  played.musicFound = !music.empty();
  // No level limit is given, so the campaign runs to its own end unless the frame limit stops it
  // first.
  played.summary = Campaign(runtime, {std::nullopt, kAcceptanceFrameLimit}).Play(nullptr, nullptr);
  played.musicHeard = listening->heard;
  return played;
}

// The campaigns are played on the first call and kept in a function-local static. Whichever test
// runs first pays for them, and a single test run on its own still gets its data.
const std::vector<PlayedCampaign>& AcceptanceCampaigns() {
  static const std::vector<PlayedCampaign> campaigns = [] {
    std::vector<PlayedCampaign> all;
    for (std::uint32_t seed : kAcceptanceSeeds) all.push_back(PlayAcceptanceCampaign(seed));
    return all;
  }();
  return campaigns;
}

// Each level's attempts of one campaign, summed.
std::map<std::string, PlayTelemetry> TelemetryByLevel(const CampaignSummary& summary) {
  std::map<std::string, PlayTelemetry> levels;
  // Indexing creates an empty record for a scene seen for the first time, so a failed attempt and
  // its replay add up in one entry.
  for (const LevelAttempt& a : summary.attempts) levels[a.scene].Add(a.play);
  return levels;
}

TEST(AcceptanceTest, EveryCampaignIsPlayedThrough) {
  for (const PlayedCampaign& c : AcceptanceCampaigns()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    // A run cut off by the frame limit stops for a different reason, and the summary is printed to
    // show where it got to.
    EXPECT_EQ(c.summary.stop, CampaignStop::Campaign) << Campaign::FormatSummary(c.summary);
    EXPECT_EQ(c.summary.levelsCompleted, 20);
  }
}

TEST(AcceptanceTest, BlastsBreakEveryLevelsBuildingsAndAQuarterOfAllFragments) {
  for (const PlayedCampaign& c : AcceptanceCampaigns()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    // Levels without any fragments are skipped, since there is nothing in them to break.
    for (const auto& [scene, level] : TelemetryByLevel(c.summary))
      if (level.fragmentsPlaced > 0) {
        EXPECT_GT(level.fragmentsBroken, 0) << scene << ": " << level.Format();
      }
    const PlayTelemetry& all = c.summary.play;
    ASSERT_GT(all.fragmentsPlaced, 0);
    // The quarter is tested by multiplying, which avoids integer division: of 100 placed, 25
    // broken gives 100 >= 100 and passes, 24 gives 96 and fails.
    EXPECT_GE(4 * all.fragmentsBroken, all.fragmentsPlaced) << all.Format();
  }
}

TEST(AcceptanceTest, AlmostAllDroppedDogTagValueIsCredited) {
  for (const PlayedCampaign& c : AcceptanceCampaigns()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const PlayTelemetry& all = c.summary.play;
    ASSERT_GT(all.dogTagsDropped, 0);
    // At least 97 percent: of 100 dropped, 97 credited gives 9700 >= 9700 and passes, while 96
    // gives 9600 and fails.
    EXPECT_GE(100 * all.dogTagsCredited, 97 * all.dogTagsDropped) << all.Format();
  }
}

TEST(AcceptanceTest, BombsBurstAtTheEnemies) {
  for (const PlayedCampaign& c : AcceptanceCampaigns()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const PlayTelemetry& all = c.summary.play;
    ASSERT_GT(all.bombsBurst, 0);
    // The median is optional, so its presence is asserted before it is dereferenced below.
    ASSERT_TRUE(all.MedianBurstDistance().has_value()) << all.Format();
    EXPECT_LE(*all.MedianBurstDistance(), 1.5f) << all.Format();
    // At most 5 percent may be far: with 100 bursts, 5 far ones give 500 <= 500 and pass, 6 give
    // 600 and fail. The median alone would not notice a small group of wild throws.
    EXPECT_LE(100 * all.FarBursts(), 5 * all.bombsBurst) << all.Format();
  }
}

TEST(AcceptanceTest, TheSoundMixContainsTheMusic) {
  for (const PlayedCampaign& c : AcceptanceCampaigns()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    // Separates missing content from silence: without a clip to listen for, musicHeard could not
    // become true.
    ASSERT_TRUE(c.musicFound) << "the content has no audio/Music clip";
    EXPECT_TRUE(c.musicHeard);
  }
}

}  // namespace
}  // namespace app

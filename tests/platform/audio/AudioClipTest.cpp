#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;

TEST(AudioClipTest, EveryShippedPatchRendersAtItsLengthAndLevel) {
  Runtime runtime(RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(GRENADIER_CONTENT_DIR) / "audio" / "clips")) {
    const std::string name = "audio/clips/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    std::vector<ContentError> errors;
    auto* clip = dynamic_cast<AudioClip*>(runtime.content().LoadAsset(name, errors));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    ++count;

    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_TRUE(clip->SampleData().empty()) << "nothing is rendered before it is asked for";
    EXPECT_EQ(clip->Samples(), static_cast<int>(std::lround(static_cast<double>(clip->length) * clip->Frequency())));
    EXPECT_NEAR(clip->Length(), clip->length, 1e-4f);

    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
    const std::vector<float>& data = clip->SampleData();
    ASSERT_EQ(data.size(), static_cast<size_t>(clip->Samples() * clip->Channels()));
    float peak = 0.f;
    for (float v : data) peak = std::max(peak, std::abs(v));
    if (clip->normalize > 0.f) {
      EXPECT_NEAR(peak, clip->normalize, 1e-3f);
    }
    EXPECT_GT(peak, 0.2f) << "audible";
    // Sounds fade out instead of ending on a click.
    for (int c = 0; c < clip->Channels(); ++c) EXPECT_LT(std::abs(data[data.size() - 1 - static_cast<size_t>(c)]), 0.02f);

    const std::vector<float> first = data;
    clip->UnloadAudioData();
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_TRUE(clip->SampleData().empty());
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->SampleData(), first) << "a patch renders the same every time";
  }
  EXPECT_GE(count, 15);
  EXPECT_FALSE(runtime.log().Contains("audio clip"));
}

TEST(AudioClipTest, BrokenPatchesFailWithTheirReason) {
  test_support::TempDir folder;
  fs::create_directories(folder.path() / "audio");
  struct Case {
    const char* name;
    const char* document;
    const char* reason;
  };
  const Case cases[] = {
      {"Empty", R"({"type": "AudioClip"})", "length 0 s"},
      {"LowRate", R"({"type": "AudioClip", "length": 1, "frequency": 100})", "frequency 100 Hz"},
      {"Surround", R"({"type": "AudioClip", "length": 1, "channels": 6})", "6 channels"},
      {"LateLayer", R"({"type": "AudioClip", "length": 0.5, "layers": [{"start": 2}]})", "layer 0 starts at 2 s"},
      {"NegativePitch", R"({"type": "AudioClip", "length": 0.5, "layers": [{"pitch": [-5, 10]}]})",
       "layer 0 has a negative pitch"},
  };
  for (const Case& c : cases) std::ofstream(folder.path() / "audio" / (std::string(c.name) + ".json")) << c.document;

  Runtime runtime(RuntimeOptions{.contentDir = folder.path().string()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ContentError> errors;
    auto* clip = dynamic_cast<AudioClip*>(runtime.content().LoadAsset(std::string("audio/") + c.name, errors));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Failed);
    EXPECT_TRUE(clip->SampleData().empty());
    EXPECT_TRUE(runtime.log().Contains(std::string("audio clip \"audio/") + c.name + "\": " + c.reason));
  }
}

TEST(AudioClipTest, UnknownWaveNameIsAContentError) {
  test_support::TempDir folder;
  fs::create_directories(folder.path() / "audio");
  std::ofstream(folder.path() / "audio" / "Odd.json")
      << R"({"type": "AudioClip", "length": 1, "layers": [{"wave": "Sawtooth"}]})";
  Runtime runtime(RuntimeOptions{.contentDir = folder.path().string()});
  std::vector<ContentError> errors;
  runtime.content().LoadAsset("audio/Odd", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].pointer, "/layers/0/wave");
  EXPECT_NE(errors[0].message.find("Saw, Triangle"), std::string::npos) << errors[0].message;
}

TEST(AudioClipTest, CodeMadeClipsHoldTheirSamples) {
  auto clip = AudioClip::Create("made", 100, 2, 1000);
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->Samples(), 100);
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
  EXPECT_TRUE(clip->SetData({0.5f, -0.5f}, 99));
  EXPECT_FALSE(clip->SetData({0.5f, -0.5f, 0.f}, 99)) << "past the end";
  clip->UnloadAudioData();
  EXPECT_EQ(clip->SampleData()[198], 0.5f) << "nothing to render again, so nothing is dropped";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

/*
 * Checks the life of an audio clip: loaded from a JSON description it knows its length but holds
 * no samples, LoadAudioData renders them and UnloadAudioData drops them again. The shipped clips
 * are rendered and measured, while small documents written to a temporary folder provoke each
 * failure or count the renderings. Clips made in code hold samples from the start and have no
 * description to render from. Documents are written before the runtime that reads the folder is
 * created.
 */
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
    // The streamed message is evaluated only when the expectation fails, and then the list has a
    // front element.
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    ++count;

    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_TRUE(clip->SampleData().empty()) << "nothing is rendered before it is asked for";
    // Samples() counts per channel and is known before rendering. The product is formed in double
    // and rounded, so half a second at 44100 Hz gives 22050.
    EXPECT_EQ(clip->Samples(), static_cast<int>(std::lround(static_cast<double>(clip->length) * clip->Frequency())));
    EXPECT_NEAR(clip->Length(), clip->length, 1e-4f);

    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
    const std::vector<float>& data = clip->SampleData();
    // The buffer is interleaved: a stereo clip of 22050 samples holds 44100 values.
    ASSERT_EQ(data.size(), static_cast<size_t>(clip->Samples() * clip->Channels()));
    float peak = 0.f;
    for (float v : data) peak = std::max(peak, std::abs(v));
    // A normalize of 0 or less promises no exact peak, so such a clip only has to pass the
    // audibility check below.
    if (clip->normalize > 0.f) {
      EXPECT_NEAR(peak, clip->normalize, 1e-3f);
    }
    EXPECT_GT(peak, 0.2f) << "audible";
    // Sounds fade out instead of ending on a click.
    for (int c = 0; c < clip->Channels(); ++c) EXPECT_LT(std::abs(data[data.size() - 1 - static_cast<size_t>(c)]), 0.02f);

    // This has to be a copy, because data refers to the clip's own buffer, which the unload
    // empties.
    const std::vector<float> first = data;
    clip->UnloadAudioData();
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_TRUE(clip->SampleData().empty());
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->SampleData(), first) << "a patch renders the same every time";
  }
  // Without a lower bound the test would also pass on an empty folder, where the loop body never
  // runs.
  EXPECT_GE(count, 15);
  // Rendering failures are logged with this prefix, as the next test shows, so its absence means
  // that no shipped clip reported one.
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
  // Each document breaks one rule, and the reason quotes the offending value. LateLayer, for
  // example, starts a layer at 2 s in a clip that lasts 0.5 s.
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
    // These documents still load as assets; the fault shows up only when the samples are asked
    // for, as a Failed state and a log line.
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Failed);
    EXPECT_TRUE(clip->SampleData().empty());
    EXPECT_TRUE(runtime.log().Contains(std::string("audio clip \"audio/") + c.name + "\": " + c.reason));
  }
}

TEST(AudioClipTest, ADescriptionRendersOncePerProcess) {
  test_support::TempDir folder;
  fs::create_directories(folder.path() / "audio");
  // A seed no other test uses, so the first load here is a fresh rendering.
  const char* patch =
      R"({"type": "AudioClip", "length": 0.25, "layers": [{"wave": "Noise", "seed": 90417}]})";
  std::ofstream(folder.path() / "audio" / "A.json") << patch;
  std::ofstream(folder.path() / "audio" / "B.json") << patch;
  std::ofstream(folder.path() / "audio" / "Late.json")
      << R"({"type": "AudioClip", "length": 0.25, "layers": [{"seed": 90418, "start": 1}]})";
  // The errors are dropped here, so callers have to judge the load by the returned pointer.
  const auto loadClip = [&](Runtime& runtime, const char* name) {
    std::vector<ContentError> errors;
    return dynamic_cast<AudioClip*>(runtime.content().LoadAsset(std::string("audio/") + name, errors));
  };

  {
    Runtime first(RuntimeOptions{.contentDir = folder.path().string()});
    AudioClip* a = loadClip(first, "A");
    ASSERT_NE(a, nullptr);
    // Other tests in the same process may have rendered clips already, so only the difference from
    // this count has a meaning.
    const long long before = SynthRenderCount();
    ASSERT_TRUE(a->LoadAudioData());
    EXPECT_EQ(SynthRenderCount(), before + 1);
    // Copied, because the clip's buffer is unloaded and replaced further down while this must keep
    // the first rendering.
    const std::vector<float> rendered = a->SampleData();
    // B has the same text as A under another name. Its load must therefore find A's rendering,
    // which shows that the description and not the asset name decides.
    AudioClip* b = loadClip(first, "B");
    ASSERT_TRUE(b->LoadAudioData());
    a->UnloadAudioData();
    ASSERT_TRUE(a->LoadAudioData());
    EXPECT_EQ(SynthRenderCount(), before + 1)
        << "a second clip of the description and a reload render nothing";
    EXPECT_EQ(b->SampleData(), rendered);

    // One value at position 0 overwrites B's first sample. A must not change, although both clips
    // came from one rendering.
    ASSERT_TRUE(b->SetData({0.75f}, 0));
    EXPECT_EQ(b->SampleData()[0], 0.75f);
    EXPECT_EQ(a->SampleData(), rendered) << "writing one clip's samples leaves the shared rendering alone";

    // The new seed takes effect at the next load, so the old samples are unloaded first. The count
    // rises from before + 1 to before + 2.
    a->layers[0].seed = 90419;
    a->UnloadAudioData();
    ASSERT_TRUE(a->LoadAudioData());
    EXPECT_EQ(SynthRenderCount(), before + 2) << "a changed field is another description";
    EXPECT_NE(a->SampleData(), rendered);
  }

  // A patch that cannot render fails, with its reason, in every runtime that loads it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each round has a new runtime with its own log, so a failure met earlier in the process must
    // still be reported again in the second round.
    Runtime runtime(RuntimeOptions{.contentDir = folder.path().string()});
    AudioClip* late = loadClip(runtime, "Late");
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->LoadAudioData());
    EXPECT_TRUE(runtime.log().Contains("audio clip \"audio/Late\": layer 0 starts at 1 s"));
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
  // The pointer leads to the exact field: first layer, key wave.
  EXPECT_EQ(errors[0].pointer, "/layers/0/wave");
  // The message has to list the accepted names. Searching for two neighbours ensures that an echo
  // of the rejected "Sawtooth" alone can't satisfy it.
  EXPECT_NE(errors[0].message.find("Saw, Triangle"), std::string::npos) << errors[0].message;
}

TEST(AudioClipTest, CodeMadeClipsHoldTheirSamples) {
  // 100 samples in each of 2 channels at 1000 Hz, hence 0.1 s and a buffer of 200 values.
  auto clip = AudioClip::Create("made", 100, 2, 1000);
  EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->Samples(), 100);
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
  // The offset counts samples per channel, not single values. Offset 99 is the last one, indices
  // 198 and 199, so two values fit and a third is refused.
  EXPECT_TRUE(clip->SetData({0.5f, -0.5f}, 99));
  EXPECT_FALSE(clip->SetData({0.5f, -0.5f, 0.f}, 99)) << "past the end";
  clip->UnloadAudioData();
  EXPECT_EQ(clip->SampleData()[198], 0.5f) << "nothing to render again, so nothing is dropped";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

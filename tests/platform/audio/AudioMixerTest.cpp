/*
 * Checks how mixer groups turn decibels into gain and how other content refers to them. A group's
 * level is set through the mixer under an exposed parameter name, and clearing that parameter
 * brings back the authored level. The shipped mixer is checked for its groups and parameters.
 * Templates written to a temporary folder then name a group as mixer document, colon, group, and
 * each malformed reference must fail at the right field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;

TEST(AudioMixerTest, ExposedParametersScaleTheirGroupInDecibels) {
  AudioMixer mixer;
  AudioMixerGroup& group = mixer.AddGroup("Music", "Music Volume", -8.f);
  struct Case {
    float decibels;
    float gain;
  };
  // The gain is 10 to the power of decibels / 20, so -20 gives 0.1 and -6.0206 gives 0.5. At -80
  // the formula would still give 0.0001, but the group is silent from there down; the tolerance of
  // 1e-5 is tight enough to tell the two apart. Levels above 0 amplify.
  for (const Case c : {Case{0.f, 1.f}, Case{-6.0206f, 0.5f}, Case{-20.f, 0.1f}, Case{-70.f, 0.000316f},
                       Case{-80.f, 0.f}, Case{-100.f, 0.f}, Case{6.0206f, 2.f}}) {
    SCOPED_TRACE(c.decibels);
    EXPECT_TRUE(mixer.SetFloat("Music Volume", c.decibels));
    // A value that none of the cases uses, so a GetFloat that wrote nothing would be noticed.
    float read = 1234.f;
    EXPECT_TRUE(mixer.GetFloat("Music Volume", read));
    EXPECT_EQ(read, c.decibels);
    EXPECT_NEAR(group.Gain(), c.gain, 1e-5f);
  }
  EXPECT_TRUE(mixer.ClearFloat("Music Volume"));
  EXPECT_EQ(group.Decibels(), -8.f) << "back to the authored level";

  // A failed read must leave the caller's variable as it was.
  float untouched = 7.f;
  EXPECT_FALSE(mixer.SetFloat("Music", 0.f)) << "groups are set through their parameter, not their name";
  EXPECT_FALSE(mixer.GetFloat("Nope", untouched));
  EXPECT_EQ(untouched, 7.f);
  EXPECT_EQ(group.audioMixer(), &mixer);
}

TEST(AudioMixerTest, ShippedMixerExposesTheFiveGameParameters) {
  Runtime runtime(RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
  std::vector<ContentError> errors;
  auto* mixer = dynamic_cast<AudioMixer*>(runtime.content().LoadAsset("audio/Mixer", errors));
  ASSERT_NE(mixer, nullptr);
  const std::pair<const char*, const char*> expected[] = {{"SoundFX", "Sound FX Volume"},
                                                          {"Music", "Music Volume"},
                                                          {"UI", "UI Volume"},
                                                          {"Env", "Env Volume"},
                                                          {"OverlayMusic", "Overlay Music Volume"}};
  for (const auto& [name, parameter] : expected) {
    AudioMixerGroup* group = mixer->FindGroup(name);
    ASSERT_NE(group, nullptr) << name;
    EXPECT_EQ(group->ExposedParameter(), parameter);
    float level = 1.f;
    // Only the existence of the parameter is checked; the level itself is free to change in the
    // content.
    EXPECT_TRUE(mixer->GetFloat(parameter, level));
  }
  // Together with the five lookups above, this rules out further groups.
  EXPECT_EQ(mixer->Groups().size(), 5u);
}

TEST(AudioMixerTest, GroupReferencesNameTheMixerAndTheGroup) {
  test_support::TempDir folder;
  fs::create_directories(folder.path() / "templates");
  std::ofstream(folder.path() / "Mixer.json")
      << R"({"type": "AudioMixer", "groups": [{"name": "UI", "exposedParameter": "UI Volume"}]})";
  // The second value is raw JSON with its quotes, pasted unchanged into the template below.
  const std::pair<const char*, const char*> cases[] = {
      {"Good", R"("Mixer:UI")"},
      {"NoGroup", R"("Mixer:Music")"},
      {"NoColon", R"("Mixer")"},
      {"NoMixer", R"("Elsewhere:UI")"},
  };
  for (const auto& [name, reference] : cases)
    std::ofstream(folder.path() / "templates" / (std::string(name) + ".json"))
        << R"({"components": [{"type": "AudioSource", "outputAudioMixerGroup": )" << reference << "}]}";

  Runtime runtime(RuntimeOptions{.contentDir = folder.path().string()});
  std::vector<ContentError> errors;
  GameObject* good = runtime.content().LoadTemplate("templates/Good", errors);
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(errors.empty());
  auto* mixer = dynamic_cast<AudioMixer*>(runtime.content().LoadAsset("Mixer", errors));
  // Pointers are compared, so the reference in the template and the direct load must both lead to
  // the same mixer object.
  EXPECT_EQ(good->GetComponent<AudioSource>()->OutputAudioMixerGroup(), mixer->FindGroup("UI"));

  const std::pair<const char*, const char*> failures[] = {
      {"NoGroup", "the mixer \"Mixer\" has no group \"Music\""},
      {"NoColon", "expected a mixer group as \"<mixer document>:<group>\""},
      {"NoMixer", "Elsewhere"},
  };
  for (const auto& [name, message] : failures) {
    SCOPED_TRACE(name);
    // The list is reused, so errors of the previous case must go before the next load.
    errors.clear();
    EXPECT_EQ(runtime.content().LoadTemplate(std::string("templates/") + name, errors), nullptr);
    ASSERT_FALSE(errors.empty());
    // One template may yield several errors. A single one of them has to carry both the message
    // and the pointer to the field; a match spread over two errors doesn't count.
    bool found = false;
    for (const ContentError& e : errors)
      found = found || (e.ToString().find(message) != std::string::npos &&
                        e.pointer == "/components/0/outputAudioMixerGroup");
    EXPECT_TRUE(found) << errors.front().ToString();
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

// The shipped game's music: the start scene and every level open with the looping music clip sounding.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/DataManager.h"
#include "core/GlobalData.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace app {
namespace {

// Loads the first scene of the build list and then each level's scene in a single runtime, lets
// each run for a second and counts the sources that play looping music. The level names come from
// the global data, read once the runtime exists.
TEST(ShippedContentSoundTest, TheMenuAndEveryLevelPlayTheLoopingMusic) {
  test_support::TempDir data;
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.str();
  engine::Runtime runtime(options);
  std::vector<std::string> scenes{runtime.scenes().BuildList().at(0)};
  for (const game::LevelData& level : game::DataManager::GlobalData().levelDatas) scenes.push_back(level.sceneName);
  // One start scene plus twenty levels; a level lost from the data would otherwise go unnoticed.
  ASSERT_EQ(scenes.size(), 21u);
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    runtime.scenes().LoadScene(scene);
    runtime.StepSeconds(1.f);
    int music = 0;
    for (const engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects())
      for (const engine::AudioSource* source : root->GetComponentsInChildren<engine::AudioSource>()) {
        const engine::AudioClip* clip = source->Clip();
        // A source counts only if its clip's name contains "Music" and it is both playing and
        // looping. Requiring exactly one catches silence as well as doubled music.
        if (clip && clip->Name().find("Music") != std::string::npos && source->IsPlaying() && source->Loop()) ++music;
      }
    EXPECT_EQ(music, 1) << "sources playing the music";
  }
}

}  // namespace
}  // namespace app

// The pause page, the settings and the level's opening words on the shipped content, headless: when a
// pause is offered, what a pause holds and what leaving it does, settings that outlive the run, the
// first level's hint shown once, and an autopilot that never pauses.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/Autopilot.h"
#include "app/WindowInput.h"
#include "audio/AudioManager.h"
#include "core/GameManager.h"
#include "core/HapticManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/PreferenceStore.h"
#include "player/Player.h"
#include "ui/GameSettings.h"
#include "ui/UIGame.h"
#include "ui/UILevelIntro.h"
#include "ui/UIPause.h"

namespace app {
namespace {

using game::GameSettings;
using game::UIPause;

class ScreenSettingsTest : public ::testing::Test {
 protected:
  ScreenSettingsTest() { Restart(); }

  // A new run of the game on the same progress.
  void Restart() {
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>(
        engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = dir.File("data")});
  }
  void Open(const std::string& scene, int frames = 10) {
    runtime->scenes().LoadScene(scene);
    Steps(frames);
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }
  void PressEscape() {
    runtime->input().QueueKeyDown(engine::KeyCode::Escape);
    runtime->Step();
    runtime->input().QueueKeyUp(engine::KeyCode::Escape);
    runtime->Step();
  }
  bool PauseButtonShown() const {
    const UIPause* pause = UIPause::instance.Get();
    return pause && pause->pauseButton && pause->pauseButton->ActiveInHierarchy();
  }
  std::string Scene() const { return runtime->scenes().GetActiveScene().Name(); }

  test_support::TempDir dir;
  std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(ScreenSettingsTest, APauseIsOfferedOnlyWhileALevelIsPlayed) {
  struct Case {
    const char* name;
    const char* scene;
    void (*before)();
    bool offered;
  };
  const Case cases[] = {
      {"the menu", "SC Start", [] {}, false},
      {"a level being played", "SC Level 1", [] {}, true},
      {"a level won, on the upgrade page", "SC Level 1",
       [] {
         game::GameManager::instance->SetDogTagAmount(100);
         game::GameManager::instance->GameFinished();
       },
       false},
      {"a level lost", "SC Level 1", [] { game::GameManager::instance->player->SetHP(0.f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.scene);
    c.before();
    Steps(3);
    EXPECT_EQ(PauseButtonShown(), c.offered);
    PressEscape();
    EXPECT_EQ(UIPause::IsPaused(), c.offered);
    EXPECT_EQ(runtime->time().timeScale, c.offered ? 0.f : 1.f);
    if (UIPause::IsPaused()) UIPause::instance->OnResumeClick();
    Steps(1);
    EXPECT_EQ(runtime->time().timeScale, 1.f);
  }
}

// While paused nothing moves on: the fight is frozen however many frames pass.
TEST_F(ScreenSettingsTest, APauseHoldsTheFightAndResumingLetsItGoOn) {
  Open("SC Level 1", 30);
  PressEscape();
  ASSERT_TRUE(UIPause::IsPaused());
  const auto gameTime = runtime->time().time;
  Steps(120);
  EXPECT_EQ(runtime->time().time, gameTime);
  EXPECT_FALSE(PauseButtonShown());
  PressEscape();
  Steps(60);
  EXPECT_FALSE(UIPause::IsPaused());
  EXPECT_GT(runtime->time().time, gameTime + 0.9f);
  EXPECT_TRUE(PauseButtonShown());
}

TEST_F(ScreenSettingsTest, RestartAndQuitFromThePauseLeaveItAndRunAgain) {
  for (const auto& [operation, scene] : {std::pair{&UIPause::OnRestartClick, "SC Level 1"}, {&UIPause::OnQuitClick, "SC Start"}}) {
    SCOPED_TRACE(scene);
    Open("SC Level 1", 30);
    UIPause::instance->Open();
    ASSERT_TRUE(UIPause::IsPaused());
    (UIPause::instance.Get()->*operation)();
    Steps(3);
    EXPECT_EQ(Scene(), scene);
    EXPECT_FALSE(UIPause::IsPaused());
    EXPECT_EQ(runtime->time().timeScale, 1.f);
  }
}

// The window loses focus while the game is paused and gets it back: the game stays paused on its
// page. Without the pause the focus still pauses and resumes the game.
TEST_F(ScreenSettingsTest, FocusComingBackLeavesAPausedGamePaused) {
  Open("SC Level 1", 30);
  WindowInput input(*runtime);
  auto focus = [&](Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    input.Handle(e);
  };
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  Steps(1);
  EXPECT_EQ(runtime->time().timeScale, 0.f);
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  Steps(1);
  EXPECT_EQ(runtime->time().timeScale, 1.f);

  UIPause::instance->Open();
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  Steps(1);
  const auto gameTime = runtime->time().time;
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(runtime->time().timeScale, 0.f) << "before the next frame's physics";
  Steps(5);
  EXPECT_EQ(runtime->time().time, gameTime);
  EXPECT_TRUE(UIPause::IsPaused());
}

// Switched off on the pause page, sound, music and haptics stay off in the next run, from its first
// scene on.
TEST_F(ScreenSettingsTest, SettingsAreStoredUnderTheirOwnKeysAndAppliedInTheNextRun) {
  Open("SC Level 1", 30);
  EXPECT_EQ(game::AudioManager::instance->SfxVolume(), 1.f);
  float authored = 0.f;
  ASSERT_TRUE(game::AudioManager::instance->audioMixer->GetFloat("Music Volume", authored));
  EXPECT_EQ(authored, -8.f) << "settings left on leave the mix as it was made";
  GameSettings::SetSound(false);
  GameSettings::SetMusic(false);
  GameSettings::SetHaptics(false);
  EXPECT_EQ(game::AudioManager::instance->SfxVolume(), 0.f) << "at once";
  EXPECT_FALSE(game::HapticManager::Instance().Enabled());
  for (const char* key : {GameSettings::kSoundKey, GameSettings::kMusicKey, GameSettings::kHapticsKey})
    EXPECT_EQ(runtime->prefs().GetInt(key, -1), 0) << key;

  Restart();
  Open("SC Start");
  EXPECT_EQ(game::AudioManager::instance->SfxVolume(), 0.f);
  EXPECT_EQ(game::AudioManager::instance->EnvVolume(), 0.f);
  EXPECT_EQ(game::AudioManager::instance->MusicVolume(), 0.f);
  EXPECT_FALSE(game::HapticManager::Instance().Enabled());
  GameSettings::SetMusic(true);
  EXPECT_EQ(game::AudioManager::instance->MusicVolume(), 1.f);
  EXPECT_EQ(game::AudioManager::instance->SfxVolume(), 0.f);
  // Back on, the music plays at its authored level in the mix, not at full volume.
  float music = 0.f, sound = 0.f;
  ASSERT_TRUE(game::AudioManager::instance->audioMixer->GetFloat("Music Volume", music));
  EXPECT_EQ(music, -8.f);
  ASSERT_TRUE(game::AudioManager::instance->audioMixer->GetFloat("Sound FX Volume", sound));
  EXPECT_EQ(sound, -70.f);
}

bool FirstHintShownNow() {
  const game::UIGame* ui = game::UIGame::instance.Get();
  const auto* intro = ui ? ui->GetComponentInChildren<game::UILevelIntro>() : nullptr;
  return intro && intro->hint && intro->hint->ActiveInHierarchy();
}

TEST_F(ScreenSettingsTest, TheFirstLevelsHintIsShownOnceEver) {
  Open("SC Level 2");
  EXPECT_FALSE(FirstHintShownNow()) << "not on the second level";
  Open("SC Level 1");
  EXPECT_TRUE(FirstHintShownNow());
  EXPECT_TRUE(GameSettings::FirstHintShown());
  Open("SC Level 1");
  EXPECT_FALSE(FirstHintShownNow()) << "again in the same run";
  Restart();
  Open("SC Level 1");
  EXPECT_FALSE(FirstHintShownNow()) << "in the next run";
}

// The hint goes after a while, and at once when a page comes over the level: it would cover the
// page's buttons.
TEST_F(ScreenSettingsTest, TheHintGoesInTimeOrWhenAPageComesOver) {
  const struct {
    const char* name;
    void (*what)(engine::Runtime&);
    int frames;
  } cases[] = {
      {"seven seconds pass", [](engine::Runtime&) {}, 7 * 60},
      {"the pause opens", [](engine::Runtime&) { UIPause::instance->Open(); }, 1},
      {"the level is lost", [](engine::Runtime&) { game::GameManager::instance->player->SetHP(0.f); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime->prefs().DeleteKey(GameSettings::kFirstHintKey);
    Open("SC Level 1");
    ASSERT_TRUE(FirstHintShownNow());
    Steps(60);
    EXPECT_TRUE(FirstHintShownNow()) << "nobody dragged yet";
    c.what(*runtime);
    Steps(c.frames);
    EXPECT_FALSE(FirstHintShownNow());
    if (UIPause::IsPaused()) UIPause::instance->OnResumeClick();
  }
}

// The autopilot plays whole campaigns through the touches a player makes and never lands on the
// pause button.
TEST_F(ScreenSettingsTest, TheAutopilotNeverPauses) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    runtime.reset();
    test_support::TempDir data;
    runtime = std::make_unique<engine::Runtime>(
        engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = data.str(), .seed = seed});
    runtime->scenes().LoadScene(0);
    Autopilot pilot(*runtime);
    int paused = 0, levels = 0;
    std::string last;
    for (int frame = 0; frame < 16000 && levels < 7; ++frame) {
      pilot.BeforeFrame();
      runtime->Step();
      if (UIPause::IsPaused()) ++paused;
      if (Scene() != last) {
        last = Scene();
        ++levels;
      }
    }
    EXPECT_EQ(paused, 0);
    EXPECT_GE(levels, 6) << "the campaign got under way";
  }
}

}  // namespace
}  // namespace app

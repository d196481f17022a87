// The game's screens as a player sees them: the shipped content, brought to each screen through the
// game's own operations and input, drawn by the real off-screen renderer and checked for what must be
// on it. Where an element is comes from the canvas's layout of the same frame, so the checks follow
// the layout instead of fixed pixels. With GRENADIER_SCREENSHOT_DIR set, every screen is also written
// there as <name>.png: the README's pictures are these.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/Autopilot.h"
#include "app/Screenshot.h"
#include "audio/AudioManager.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasCollector.h"
#include "platform/render/GlTestSupport.h"
#include "platform/render/LineRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "ui/GameSettings.h"
#include "ui/UIButtonSwitch.h"
#include "ui/UIPause.h"

namespace app {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using render_test::Picture;

const Color kTagGold(0.95f, 0.8f, 0.35f, 1.f);
const Color kEnemyRed(0.92f, 0.3f, 0.25f, 1.f);

bool IsWhite(const Color& c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

// The pixels of a rectangle that pass the test.
template <class Test>
int CountPixels(const Picture& picture, const Rect& rect, Test test) {
  int count = 0;
  for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.YMax()); ++y)
    for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.XMax()); ++x)
      if (test(picture.At(x, y))) ++count;
  return count;
}

const GameObject* FindActive(const GameObject& root, const std::string& name) {
  std::vector<const GameObject*> stack{&root};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    if (o->Name() == name && o->ActiveInHierarchy()) return o;
    for (size_t i = 0; i < o->ChildCount(); ++i) stack.push_back(&o->Child(i));
  }
  return nullptr;
}

class GameScreenTest : public ::testing::Test {
 protected:
  GameScreenTest() { UseContent(GRENADIER_CONTENT_DIR); }

  // A fresh game on that content, from fresh progress.
  void UseContent(const std::string& content) {
    runtime.reset();
    std::filesystem::remove_all(dir.File("data"));
    runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.contentDir = content, .dataDir = dir.File("data")});
    runtime->screen().SetSize(540, 960);
  }

  void Open(const std::string& scene, int frames) {
    runtime->scenes().LoadScene(scene);
    Steps(frames);
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) runtime->Step();
  }

  // The frame as drawn now; written out for the README when asked to.
  Picture Shot(const std::string& name) {
    Picture picture = renderer.Draw(*runtime);
    EXPECT_EQ(picture.width, 540);
    if (const char* out = std::getenv("GRENADIER_SCREENSHOT_DIR")) {
      EXPECT_TRUE(WritePng(std::string(out) + "/" + name + ".png", picture.rgba, picture.width, picture.height));
    }
    return picture;
  }

  // The laid-out screen rectangle of the active element named `name` whose parent is named `parent`,
  // or of that very object.
  Rect RectOf(const std::string& parent, const std::string& name, const GameObject* object = nullptr) {
    engine::QuadBatch quads;
    std::vector<engine::CanvasCollector::Element> elements;
    engine::CanvasCollector::Collect(nullptr, quads, &elements);
    for (const auto& e : elements)
      if (object ? e.object == object
                 : e.object->Name() == name && e.object->Parent() && e.object->Parent()->Name() == parent)
        return e.rect;
    ADD_FAILURE() << parent << "/" << name << " is not on screen";
    return {};
  }

  const GameObject* Ui() {
    for (const GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
      if (root->Name() == "UI") return root;
    return nullptr;
  }
  bool Shown(const std::string& name) { return Ui() && FindActive(*Ui(), name); }
  std::string TextOf(const std::string& parent, const std::string& name) {
    const GameObject* holder = Ui() ? FindActive(*Ui(), parent) : nullptr;
    const GameObject* element = holder ? FindActive(*holder, name) : nullptr;
    const auto* text = element ? element->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no " + parent + "/" + name + ">";
  }

  // A text that is drawn: some of its rectangle in the glyphs' colour, most of it not.
  void ExpectTextDrawn(const Picture& picture, const std::string& parent, const std::string& name,
                       bool (*glyph)(const Color&) = IsWhite) {
    const Rect rect = RectOf(parent, name);
    const int inked = CountPixels(picture, rect, glyph);
    EXPECT_GT(inked, 15) << parent << "/" << name << " has no glyphs on screen";
    EXPECT_LT(inked, static_cast<int>(rect.width * rect.height * 0.6f)) << parent << "/" << name << " is a filled box";
  }

  // A drawn icon, not a plain square: its centre has the colour, its corner has not.
  void ExpectIcon(const Picture& picture, const Rect& rect, const Color& colour, const std::string& what) {
    EXPECT_TRUE(render_test::Near(picture.At(rect.Center()), colour, 0.12f)) << what << " is not at its place";
    EXPECT_FALSE(render_test::Near(picture.At({rect.x + 1.f, rect.YMax() - 1.f}), colour, 0.12f))
        << what << " is a plain square";
  }

  void Tap(const std::string& name) {
    const GameObject* target = Ui() ? FindActive(*Ui(), name) : nullptr;
    ASSERT_NE(target, nullptr) << name;
    const engine::Vector2 at = engine::EventSystem::ScreenCenterOf(*target->GetComponent<engine::RectTransform>());
    runtime->input().QueuePointerDown(0, at);
    runtime->Step();
    runtime->input().QueuePointerUp(0, at);
    runtime->Step();
  }
  void PressEscape() {
    runtime->input().QueueKeyDown(engine::KeyCode::Escape);
    runtime->Step();
    runtime->input().QueueKeyUp(engine::KeyCode::Escape);
    runtime->Step();
  }

  test_support::TempDir dir;
  std::unique_ptr<engine::Runtime> runtime;
  render_test::OffscreenRenderer renderer;
};

TEST_F(GameScreenTest, MenuShowsTheTitleAndTheStartButtonAndNoPause) {
  Open("SC Start", 30);
  const Picture picture = Shot("menu");
  ExpectTextDrawn(picture, "Page Menu", "Title");
  ExpectTextDrawn(picture, "Start Button", "Caption");
  EXPECT_TRUE(render_test::Near(picture.At(RectOf("Page Menu", "Start Button").Center() + engine::Vector2(-100.f, 0.f)),
                                Color(0.2f, 0.6f, 0.3f, 1.f), 0.1f));
  EXPECT_FALSE(Shown("Pause Button")) << "nothing to pause on the menu";
}

// The first level as it opens: counters with drawn icons, the level's number, the hint, the pause
// button; then under the autopilot, the soldier's detection ring on the ground around it.
TEST_F(GameScreenTest, FightShowsTheCounterIconsTheLevelNumberTheHintAndTheRing) {
  Open("SC Level 1", 40);
  Picture picture = Shot("level-start");
  ExpectIcon(picture, RectOf("Dog Tag Counter", "Icon"), kTagGold, "the dog tag");
  ExpectIcon(picture, RectOf("Icon", "Head"), kEnemyRed, "the enemy's head");
  EXPECT_TRUE(render_test::Near(picture.At(RectOf("Icon", "Shoulders").Center()), kEnemyRed, 0.12f));
  EXPECT_FALSE(render_test::Near(picture.At(RectOf("Enemy Counter", "Icon").x + 1.f, RectOf("Enemy Counter", "Icon").YMax() - 1.f),
                                 kEnemyRed, 0.12f))
      << "the enemy icon is a plain square";
  EXPECT_EQ(TextOf("Enemy Counter", "Count"), "3");
  EXPECT_EQ(TextOf("Pop Tips General", "Text"), "LEVEL 1 STARTS");
  ExpectTextDrawn(picture, "Pop Tip Item", "Text");
  EXPECT_EQ(TextOf("First Hint", "Text"), "Drag to move \u2014 you throw by yourself");
  ExpectTextDrawn(picture, "First Hint", "Text");
  EXPECT_TRUE(CountPixels(picture, RectOf("Pause", "Pause Button"), IsWhite) > 50) << "the pause sign";

  Autopilot pilot(*runtime);
  for (int i = 0; i < 400; ++i) {
    pilot.BeforeFrame();
    runtime->Step();
  }
  EXPECT_FALSE(Shown("First Hint")) << "the hint goes once the player drags";
  picture = Shot("fight");
  // The ring: points on it are the ring's white much more often than points just inside it.
  const GameObject* soldier = nullptr;
  for (const GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
    if (root->Name() == "Soldier") soldier = root;
  ASSERT_NE(soldier, nullptr);
  const GameObject* ring = FindActive(*soldier, "Detection Ring");
  ASSERT_NE(ring, nullptr);
  const auto& points = ring->GetComponent<engine::LineRenderer>()->Positions();
  ASSERT_GT(points.size(), 8u);
  int onRing = 0, inside = 0, seen = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    for (float t = 0.f; t < 1.f; t += 0.1f) {
      const engine::Vector3 local = points[i] + (points[(i + 1) % points.size()] - points[i]) * t;
      const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(ring->transform().TransformPoint(local));
      const engine::Vector3 in = engine::Camera::main()->WorldToScreenPoint(ring->transform().TransformPoint(local * 0.85f));
      if (at.x < 2.f || at.y < 2.f || at.x > 537.f || at.y > 957.f || at.z <= 0.f) continue;
      ++seen;
      if (IsWhite(picture.At(static_cast<int>(at.x), static_cast<int>(at.y)))) ++onRing;
      if (IsWhite(picture.At(static_cast<int>(in.x), static_cast<int>(in.y)))) ++inside;
    }
  }
  // Of the ring only its far side shows: the camera-facing strip lies nearly flat in the ground under
  // a camera that looks down on it, and the ground hides it there.
  EXPECT_GT(seen, 20) << "the ring is off screen";
  EXPECT_GT(onRing, 40) << "the ring is not drawn on the ground";
  EXPECT_LT(inside * 4, onRing) << "white everywhere, not a ring";
}

TEST_F(GameScreenTest, FailShowsItsTitleAndButtonsAndNoPause) {
  Open("SC Level 1", 30);
  game::GameManager::instance->player->SetHP(0.f);
  Steps(180);
  const Picture picture = Shot("fail");
  ExpectTextDrawn(picture, "Page Fail", "Title");
  ExpectTextDrawn(picture, "Restart Button", "Caption");
  EXPECT_TRUE(render_test::Near(picture.At(RectOf("Page Fail", "Restart Button").Center() + engine::Vector2(-90.f, 0.f)),
                                Color(0.2f, 0.6f, 0.3f, 1.f), 0.1f));
  EXPECT_FALSE(Shown("Pause Button")) << "a lost level is not paused";
  PressEscape();
  EXPECT_FALSE(game::UIPause::IsPaused());
}

// The shipped prices of the first level with 11 dog tags: everything but Attack speed (12) for sale.
TEST_F(GameScreenTest, UpgradeOnTheShippedPricesShowsEachSkillsEffectAndBonus) {
  Open("SC Level 1", 30);
  game::SkillSaveData::Set(game::SkillData::Type::Health, 0.4f);
  game::GameManager::instance->SetDogTagAmount(11);
  game::GameManager::instance->GameFinished();
  Steps(60);
  const Picture picture = Shot("upgrade");
  EXPECT_FALSE(Shown("Skill AttackSpeed"));
  const struct {
    const char* entry;
    const char* effect;
    const char* bonus;
    const char* price;
  } expected[] = {{"Skill Power", "+15% blast damage", "now 0%", "8"},
                  {"Skill Health", "+20% health", "now +40%", "8"},
                  {"Skill Speed", "+6% running speed", "now 0%", "10"},
                  {"Skill Range", "+10% throwing range", "now 0%", "10"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.entry);
    EXPECT_EQ(TextOf(e.entry, "Effect"), e.effect);
    EXPECT_EQ(TextOf(e.entry, "Bonus"), e.bonus);
    EXPECT_EQ(TextOf(e.entry, "Caption"), e.price);
    ExpectTextDrawn(picture, e.entry, "Effect", [](const Color& c) { return c.r > 0.8f && c.g > 0.65f && c.b < 0.6f; });
  }
}

// Health made dear on the first level: with 11 dog tags Power (8), Speed and Range (10) are for sale,
// Health (50) and Attack speed (12) are not. The entries on sale stand one under the other with no gap
// where Health would be, each with its effect, the bonus held and a tag on its price.
TEST_F(GameScreenTest, UpgradeShowsTheAffordableSkillsWithTheirEffectsClosedUp) {
  test_support::TempDir content;
  std::filesystem::copy(GRENADIER_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
  const std::string global = content.File("data/GlobalData.json");
  nlohmann::json data = nlohmann::json::parse(std::ifstream(global));
  data["skillDatas"][1]["skillLevelDatas"][0]["coin"] = 50;
  std::ofstream(global) << data.dump(1);
  UseContent(content.str());

  Open("SC Level 1", 30);
  game::SkillSaveData::Set(game::SkillData::Type::Speed, 0.18f);
  game::GameManager::instance->SetDogTagAmount(11);
  game::GameManager::instance->GameFinished();
  Steps(60);
  const Picture picture = Shot("upgrade-dear-health");
  for (const char* hidden : {"Skill Health", "Skill AttackSpeed"}) EXPECT_FALSE(Shown(hidden)) << hidden;
  const std::vector<const char*> entries{"Skill Power", "Skill Speed", "Skill Range"};
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const Rect upper = RectOf("Page Upgrade", entries[i]), lower = RectOf("Page Upgrade", entries[i + 1]);
    EXPECT_NEAR(upper.y - lower.YMax(), 20.f * upper.height / 170.f, 1.5f) << entries[i + 1] << " right under " << entries[i];
  }

  EXPECT_EQ(TextOf("Skill Power", "Effect"), "+15% blast damage");
  EXPECT_EQ(TextOf("Skill Power", "Bonus"), "now 0%");
  EXPECT_EQ(TextOf("Skill Speed", "Effect"), "+6% running speed");
  EXPECT_EQ(TextOf("Skill Speed", "Bonus"), "now +18%");
  EXPECT_EQ(TextOf("Skill Power", "Caption"), "8");
  ExpectTextDrawn(picture, "Skill Power", "Effect", [](const Color& c) { return c.r > 0.8f && c.g > 0.65f && c.b < 0.6f; });
  ExpectTextDrawn(picture, "Skill Speed", "Bonus", [](const Color& c) { return c.r > 0.6f && c.b > 0.6f; });
  for (const char* entry : entries) {
    const GameObject* buy = FindActive(*FindActive(*Ui(), entry), "Buy");
    ASSERT_NE(buy, nullptr);
    ExpectIcon(picture, RectOf("Buy", "Tag Icon", FindActive(*buy, "Tag Icon")), Color(1.f, 0.95f, 0.7f, 1.f),
               std::string(entry) + "'s price tag");
  }
}

// Escape opens the pause page over a running level and holds the game; its switches store and apply
// the settings at once, the language changes every text on it, and Escape resumes.
TEST_F(GameScreenTest, PauseShowsItsButtonsAndSettingsAndAppliesThemAtOnce) {
  Open("SC Level 1", 60);
  PressEscape();
  Steps(30);  // the page has faded in
  ASSERT_TRUE(game::UIPause::IsPaused());
  EXPECT_EQ(runtime->time().timeScale, 0.f);
  Picture picture = Shot("pause");
  ExpectTextDrawn(picture, "Page Pause", "Title");
  ExpectTextDrawn(picture, "Resume Button", "Caption");
  EXPECT_EQ(TextOf("Sound Switch", "Caption"), "On");
  const Color on(0.3f, 0.75f, 0.35f, 1.f), off(0.45f, 0.45f, 0.5f, 1.f);
  const engine::Vector2 beside(-0.35f * RectOf("Sound Row", "Sound Switch").width, 0.f);  // left of the caption
  EXPECT_TRUE(render_test::Near(picture.At(RectOf("Sound Row", "Sound Switch").Center() + beside), on, 0.1f));

  Tap("Sound Switch");
  EXPECT_EQ(runtime->prefs().GetInt(game::GameSettings::kSoundKey, -1), 0);
  EXPECT_EQ(game::AudioManager::instance->SfxVolume(), 0.f);
  EXPECT_EQ(game::AudioManager::instance->MusicVolume(), 1.f);
  Tap("Language Button");
  EXPECT_EQ(runtime->prefs().GetInt(game::GameSettings::kLanguageKey, -1), 1);
  picture = Shot("pause-de");
  EXPECT_TRUE(render_test::Near(picture.At(RectOf("Sound Row", "Sound Switch").Center() + beside), off, 0.1f));
  EXPECT_EQ(TextOf("Sound Switch", "Caption"), "Aus");
  EXPECT_EQ(TextOf("Page Pause", "Title"), "Pause");
  EXPECT_EQ(TextOf("Resume Button", "Caption"), "Weiter");
  EXPECT_EQ(TextOf("Language Button", "Caption"), "Deutsch");
  EXPECT_EQ(runtime->time().timeScale, 0.f) << "the taps did not resume";

  PressEscape();
  Steps(2);
  EXPECT_FALSE(game::UIPause::IsPaused());
  EXPECT_EQ(runtime->time().timeScale, 1.f);
  EXPECT_TRUE(Shown("Pause Button"));
}

}  // namespace
}  // namespace app

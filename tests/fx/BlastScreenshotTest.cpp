// What a player sees of a blast and of the rubble it leaves, through the real off-screen renderer.
// A headless replay of the shipped campaign under the autopilot finds the frame (the run is
// reproducible), then `grenadier play` renders that frame and the pixels at the spot are checked.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Autopilot.h"
#include "app/Play.h"
#include "destruction/Debris.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/GlTestSupport.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneCollector.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

constexpr long long kSearchFrames = 9000;

void ForEachActiveObject(engine::Runtime& runtime, const std::function<void(const engine::GameObject&)>& visit) {
  std::vector<const engine::GameObject*> stack;
  for (const engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects()) stack.push_back(root);
  while (!stack.empty()) {
    const engine::GameObject* o = stack.back();
    stack.pop_back();
    if (!o->ActiveInHierarchy()) continue;
    visit(*o);
    for (size_t i = 0; i < o->ChildCount(); ++i) stack.push_back(&o->Child(i));
  }
}

bool OnScreen(const engine::Vector3& p, int width, int height, float margin) {
  return p.z > 0.f && p.x > margin && p.y > margin && p.x < width - margin && p.y < height - margin;
}

// A blast whose flash is on, seen from the main camera: where it shows on screen.
std::optional<engine::Vector3> FlashOnScreen(engine::Runtime& runtime, int width, int height) {
  std::optional<engine::Vector3> found;
  ForEachActiveObject(runtime, [&](const engine::GameObject& o) {
    if (found || o.Name() != "Flash" || !o.Parent() || o.Parent()->Name() != "Bomb Explosion") return;
    const auto* flash = o.GetComponent<engine::ParticleSystem>();
    if (!flash || flash->ParticleCount() == 0) return;
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(o.transform().Position());
    if (OnScreen(at, width, height, 40.f)) found = at;
  });
  return found;
}

bool BlastAlive(engine::Runtime& runtime) {
  bool alive = false;
  ForEachActiveObject(runtime, [&](const engine::GameObject& o) { alive = alive || o.Name() == "Bomb Explosion"; });
  return alive;
}

// A rubble piece at rest and on screen, with no blast left to hide it: its screen point and colour.
struct RubbleSighting {
  engine::Vector3 at;
  engine::Color color;
};
std::optional<RubbleSighting> RubbleOnScreen(engine::Runtime& runtime, int width, int height) {
  if (BlastAlive(runtime)) return std::nullopt;
  std::optional<RubbleSighting> found;
  ForEachActiveObject(runtime, [&](const engine::GameObject& o) {
    if (found || !o.GetComponent<game::Debris>()) return;
    const auto* renderer = o.GetComponent<engine::MeshRenderer>();
    const engine::Material* material = renderer ? renderer->sharedMaterial() : nullptr;
    if (!material || o.transform().LossyScale().x < 0.3f) return;  // shrinking away
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(o.transform().Position());
    if (OnScreen(at, width, height, 60.f))
      found = RubbleSighting{at, material->GetColor(engine::SceneCollector::kColorProperty)};
  });
  return found;
}

class BlastScreenshotTest : public ::testing::Test {
 protected:
  // Replays headless until `seen` reports something; returns the frame count then.
  template <class Seen>
  long long ReplayUntil(Seen&& seen) {
    engine::Runtime runtime(engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = dir.File("replica")});
    runtime.screen().SetSize(kWidth, kHeight);
    runtime.scenes().LoadScene(0);
    Autopilot pilot(runtime);
    for (long long frame = 1; frame <= kSearchFrames; ++frame) {
      pilot.BeforeFrame();
      runtime.Step();
      if (seen(runtime)) return frame;
    }
    return -1;
  }
  render_test::Picture Shoot(long long frames, const std::string& file) {
    PlayOptions options;
    options.autopilot = true;
    options.content = GRENADIER_CONTENT_DIR;
    options.dataDir = dir.File(file + "-data");
    options.frames = frames;
    options.screenshot = dir.File(file);
    std::ostringstream out, err;
    {
      const render_test::DriverLeaksIgnored driver;
      EXPECT_EQ(RunPlay(options, out, err), 0) << err.str();
    }
    return render_test::ReadPng(options.screenshot);
  }

  static constexpr int kWidth = 540, kHeight = 960;
  test_support::TempDir dir;
};

TEST_F(BlastScreenshotTest, ABlastShowsItsFireAtTheBlastPoint) {
  engine::Vector3 at{0.f};
  const long long frame = ReplayUntil([&](engine::Runtime& runtime) {
    const auto flash = FlashOnScreen(runtime, kWidth, kHeight);
    if (flash) at = *flash;
    return flash.has_value();
  });
  ASSERT_GT(frame, 0) << "no blast on screen in " << kSearchFrames << " frames";
  const render_test::Picture png = Shoot(frame, "blast.png");
  ASSERT_EQ(png.width, kWidth);
  // The fireball's orange round the blast point (the enemy it was thrown at may stand in front):
  // bright red over a clear green over blue, unlike the sand, the sky, the red of enemies or smoke.
  auto fire = [](const engine::Color& c) { return c.r > 0.85f && c.g > 0.4f && c.r - c.g > 0.2f && c.g - c.b > 0.1f; };
  int near = 0, elsewhere = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const float dx = static_cast<float>(x) - at.x, dy = static_cast<float>(y) - at.y;
      const bool isFire = fire(png.At(x, y));
      if (dx * dx + dy * dy <= 40.f * 40.f) near += isFire;
      else if (dx * dx + dy * dy > 200.f * 200.f) elsewhere += isFire;
    }
  EXPECT_GE(near, 60) << "fire pixels within 40 px of " << at.x << ", " << at.y << " in frame " << frame;
  EXPECT_LT(elsewhere, near) << "the ground or the bodies read as fire";
}

TEST_F(BlastScreenshotTest, RubbleShowsWhereABuildingWasTornOpen) {
  RubbleSighting rubble{};
  const long long frame = ReplayUntil([&](engine::Runtime& runtime) {
    const auto sighting = RubbleOnScreen(runtime, kWidth, kHeight);
    if (sighting) rubble = *sighting;
    return sighting.has_value();
  });
  ASSERT_GT(frame, 0) << "no rubble on screen in " << kSearchFrames << " frames";
  const render_test::Picture png = Shoot(frame, "rubble.png");
  ASSERT_EQ(png.width, kWidth);
  // The piece in its own colour's family, lit: its hue (the gap of red over blue) within reach of
  // its material's, where the sand around it is far warmer.
  const engine::Color seen = png.At(rubble.at.x, rubble.at.y);
  const float hue = seen.r - seen.b, ownHue = rubble.color.r - rubble.color.b;
  EXPECT_NEAR(hue, ownHue, 0.1f) << "at " << rubble.at.x << ", " << rubble.at.y << " in frame " << frame;
  EXPECT_GT(seen.r + seen.g + seen.b, 0.2f) << "a hole, not a piece";
  // And it stands out from the ground round it (the mean of a ring 24 px out).
  engine::Color around(0.f);
  constexpr int kRing = 16;
  for (int i = 0; i < kRing; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kRing;
    around += png.At(rubble.at.x + 24.f * std::cos(angle), rubble.at.y + 24.f * std::sin(angle)) / float(kRing);
  }
  const float contrast = std::abs(seen.r - around.r) + std::abs(seen.g - around.g) + std::abs(seen.b - around.b);
  EXPECT_GT(contrast, 0.25f) << "the piece at " << rubble.at.x << ", " << rubble.at.y << " blends into the ground in frame " << frame;
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app

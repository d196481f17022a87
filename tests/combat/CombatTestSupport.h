#pragma once

// The shipped content with the combat fixtures laid over it (a soldier and an enemy template with
// real animators, triggers and weapons, and a small arena scene), and a Runtime on it with an
// in-memory store. Tests spawn the templates, place them and step whole frames.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "player/Player.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace combat_test {

class CombatTest : public ::testing::Test {
 protected:
  CombatTest() {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(GRENADIER_CONTENT_DIR, content.path(), options);
    fs::copy(fs::path(GRENADIER_FIXTURES_DIR) / "combat", content.path(), options);
  }

  engine::Runtime& Start(std::uint32_t seed = 1, float frameDelta = 1.f / 60.f) {
    engine::RuntimeOptions options;
    options.contentDir = content.str();
    options.seed = seed;
    options.frameDelta = frameDelta;
    runtime.reset();  // one at a time
    runtime = std::make_unique<engine::Runtime>(options);
    return *runtime;
  }

  // A template of the content, instantiated at a pose in the active scene (or under parent).
  engine::GameObject& Spawn(const std::string& name, const engine::Vector3& position = {},
                            float yawDegrees = 0.f, engine::Transform* parent = nullptr) {
    engine::GameObject* original = runtime->content().LoadResource(name);
    if (!original) throw std::runtime_error("no template " + name);
    return runtime->Instantiate(*original, position, engine::math::Euler(0.f, yawDegrees, 0.f), parent);
  }

  // The yard: ground, a game manager with its containers and an empty enemy area, the soldier at the
  // origin facing +z, and the portal behind it. Sets gm and soldier.
  void EnterYard();
  // An enemy of the test template under the enemy area, facing the soldier unless told otherwise; an
  // unarmed one never sees, aims or fires.
  game::Enemy& SpawnEnemy(const engine::Vector3& position, bool armed = false, float yawDegrees = 180.f);

  // A plain solid box (a wall, a floor) on a layer.
  engine::GameObject& Box(const std::string& name, const engine::Vector3& position, const engine::Vector3& size,
                          const std::string& layer = "Ground");

  // Steps until the condition holds or the simulated time runs out; returns whether it held.
  template <class F>
  bool StepUntil(F condition, float seconds) {
    const int frames = static_cast<int>(seconds / runtime->Options().frameDelta) + 1;
    for (int i = 0; i < frames; ++i) {
      if (condition()) return true;
      runtime->Step();
    }
    return condition();
  }

  // The debug log so far, one line each, for failure messages.
  std::string LogText() const {
    std::string text;
    for (const auto& line : runtime->log().Lines()) text += line.text + "\n";
    return text;
  }

  int Layer(const std::string& name) const { return runtime->physicsSettings().NameToLayer(name); }

  game::GameManager* gm = nullptr;
  game::Player* soldier = nullptr;
  test_support::TempDir content;
  std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace combat_test

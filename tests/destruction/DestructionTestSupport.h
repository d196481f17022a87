#pragma once

// The destruction fixture: a level scene ("Town") with a game manager and its debris container, three
// buildings of kinematic bricks (House: 30 health; Keep: keeps all rubble; Ruin: no health) and one
// brick outside any building, on a ground box, with real physics.

#include <string>

#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "destruction/Building.h"
#include "destruction/BuildingFrag.h"
#include "destruction/Debris.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace destruction_test {

inline engine::RuntimeOptions TownOptions() {
  engine::RuntimeOptions options;
  options.contentDir = std::string(GRENADIER_FIXTURES_DIR) + "/destruction";
  return options;
}

class TownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.scenes().LoadScene("Town");
    runtime.Step();
    ASSERT_EQ(runtime.scenes().GetActiveScene().Name(), "Town");
    ASSERT_NE(game::GameManager::instance.Get(), nullptr);
  }

  engine::GameObject& Root(const std::string& name) {
    for (engine::GameObject* o : runtime.scenes().GetActiveScene().GetRootGameObjects())
      if (o->Name() == name) return *o;
    throw std::runtime_error("no root " + name);
  }
  engine::GameObject& Game() { return Root("Game"); }
  engine::GameObject& DebrisArea() { return *Game().FindChild("Debris Area"); }
  engine::GameObject& BuildingObject(const std::string& name) {
    return *Game().FindChild("Buildings")->FindChild(name);
  }
  game::Building& BuildingNamed(const std::string& name) {
    return *BuildingObject(name).GetComponent<game::Building>();
  }
  game::BuildingFrag& Frag(const std::string& building, size_t index) {
    return *BuildingObject(building).Child(index).GetComponent<game::BuildingFrag>();
  }

  engine::Runtime runtime{TownOptions()};
};

}  // namespace destruction_test

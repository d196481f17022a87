/*
 * Builds navigation over a floor, a tilted box and a raised box, then prints sampled heights
 * beside computed ones; only the build is asserted, so the heights are for reading.
 */
#include <gtest/gtest.h>
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
namespace engine { namespace {
TEST(ScratchNav, Heights) {
  Runtime runtime;
  GameObject& f = runtime.CreateGameObject("F"); f.transform().SetPosition({0,-0.5f,0}); f.AddComponent<BoxCollider>().SetSize({20,1,20});
  GameObject& r = runtime.CreateGameObject("R"); r.transform().SetPosition({0,0,30}); r.transform().SetEulerAngles({-10,0,0}); r.AddComponent<BoxCollider>().SetSize({10,0.2f,10});
  GameObject& h = runtime.CreateGameObject("H"); h.transform().SetPosition({0,0.37f,60}); h.AddComponent<BoxCollider>().SetSize({10,0.2f,10});
  ASSERT_TRUE(runtime.navigation().Build(runtime.scenes().GetActiveScene()));
  for (Vector3 p : {Vector3(0,0,0), Vector3(3,0,-4), Vector3(0,0,27), Vector3(0,0,30), Vector3(0,1,33), Vector3(0,0.5f,60)}) {
    auto hit = runtime.navigation().SamplePosition(p, 3.f);
    // z picks the box: past 50 the raised one, top at 0.37 + 0.1 = 0.47; past 20 the ramp, where z
    // = 33 gives about 0.1 + 0.176 * 3 = 0.629; otherwise the floor at 0.
    float surf = p.z > 50 ? 0.47f : p.z > 20 ? 0.1f + std::tan(10*0.0174533f)*(p.z-30) : 0.f;
    printf("%.1f %.1f %.1f -> y %.3f (surface %.3f)\n", p.x, p.y, p.z, hit ? hit->position.y : -99.f, surf);
  }
}
}}

/*
 * Checks how LightSet::Split shares a scene's lights between the per-pixel and per-vertex lists,
 * and how it picks the key light. The first test turns both lists into short strings, so one
 * comparison covers count, kind and order. The second looks at the key light's direction and
 * colour, including for a scene with no sun, with no lights, and with a sun of zero direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/LightSet.h"

namespace engine {
namespace {

// `travels` is the way the light goes, not the way towards it, and it is stored at whatever length
// it comes. Only red varies, so the key colour tells which sun was picked.
LightData SunLight(const Vector3& travels, float red) {
  LightData light;
  light.directional = true;
  light.direction = travels;
  light.color = Color(red, 1.f, 1.f, 1.f);
  return light;
}

LightData PointLight(float x) {
  LightData light;
  light.directional = false;
  light.position = Vector3(x, 1.f, 0.f);
  return light;
}

// The lights as a string, "s" a sun and "pN" the point light at x = N, in the order given.
std::string LightSetNames(const LightData* lights, int count) {
  std::string names;
  for (int i = 0; i < count; ++i)
    names += lights[i].directional ? std::string("s ") : "p" + std::to_string(static_cast<int>(lights[i].position.x)) + " ";
  return names;
}

TEST(LightSetTest, PointLightsFillThePixelSlotsAndTheRestGoPerVertex) {
  struct Case {
    const char* name;
    std::vector<LightData> lights;
    const char* pixel;
    const char* vertex;
  };
  // In the ten-light case the first eight are two suns and p1 to p6. Four points fill the pixel
  // slots, the suns lead the vertex list before p5 and p6, and p7 and p8 are in neither.
  const Case cases[] = {
      {"a sun", {SunLight({0, -1, 0}, 1)}, "", "s "},
      {"a sun and a portal", {SunLight({0, -1, 0}, 1), PointLight(1)}, "p1 ", "s "},
      {"six point lights",
       {PointLight(1), PointLight(2), PointLight(3), PointLight(4), PointLight(5), PointLight(6)},
       "p1 p2 p3 p4 ",
       "p5 p6 "},
      {"ten lights, the first eight lit",
       {SunLight({0, -1, 0}, 1), PointLight(1), PointLight(2), SunLight({1, 0, 0}, 1), PointLight(3), PointLight(4),
        PointLight(5), PointLight(6), PointLight(7), PointLight(8)},
       "p1 p2 p3 p4 ",
       "s s p5 p6 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LightSet set = LightSet::Split(c.lights);
    EXPECT_EQ(LightSetNames(set.pixelLights.data(), set.pixelLightCount), c.pixel);
    EXPECT_EQ(LightSetNames(set.vertexLights.data(), set.vertexLightCount), c.vertex);
  }
}

TEST(LightSetTest, TheFirstSunIsTheKeyLightAndADarkSceneGetsASoftOne) {
  // The point light comes first, so the key has to be found by kind and not by index. {0, -2, 0}
  // normalises to (0, -1, 0) in the vertex list and is turned round to (0, 1, 0) for the key.
  const LightSet two = LightSet::Split({PointLight(1), SunLight({0, -2, 0}, 0.25f), SunLight({1, 0, 0}, 0.75f)});
  ASSERT_TRUE(two.hasKey);
  EXPECT_EQ(two.keyDirection, Vector3(0, 1, 0)) << "towards the light, unit length";
  EXPECT_EQ(two.keyColor.r, 0.25f);
  EXPECT_EQ(two.vertexLights[0].direction, Vector3(0, -1, 0)) << "the vertex list holds it normalised too";

  const LightSet points = LightSet::Split({PointLight(1)});
  EXPECT_FALSE(points.hasKey) << "no sun, no highlight";
  EXPECT_EQ(points.keyColor, Color(0.f));

  const LightSet none = LightSet::Split({});
  ASSERT_EQ(none.vertexLightCount, 1);
  EXPECT_TRUE(none.vertexLights[0].directional);
  EXPECT_TRUE(none.hasKey);
  EXPECT_GT(none.keyDirection.y, 0.f) << "lit from above";
  EXPECT_NEAR(glm::length(none.keyDirection), 1.f, 1e-5f);

  const LightSet degenerate = LightSet::Split({SunLight({0, 0, 0}, 1)});
  EXPECT_EQ(degenerate.keyDirection, Vector3(0, 1, 0)) << "a sun with no direction shines down, not as NaN";
}

}  // namespace
}  // namespace engine

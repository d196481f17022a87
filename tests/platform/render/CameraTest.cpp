/*
 * Checks the camera's conversions between world, viewport, screen and ray against values worked
 * out by hand, then which camera counts as the main one, and last the screen's size and safe area.
 * The fixture sets a screen twice as wide as high and a 90 degree vertical field of view, which
 * keeps the expected numbers simple. The conversions depend on the camera's pose and on the
 * runtime's screen size, so both are set before anything is projected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : camera(runtime.CreateGameObject("Main Camera").AddComponent<Camera>()) {
    runtime.screen().SetSize(1000, 500);  // aspect 2
    camera.SetFieldOfView(90.f);          // one unit up per unit ahead at the top edge
    camera.SetFarClipPlane(100.f);
  }
  // The visibility rule callers apply to viewport points.
  bool InView(const Vector3& v) const {
    // Both ends count as inside, so a point exactly on an edge or on the far plane is visible. z
    // is the depth in world units, not a 0 to 1 value.
    return v.z >= 0.f && v.z <= camera.FarClipPlane() && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f;
  }

  // Declared before the camera reference, which is initialised from an object this runtime
  // creates.
  Runtime runtime;
  Camera& camera;
};

TEST_F(CameraTest, ViewportProjectionAtTheEdgesBehindAndBeyondTheFarPlane) {
  // Turned and moved, so the projection must use the camera's pose: forward is +x, right is -z.
  camera.transform().SetPosition({5.f, 1.f, 0.f});
  camera.transform().SetRotation(math::Euler(0.f, 90.f, 0.f));
  struct Case {
    const char* name;
    Vector3 world;
    Vector3 viewport;
    bool inView;
  };
  // At x = 15 the depth is 10, so the view is 20 high and 40 wide. The point at z = -20 is
  // therefore on the right edge, and z = -20.1 gives 0.5 + 20.1 / 40 = 1.0025, which is still
  // outside after the rounding to four decimals below.
  const std::vector<Case> cases = {
      {"centre", {15.f, 1.f, 0.f}, {0.5f, 0.5f, 10.f}, true},
      {"right edge", {15.f, 1.f, -20.f}, {1.f, 0.5f, 10.f}, true},
      {"left edge", {15.f, 1.f, 20.f}, {0.f, 0.5f, 10.f}, true},
      {"top edge", {15.f, 11.f, 0.f}, {0.5f, 1.f, 10.f}, true},
      {"bottom-left corner", {15.f, -9.f, 20.f}, {0.f, 0.f, 10.f}, true},
      {"just outside the right edge", {15.f, 1.f, -20.1f}, {1.0025f, 0.5f, 10.f}, false},
      {"behind the camera", {-5.f, 1.f, 0.f}, {0.5f, 0.5f, -10.f}, false},
      {"at the far plane", {105.f, 1.f, 0.f}, {0.5f, 0.5f, 100.f}, true},
      {"beyond the far plane", {125.f, 1.f, 0.f}, {0.5f, 0.5f, 120.f}, false},
  };
  for (const Case& c : cases) {
    const Vector3 v = camera.WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-5f) << c.name;
    EXPECT_NEAR(v.y, c.viewport.y, 1e-5f) << c.name;
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4f) << c.name;
    // Points on an edge may land a rounding step outside; the rule is tested on the exact values.
    EXPECT_EQ(InView({std::round(v.x * 1e4f) / 1e4f, std::round(v.y * 1e4f) / 1e4f, v.z}), c.inView) << c.name;
    const Vector3 back = camera.ViewportToWorldPoint(v);
    // The way back is checked only for points ahead of the camera; the one behind it has a
    // negative depth and is left out.
    if (v.z > 0.f) {
      EXPECT_NEAR(glm::length(back - c.world), 0.f, 1e-3f) << c.name;
    }
  }
}

TEST_F(CameraTest, ScreenPointsRaysAndMatricesAgreeWithTheViewport) {
  camera.transform().SetPosition({0.f, 10.f, -10.f});
  camera.transform().SetRotation(math::Euler(45.f, 0.f, 0.f));
  // From this pose the point lies 3 to the right, about 4.24 up and 15.56 ahead. That gives a
  // viewport point near (0.548, 0.636) and a pixel near (548, 318).
  const Vector3 world{3.f, 2.f, 4.f};
  const Vector3 v = camera.WorldToViewportPoint(world);
  const Vector3 s = camera.WorldToScreenPoint(world);
  EXPECT_NEAR(s.x, v.x * 1000.f, 1e-3f);
  EXPECT_NEAR(s.y, v.y * 500.f, 1e-3f);
  EXPECT_NEAR(glm::length(camera.ScreenToWorldPoint(s) - world), 0.f, 1e-3f);

  // The ray through that pixel passes through the point.
  const Ray ray = camera.ScreenPointToRay(s);
  EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
  // The dot product is a distance along the ray only because the direction has unit length, which
  // the line before checks. If the ray misses the point, GetPoint gives the nearest point on its
  // line and the next check fails.
  const float along = glm::dot(world - ray.origin, ray.direction);
  EXPECT_NEAR(glm::length(ray.GetPoint(along) - world), 0.f, 1e-3f);
  EXPECT_NEAR(glm::length(ray.origin - camera.transform().Position()), 0.f, 1.f) << "starts at the near plane";

  // The renderer's matrices put the point at the same place, with w the depth.
  const Vector4 clip = camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * Vector4(world, 1.f);
  // Dividing by w gives -1 to 1 across the view; half of that plus 0.5 is the viewport's 0 to 1.
  EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-5f);
  EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-5f);
  EXPECT_NEAR(clip.w, v.z, 1e-4f);
}

TEST_F(CameraTest, OrthographicViewportIgnoresDepth) {
  camera.SetOrthographic(true);
  camera.SetOrthographicSize(5.f);  // 10 high, 20 wide
  // Depth 3 here and 30 on the next line: both points stay on their edge, as 0.5 + 10 / 20 and 0.5
  // + 5 / 10 are 1 at any distance.
  EXPECT_NEAR(camera.WorldToViewportPoint({10.f, 5.f, 3.f}).x, 1.f, 1e-6f);
  EXPECT_NEAR(camera.WorldToViewportPoint({10.f, 5.f, 30.f}).y, 1.f, 1e-6f);
  // Even the corner pixel looks straight ahead, since orthographic rays are parallel. With
  // perspective this ray would lean outwards.
  EXPECT_EQ(camera.ScreenPointToRay({0.f, 0.f, 0.f}).direction, camera.transform().Forward());
}

TEST_F(CameraTest, MainPrefersTheCameraNamedMainCameraAndSkipsDisabledOnes) {
  GameObject& other = runtime.CreateGameObject("Other");
  Camera& first = other.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &camera) << "named, though enabled later";
  camera.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &first);
  // Deactivating the object rules its camera out just as disabling the component does, and with
  // none left the result is null.
  other.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  camera.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &camera);
  // The other camera's object is still inactive, so it is not listed.
  EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST(ScreenTest, SizeSafeAreaAndOrientationAreSettable) {
  Runtime runtime;
  Screen& screen = runtime.screen();
  EXPECT_EQ(screen.Width(), Screen::kDefaultWidth);
  EXPECT_EQ(screen.SafeArea(), (Rect{0.f, 0.f, 1080.f, 1920.f}));
  screen.SetSize(1125, 2436);
  EXPECT_EQ(screen.SafeArea(), (Rect{0.f, 0.f, 1125.f, 2436.f})) << "an unset safe area follows the size";
  // Leaves 102 pixels free at the bottom and 2436 - 102 - 2202 = 132 at the top.
  screen.SetSafeArea({0.f, 102.f, 1125.f, 2202.f});
  screen.SetSize(2436, 1125);
  screen.SetOrientation(ScreenOrientation::LandscapeLeft);
  // Kept unchanged even though 2202 is more than the new height of 1125: a set area is not fitted
  // to the size.
  EXPECT_EQ(screen.SafeArea(), (Rect{0.f, 102.f, 1125.f, 2202.f})) << "a set one stays";
  EXPECT_EQ(screen.Orientation(), ScreenOrientation::LandscapeLeft);
  screen.ResetSafeArea();
  EXPECT_EQ(screen.SafeArea().width, 2436.f);
  screen.SetSize(0, 0);
  // With no height the ratio cannot be computed, so 1 stands in for it.
  EXPECT_EQ(screen.Aspect(), 1.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

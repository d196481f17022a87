/*
 * Checks the geometry a LineRenderer builds on the CPU, without drawing anything. The fixture owns
 * one line and one LineMesh; a test sets points, widths and caps, calls BuildMesh with a viewer
 * position, and reads the vertices, indices, colours and uvs back. The strip comes first in the
 * vertex list, two vertices per point, and cap vertices follow it. The last test leaves meshes
 * aside and checks which copy of a material a texture scale lands on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// The distance of a point from the infinite line through a and b.
float DistanceFromLine(const Vector3& p, const Vector3& a, const Vector3& b) {
  // With a unit direction, the length of the cross product is the distance from a times the sine
  // of the angle, which is the distance to the line. The points a and b must differ, or there is
  // no direction to normalise.
  return glm::length(glm::cross(p - a, glm::normalize(b - a)));
}

class LineRendererTest : public ::testing::Test {
 protected:
  LineRendererTest() : line(runtime.CreateGameObject("Line").AddComponent<LineRenderer>()) {}
  // Has to stay declared before `line`: members are initialised in declaration order, and `line`
  // refers to a component created in this runtime.
  Runtime runtime;
  LineRenderer& line;
  LineMesh mesh;
};

TEST_F(LineRendererTest, VerticesResizeAndIgnoreIndicesOutsideTheLine) {
  line.SetPositionCount(2);
  line.SetPosition(1, {1, 2, 3});
  line.SetPosition(2, {9, 9, 9});
  line.SetPosition(-1, {9, 9, 9});
  EXPECT_EQ(line.PositionCount(), 2);
  EXPECT_EQ(line.GetPosition(1), Vector3(1, 2, 3));
  EXPECT_EQ(line.GetPosition(5), Vector3(0.f));
  line.SetPositionCount(3);
  EXPECT_EQ(line.GetPosition(2), Vector3(0.f)) << "a new vertex starts at the origin";
  line.SetPositionCount(-4);
  EXPECT_EQ(line.PositionCount(), 0);
  line.SetNumCapVertices(-2);
  EXPECT_EQ(line.NumCapVertices(), 0);
}

TEST_F(LineRendererTest, StripFacesTheViewerWithTheWidthTaperingAlongTheLength) {
  line.SetPositions({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  line.SetStartWidth(1.f);
  line.SetEndWidth(0.2f);
  line.SetWidthMultiplier(0.5f);
  line.SetStartColor({1, 0, 0, 1});
  line.SetEndColor({0, 0, 1, 1});
  line.BuildMesh({2, 0, -10}, mesh);
  ASSERT_EQ(mesh.vertices.size(), 6u);
  EXPECT_EQ(mesh.indices.size(), 12u);
  // Start and end widths times the multiplier: 1 * 0.5 = 0.5 and 0.2 * 0.5 = 0.1, with the middle
  // point halfway between at 0.3.
  const float widths[] = {0.5f, 0.3f, 0.1f};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Vector3 left = mesh.vertices[2 * i], right = mesh.vertices[2 * i + 1];
    EXPECT_NEAR(glm::distance(left, right), widths[i], 1e-5f);
    EXPECT_NEAR(left.z, 0.f, 1e-5f) << "spread across the view, not towards it";
    EXPECT_NEAR(DistanceFromLine(left, {0, 0, 0}, {1, 0, 0}), widths[i] / 2.f, 1e-5f);
  }
  // Vertex 2 belongs to the middle point, so its colour is halfway from red to blue.
  EXPECT_EQ(mesh.colors[2], Color(0.5f, 0.f, 0.5f, 1.f));
  EXPECT_FLOAT_EQ(mesh.uvs[4].x, 1.f);
  for (std::uint32_t index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());
}

TEST_F(LineRendererTest, OpenEndsGetRoundCapsAndALoopNone) {
  line.SetPositions({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
  line.SetNumCapVertices(6);
  line.BuildMesh({0, 0, -10}, mesh);
  // Three points: 6 strip vertices, and per cap a hub and 6 rim vertices.
  ASSERT_EQ(mesh.vertices.size(), 6u + 2 * 7);
  // Two segments of two triangles make 12 indices; each cap adds a fan of 7 triangles, 21 indices.
  EXPECT_EQ(mesh.indices.size(), 12u + 2 * 3 * 7);
  EXPECT_EQ(mesh.vertices[6], Vector3(0.f)) << "the start cap's hub";
  for (size_t i = 7; i < 6 + 7; ++i) {
    const Vector3 v = mesh.vertices[i];
    EXPECT_LT(v.x, 0.f) << "the start cap bulges backwards";
    EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
  }

  line.SetLoop(true);
  line.BuildMesh({0, 0, -10}, mesh);
  // Four pairs: the three points and the first one again. The same mesh held 20 vertices before,
  // so BuildMesh must replace its contents, not append.
  EXPECT_EQ(mesh.vertices.size(), 8u) << "the first vertex repeated closes the loop";
  EXPECT_EQ(mesh.vertices[6], mesh.vertices[0]);
}

TEST_F(LineRendererTest, ALoopWhosePointsAlreadyCloseGetsNoZeroLengthSegment) {
  line.SetPositions({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}});
  line.SetNumCapVertices(6);
  line.SetLoop(true);
  line.BuildMesh({0, 0, -10}, mesh);
  ASSERT_EQ(mesh.vertices.size(), 8u) << "four strip pairs, no extra closing pair and no caps";
  EXPECT_EQ(mesh.indices.size(), 3u * 6u);
  // The seam's two ends share one direction, so the closed strip has no notch there.
  EXPECT_NEAR(glm::distance(mesh.vertices[0], mesh.vertices[6]), 0.f, 1e-5f);
  EXPECT_NEAR(glm::distance(mesh.vertices[1], mesh.vertices[7]), 0.f, 1e-5f);
}

TEST_F(LineRendererTest, LocalVerticesFollowTheObjectAndWorldOnesDoNot) {
  line.transform().SetPosition({0, 0, 5});
  line.transform().SetLocalScale({2, 2, 2});
  line.SetPositions({{1, 0, 0}});
  std::vector<Vector3> points;
  line.WorldPoints(points);
  EXPECT_EQ(points[0], Vector3(1, 0, 0)) << "world space by default";
  line.SetUseWorldSpace(false);
  line.WorldPoints(points);
  // Scaled and then moved: (1, 0, 0) * 2 + (0, 0, 5).
  EXPECT_EQ(points[0], Vector3(2, 0, 5));
}

TEST_F(LineRendererTest, TooFewOrCoincidentVerticesDrawNothing) {
  line.SetPositions({{1, 1, 1}});
  line.BuildMesh({0, 0, -10}, mesh);
  EXPECT_TRUE(mesh.vertices.empty());
  line.SetPositions({{1, 1, 1}, {1, 1, 1}});
  line.BuildMesh({0, 0, -10}, mesh);
  EXPECT_TRUE(mesh.vertices.empty());
}

TEST(MaterialTextureScaleTest, TravelsWithTheRenderersOwnCopyAndLeavesTheAssetAlone) {
  Runtime runtime;
  Material asset;
  auto& line = runtime.CreateGameObject("Line").AddComponent<LineRenderer>();
  line.SetMaterial(&asset);
  asset.SetMainTextureScale({3, 1});
  line.material()->SetMainTextureScale({7, 1});
  EXPECT_EQ(line.material()->MainTextureScale(), Vector2(7, 1));
  EXPECT_EQ(asset.MainTextureScale(), Vector2(3, 1));
  EXPECT_EQ(asset.Clone()->MainTextureScale(), Vector2(3, 1));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

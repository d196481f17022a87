/*
 * Checks the path from scene objects to draw lists, and the mesh and sprite helpers beside it. The
 * fixture owns a Runtime with one camera; its tests place renderers, step the runtime once and
 * then collect a fresh list to inspect shapes, colours, cell counts, order and culling. The plain
 * tests need no scene: they measure generated meshes triangle by triangle, and run tables of
 * extents and names through MeshKey and ShapeForSprite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/render/SceneCollector.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class SceneCollectorTest : public ::testing::Test {
 protected:
  SceneCollectorTest() {
    GameObject& cam = runtime.CreateGameObject("Main Camera");
    // Many positions and depths below are chosen around this spot: an object at the origin is 10
    // units ahead.
    cam.transform().SetPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
  }
  // Adds neither filter, collider nor material, so unless the test adds more the object is drawn
  // as a white, opaque unit box.
  MeshRenderer& Renderer(const std::string& name, const Vector3& at) {
    GameObject& o = runtime.CreateGameObject(name);
    o.transform().SetPosition(at);
    return o.AddComponent<MeshRenderer>();
  }
  SceneDrawList Collect() {
    SceneDrawList list;
    SceneCollector::Collect(runtime, *camera, list);
    return list;
  }
  Runtime runtime;
  // Borrowed: the component belongs to its object in runtime, so the pointer is good only while
  // that object lives.
  Camera* camera = nullptr;
};

TEST_F(SceneCollectorTest, ShapesComeFromTheFilterThenTheColliderThenAUnitBox) {
  MeshRenderer& filtered = Renderer("Filtered", {0, 0, 0});
  filtered.gameObject().AddComponent<MeshFilter>().SetMesh(PrimitiveType::Sphere);
  filtered.gameObject().AddComponent<BoxCollider>().SetSize({4, 4, 4});  // the filter wins
  MeshRenderer& boxed = Renderer("Boxed", {5, 0, 0});
  BoxCollider& box = boxed.gameObject().AddComponent<BoxCollider>();
  box.SetSize({2, 3, 4});
  box.SetCenter({0, 1, 0});
  MeshRenderer& capsule = Renderer("Capsule", {-5, 0, 0});
  CapsuleCollider& c = capsule.gameObject().AddComponent<CapsuleCollider>();
  c.SetRadius(0.3f);
  c.SetHeight(1.8f);
  MeshRenderer& bare = Renderer("Bare", {0, 5, 0});
  bare.transform().SetLocalScale({0.5f, 2.f, 0.5f});
  camera->transform().SetPosition({0, 0, -30});  // every one of them in the portrait view
  runtime.Step();

  const SceneDrawList list = Collect();
  ASSERT_EQ(list.opaque.size(), 4u);
  // Finds a draw by where its model matrix puts the mesh's origin. The shapes' centres lie at
  // least 5 apart, so the tolerance of about 1 cannot match two of them.
  auto find = [&](const Vector3& at) -> const MeshDraw* {
    for (const MeshDraw& d : list.opaque)
      if (glm::length(Vector3(d.model * Vector4(0, 0, 0, 1)) - at) < 1.01f) return &d;
    return nullptr;
  };
  ASSERT_NE(find({0, 0, 0}), nullptr);
  EXPECT_EQ(find({0, 0, 0})->mesh.type, PrimitiveType::Sphere);
  const MeshDraw* b = find({5, 1, 0});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->mesh.type, PrimitiveType::Box);
  // The unit box's corner shows size and centre together: 5 + 2/2 = 6, 0 + 1 + 3/2 = 2.5 and 4/2 =
  // 2.
  EXPECT_EQ(Vector3(b->model * Vector4(0.5f, 0.5f, 0.5f, 1)), Vector3(6, 2.5f, 2)) << "size and centre of the collider";
  const MeshDraw* k = find({-5, 0, 0});
  ASSERT_NE(k, nullptr);
  // Radius and height are part of the key because scaling a standard capsule to 0.3 by 1.8 would
  // squash its round ends.
  EXPECT_EQ(k->mesh, (MeshKey{PrimitiveType::Capsule, 0.3f, 1.8f})) << "the collider's own proportions";
  const MeshDraw* u = find({0, 5, 0});
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->mesh.type, PrimitiveType::Box);
  // Here only the object's scale counts: half of 0.5 is 0.25, and 5 + 2/2 = 6.
  EXPECT_EQ(Vector3(u->model * Vector4(0.5f, 0.5f, 0.5f, 1)), Vector3(0.25f, 6.f, 0.25f));
}

TEST_F(SceneCollectorTest, ColoursBlocksTransparencyAndWhatIsNotDrawn) {
  Material red, unlit;
  red.SetColor("_Color", {1, 0, 0, 1});
  unlit.SetShader("Unlit/Color");
  MeshRenderer& plain = Renderer("Plain", {0, 0, 0});
  plain.SetSharedMaterial(&red);
  MeshRenderer& blocked = Renderer("Blocked", {1, 0, 0});
  blocked.SetSharedMaterial(&red);
  // One block is refilled for several renderers. That works because SetPropertyBlock copies it, so
  // later colours do not reach earlier renderers.
  MaterialPropertyBlock block;
  block.SetColor("_Color", {0, 0, 1, 1});
  blocked.SetPropertyBlock(block);
  Renderer("Glow", {2, 0, 0}).SetSharedMaterial(&unlit);
  MeshRenderer& nearGhost = Renderer("Near ghost", {0, 0, -5});
  MeshRenderer& farGhost = Renderer("Far ghost", {0, 0, 5});
  // Alpha picks the list: 0.5 goes to the transparent one, while the 0 set further down keeps a
  // mesh out of both.
  block.SetColor("_Color", {1, 1, 1, 0.5f});
  nearGhost.SetPropertyBlock(block);
  farGhost.SetPropertyBlock(block);
  block.SetColor("_Color", {1, 1, 1, 0.f});
  Renderer("Invisible", {3, 0, 0}).SetPropertyBlock(block);
  Renderer("Disabled", {4, 0, 0}).SetEnabled(false);
  Renderer("Inactive", {5, 0, 0}).gameObject().SetActive(false);
  // The two weights add up to 1.3, which the collector must cap at 1.
  for (float w : {0.7f, 0.6f}) runtime.CreateGameObject("Volume").AddComponent<PostProcessVolume>().SetWeight(w);
  runtime.Step();

  const SceneDrawList list = Collect();
  ASSERT_EQ(list.opaque.size(), 3u) << "plain, blocked and glow; no invisible, disabled or inactive ones";
  // The opaque draws are expected in the order their objects were created, so the indices stand
  // for Plain, Blocked and Glow.
  EXPECT_EQ(list.opaque[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(list.opaque[1].color, Color(0, 0, 1, 1)) << "the block over the material";
  EXPECT_EQ(list.opaque[2].color, Color(1.f)) << "no colour: white";
  EXPECT_EQ(list.opaque[2].unlit, 1.f);
  ASSERT_EQ(list.transparent.size(), 2u);
  // Blending needs the farther mesh drawn first. The far ghost is 15 units from the camera and the
  // near one 5, and the near one was created first, so creation order would fail here.
  EXPECT_GT(list.transparent[0].depth, list.transparent[1].depth) << "far to near";
  EXPECT_EQ(list.postWeight, 1.f) << "summed, at most full";
  EXPECT_TRUE(list.hasCamera);
}

TEST(PrimitiveMeshTest, ShapesAreClosedOutwardFacingAndOfUnitSize) {
  struct Case {
    PrimitiveType type;
    Vector3 extent;  // half size
  };
  for (const Case& c : {Case{PrimitiveType::Box, {0.5f, 0.5f, 0.5f}}, Case{PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
                        Case{PrimitiveType::Capsule, {0.5f, 1.f, 0.5f}}, Case{PrimitiveType::Cylinder, {0.5f, 1.f, 0.5f}},
                        Case{PrimitiveType::Plane, {5.f, 0.f, 5.f}}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const PrimitiveMesh m = PrimitiveMesh::Make(c.type);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The bounds start inside out, so the first vertex replaces both.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    }
    // Matching +extent here and -extent below proves both the size and that the shape is centred
    // on its origin.
    EXPECT_LT(glm::length(hi - c.extent), 1e-4f);
    EXPECT_LT(glm::length(lo + c.extent), 1e-4f);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.vertices.size());
      const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                    d = m.vertices[m.indices[i + 2]].position;
      // The cross product of two edges is perpendicular to the triangle, its sign follows the
      // winding, and its length is twice the area, so a near-zero length means a collapsed
      // triangle.
      const Vector3 face = glm::cross(b - a, d - a);
      if (glm::length(face) < 1e-8f) continue;  // the poles' degenerate slivers
      // For a convex shape around the origin, a triangle's centre is itself an outward direction.
      // The plane passes through the origin, where that product would be 0 whichever way it faced,
      // so it is tested against straight up.
      const Vector3 centre = (a + b + d) / 3.f;
      // Wound counter-clockwise seen from outside: the face normal points away from the middle.
      EXPECT_GE(glm::dot(face, c.type == PrimitiveType::Plane ? Vector3(0, 1, 0) : centre), 0.f);
    }
  }
  const PrimitiveMesh tall = PrimitiveMesh::Capsule(0.25f, 3.f);
  float top = 0.f;
  for (const auto& v : tall.vertices) top = std::max(top, v.position.y);
  // The height includes the round ends: 3 / 2 = 1.5. Were they added on top, the tip would be at
  // 1.75.
  EXPECT_NEAR(top, 1.5f, 1e-4f);
}

TEST(PrimitiveMeshTest, SplitFacesTileTheSameSurfaceWithOutwardCells) {
  struct Case {
    PrimitiveType type;
    // Cells along x, y and z. A face uses the two axes it spans, so a box's top has x times z
    // cells.
    std::array<int, 3> cells;
    size_t triangles;
    float area;
  };
  // Each cell is two triangles and a box has two faces for each pair of axes. For {2, 4, 8} that
  // is 2 * (2 * 32 + 2 * 16 + 2 * 8) = 224. Splitting must not change the area: 6 for a unit box,
  // 10 * 10 for the plane and 1 for the quad.
  for (const Case& c : {Case{PrimitiveType::Box, {1, 1, 1}, 12, 6.f},
                        Case{PrimitiveType::Box, {16, 1, 16}, 2 * (2 * 16 + 2 * 256 + 2 * 16), 6.f},
                        Case{PrimitiveType::Box, {2, 4, 8}, 2 * (2 * 32 + 2 * 16 + 2 * 8), 6.f},
                        Case{PrimitiveType::Box, {0, -3, 1}, 12, 6.f},  // read as one cell
                        Case{PrimitiveType::Box, {64, 64, 64}, 12 * 64 * 64, 6.f},
                        Case{PrimitiveType::Box, {500, 1, 1}, 2 * (2 * 1 + 2 * 64 + 2 * 64), 6.f},  // at most 64
                        Case{PrimitiveType::Plane, {4, 1, 8}, 64, 100.f},
                        Case{PrimitiveType::Quad, {2, 2, 1}, 8, 1.f}}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.type) << " " << c.cells[0] << "x" << c.cells[1] << "x"
                                      << c.cells[2]);
    const PrimitiveMesh m = PrimitiveMesh::Make(c.type, c.cells);
    ASSERT_EQ(m.indices.size(), 3 * c.triangles);
    float area = 0.f;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(std::max({m.indices[i], m.indices[i + 1], m.indices[i + 2]}), m.vertices.size());
      const auto& a = m.vertices[m.indices[i]];
      const Vector3 face = glm::cross(m.vertices[m.indices[i + 1]].position - a.position,
                                      m.vertices[m.indices[i + 2]].position - a.position);
      area += 0.5f * glm::length(face);
      // The comparison is strict, so a triangle without area fails as well as one that faces
      // inwards.
      EXPECT_GT(glm::dot(face, a.normal), 0.f) << "triangle " << i / 3 << " faces out, as its normal does";
    }
    // The tolerance grows with the area, leaving room for rounding when as many as 49152 triangles
    // are summed.
    EXPECT_NEAR(area, c.area, 1e-3f * c.area) << "no cell missing or doubled";
  }
}

TEST(MeshKeyTest, CellsKeepToTheirSizeInPowersOfTwoUpToTheMost) {
  struct Case {
    float extent;
    int cells;
  };
  // Counts round up to a power of two, so three cell sizes give 4 and a little over one gives 2;
  // nearby extents therefore share a count. Zero, negative and NaN extents must still give one
  // cell, and infinity the maximum.
  for (const Case& c : {Case{0.f, 1}, Case{1.f, 1}, Case{MeshKey::kCellSize, 1}, Case{MeshKey::kCellSize + 0.01f, 2},
                        Case{3.f * MeshKey::kCellSize, 4}, Case{64.f, 16}, Case{1e6f, MeshKey::kMaxCells},
                        Case{std::numeric_limits<float>::infinity(), MeshKey::kMaxCells},
                        Case{std::numeric_limits<float>::quiet_NaN(), 1}, Case{-5.f, 1}}) {
    SCOPED_TRACE(c.extent);
    EXPECT_EQ(MeshKey::CellsFor(c.extent), c.cells);
  }
}

TEST_F(SceneCollectorTest, LargeFlatShapesAreSplitAlongTheirLongSidesOnly) {
  MeshRenderer& ground = Renderer("Ground", {0, -0.5f, 0});
  // The length to be split comes from the collider here, as the object's own scale stays 1.
  ground.gameObject().AddComponent<BoxCollider>().SetSize({64, 1, 64});
  MeshRenderer& wall = Renderer("Wall", {0, 0, 20});
  wall.transform().SetLocalScale({2, 10, 1});
  wall.transform().SetEulerAngles({0, 90, 0});  // the axes are the shape's own, whichever way it is turned
  Renderer("Crate", {3, 0, 0});
  MeshRenderer& floor = Renderer("Floor", {0, 0, 0});
  // The plane mesh is 10 units a side, so this scale makes it 30 by 10, which gives 8 cells along
  // x and 4 along z.
  floor.transform().SetLocalScale({3, 1, 1});
  floor.gameObject().AddComponent<MeshFilter>().SetMesh(PrimitiveType::Plane);
  MeshRenderer& ball = Renderer("Ball", {0, 2, 0});
  // Large in every direction yet expected to stay at one cell: size alone does not split a sphere.
  ball.transform().SetLocalScale(Vector3(40.f));
  ball.gameObject().AddComponent<MeshFilter>().SetMesh(PrimitiveType::Sphere);
  runtime.Step();

  const SceneDrawList list = Collect();
  ASSERT_EQ(list.opaque.size(), 5u);
  // Listed in creation order: ground, wall, crate, floor, ball. The wall's 4 is on its own y axis,
  // 10 units long, and its quarter turn changes nothing.
  const std::array<int, 3> expected[] = {{16, 1, 16}, {1, 4, 1}, {1, 1, 1}, {8, 1, 4}, {1, 1, 1}};
  for (size_t i = 0; i < list.opaque.size(); ++i)
    EXPECT_EQ(list.opaque[i].mesh.cells, expected[i]) << "draw " << i;
}

// The camera stands at z -10 looking along +z; a mesh is drawn when any of it may be in view.
TEST_F(SceneCollectorTest, MeshesWhollyOutsideTheViewAreLeftOut) {
  struct Case {
    const char* name;
    Vector3 at;
    Vector3 scale;
    PrimitiveType shape;
    bool drawn;
  };
  // The large shapes are centred out of view but reach into it, so testing centres alone would
  // lose them. The box of 12 at z -14 spans -20 to -8 and passes the camera at -10; the one 130
  // long at x 60 starts at -5. A y of 1 keeps their positions distinct from the small shapes
  // beside them.
  const Case cases[] = {
      {"ahead", {0, 0, 0}, Vector3(1.f), PrimitiveType::Box, true},
      {"behind the camera", {0, 0, -14}, Vector3(1.f), PrimitiveType::Box, false},
      {"behind, reaching past the camera", {0, 1, -14}, Vector3(12.f), PrimitiveType::Box, true},
      {"far to the right", {60, 0, 0}, Vector3(1.f), PrimitiveType::Sphere, false},
      {"far to the right, long enough to reach in", {60, 1, 0}, {130, 1, 1}, PrimitiveType::Box, true},
      {"high above", {0, 40, 0}, Vector3(1.f), PrimitiveType::Capsule, false},
      {"just past the top edge, its edge in view", {0, 6.5f, 0}, Vector3(2.f), PrimitiveType::Sphere, true},
      {"a ground plane under the view", {0, -3, 30}, {10, 1, 10}, PrimitiveType::Plane, true},
  };
  for (const Case& c : cases) {
    MeshRenderer& r = Renderer(c.name, c.at);
    r.transform().SetLocalScale(c.scale);
    r.gameObject().AddComponent<MeshFilter>().SetMesh(c.shape);
  }
  runtime.Step();

  const SceneDrawList list = Collect();
  for (const Case& c : cases) {
    // A draw is recognised by its translation, the matrix's fourth column, together with its
    // shape. Each pair occurs once in the table, so a match cannot come from another case.
    const bool drawn = std::any_of(list.opaque.begin(), list.opaque.end(), [&](const MeshDraw& d) {
      return Vector3(d.model[3]) == c.at && d.mesh.type == c.shape;
    });
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
}

TEST(ProceduralSpriteTest, NamesPickTheirShapes) {
  struct Case {
    const char* name;
    SpriteShape shape;
  };
  // The two Joystick names share their first word but not their shape, and so do the two Icon
  // names, so the choice cannot rest on the first word alone. An empty name gives the solid shape.
  for (const Case& c : {Case{"", SpriteShape::Solid}, Case{"Joystick Background", SpriteShape::Ring},
                        Case{"Joystick Handle", SpriteShape::Disc}, Case{"Health Bar Fill", SpriteShape::RoundedRect},
                        Case{"Icon Heart", SpriteShape::Heart}, Case{"Guide Arrow", SpriteShape::Arrow},
                        Case{"Dog Tag", SpriteShape::Tag}, Case{"Blob Shadow", SpriteShape::Blob},
                        Case{"Button", SpriteShape::RoundedRect}, Case{"Circle", SpriteShape::Disc},
                        Case{"UISprite", SpriteShape::RoundedRect}, Case{"Icon Power", SpriteShape::Star}}) {
    EXPECT_EQ(ShapeForSprite(c.name), c.shape) << c.name;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

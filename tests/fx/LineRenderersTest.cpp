/*
 * Checks the components that shape line renderers: two kinds of circle, a dotted guide line and
 * freehand strokes drawn with the pointer. The tests set radius, width, points or input and read
 * back the vertices, widths and materials the line ended up with. Where it matters whether a line
 * was redrawn, the vertex count is first overwritten with an odd number, which survives only if
 * nothing was regenerated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fx/CircleLineRenderer.h"
#include "fx/FXLineRendererCircle.h"
#include "fx/LineDraw.h"
#include "fx/LineRendererDottedLIne.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::LineRenderer;
using engine::Vector2;
using engine::Vector3;

class CircleLineRendererTest : public ::testing::Test {
 protected:
  // Materials and tiling are set before the first step, which draws the ring once. Tests therefore
  // start from a plain ring of 33 vertices.
  CircleLineRendererTest() {
    engine::GameObject& o = runtime.CreateGameObject("Range Ring");
    line = &o.AddComponent<LineRenderer>();
    ring = &o.AddComponent<CircleLineRenderer>();
    ring->plainMaterial = engine::Ref<engine::Material>(&plain);
    ring->dottedMaterial = engine::Ref<engine::Material>(&dotted);
    ring->s = 12.f;
    runtime.Step();
  }
  engine::Runtime runtime;
  engine::Material plain, dotted;
  LineRenderer* line;
  CircleLineRenderer* ring;
};

TEST_F(CircleLineRendererTest, SegmentsKeepEveryChordWithinAHundredthOfTheCircle) {
  // With n segments the gap between chord and circle is r x (1 - cos(pi / n)). For r = 2 a gap of
  // 0.01 needs n of at least 31.4, so 32 segments and 33 vertices; for r = 13 it needs 80.1, so 81
  // and 82. A radius of 0.1 draws nothing, though 0.11 does.
  struct Case {
    float r;
    int vertices;
  } cases[] = {{0.1f, 0}, {0.11f, 9}, {2.f, 33}, {13.f, 82}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    ring->SetRadius(c.r);
    ASSERT_EQ(line->PositionCount(), c.vertices);
    if (c.vertices == 0) continue;
    // The last vertex repeats the first, since Loop is off, so there is one segment fewer than
    // vertices.
    const int n = c.vertices - 1;
    EXPECT_EQ(line->GetPosition(0), Vector3(c.r, 0, 0));
    EXPECT_NEAR(glm::distance(line->GetPosition(n), Vector3(c.r, 0, 0)), 0.f, 1e-4f) << "closed by its last vertex";
    for (int i = 0; i <= n; ++i) EXPECT_NEAR(glm::length(line->GetPosition(i)), c.r, 1e-4f);
    // The chord's middle stays within 0.01 of the circle.
    const Vector3 mid = (line->GetPosition(0) + line->GetPosition(1)) * 0.5f;
    EXPECT_LE(c.r - glm::length(mid), 0.01f + 1e-5f);
  }
  EXPECT_FALSE(line->Loop());
  EXPECT_FALSE(line->UseWorldSpace());
  EXPECT_EQ(line->NumCapVertices(), 6);
}

TEST_F(CircleLineRendererTest, DottedRingIsWiderAndTilesItsOwnCopyOfTheDotMaterial) {
  EXPECT_FLOAT_EQ(line->StartWidth(), 0.05f);
  EXPECT_EQ(line->material()->Name(), plain.Name() + " (Instance)");
  EXPECT_EQ(line->material()->MainTextureScale(), Vector2(1, 1));
  ring->SetIsDotted(true);
  // Dotted lines are 2.5 times as wide: 0.05 becomes 0.125, and the 0.1 set below becomes 0.25.
  // The 12 in the tiling is the ring's s.
  EXPECT_FLOAT_EQ(line->StartWidth(), 0.125f);
  EXPECT_FLOAT_EQ(line->EndWidth(), 0.125f);
  EXPECT_EQ(line->material()->MainTextureScale(), Vector2(12, 1));
  EXPECT_EQ(dotted.MainTextureScale(), Vector2(1, 1)) << "the shared asset is left alone";
  ring->SetWidth(0.1f);
  EXPECT_FLOAT_EQ(line->StartWidth(), 0.25f);
}

TEST_F(CircleLineRendererTest, SettingTheSameDottedStateDoesNotRegenerate) {
  // A marker count: 3 remains if the setter returns early, and a redraw would put 33 back.
  line->SetPositionCount(3);
  ring->SetIsDotted(false);
  EXPECT_EQ(line->PositionCount(), 3);
  ring->SetIsDotted(true);
  EXPECT_EQ(line->PositionCount(), 33);
}

TEST_F(CircleLineRendererTest, AHiddenRingKeepsItsWidthAndMaterial) {
  ring->SetIsDotted(true);
  // Fields are written directly, so nothing is redrawn until SetRadius. At 0.05 the ring is hidden
  // before width and material are applied; otherwise the width would now be 1.
  ring->lineWidth = 1.f;
  ring->isDotted = false;
  ring->SetRadius(0.05f);
  EXPECT_EQ(line->PositionCount(), 0);
  EXPECT_FLOAT_EQ(line->StartWidth(), 0.125f);
  EXPECT_EQ(line->material()->MainTextureScale(), Vector2(12, 1));
}

TEST_F(CircleLineRendererTest, ARadiusWrittenDirectlyIsDrawnNextFrame) {
  ring->radius = 13.f;
  // Still the old ring: a direct write bypasses the setter, and the change is noticed in the next
  // frame.
  EXPECT_EQ(line->PositionCount(), 33);
  runtime.Step();
  EXPECT_EQ(line->PositionCount(), 82);
  line->SetPositionCount(5);
  runtime.Step();
  EXPECT_EQ(line->PositionCount(), 5) << "an unchanged radius is not redrawn";
}

TEST_F(CircleLineRendererTest, UnreasonableRadiiAreBoundedOrHidden) {
  // NaN and infinity hide the ring, while a huge but finite radius is drawn with the maximum
  // count. At 1e30 the 0.01 rule would ask for some 2e16 segments, far more than an int can hold.
  ring->SetRadius(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(line->PositionCount(), 0);
  ring->SetRadius(std::numeric_limits<float>::infinity());
  EXPECT_EQ(line->PositionCount(), 0);
  ring->SetRadius(1e30f);
  EXPECT_EQ(line->PositionCount(), CircleLineRenderer::MAX_SEGMENTS + 1);
}

TEST(FXLineRendererCircleTest, AClosedRingInTheGroundPlaneRegeneratedOnEveryWrite) {
  engine::Runtime runtime;
  engine::GameObject& o = runtime.CreateGameObject("Marker");
  auto& line = o.AddComponent<LineRenderer>();
  auto& circle = o.AddComponent<FXLineRendererCircle>();
  // No frame has run yet: the ring is set up as soon as the component is added, and the setters
  // below act at once too.
  EXPECT_TRUE(line.Loop());
  EXPECT_FALSE(line.UseWorldSpace());
  EXPECT_FLOAT_EQ(line.WidthMultiplier(), 0.2f);
  // Loop closes this ring, so no vertex is repeated and 40 vertices make 40 segments. Index 10 is
  // a quarter turn, which lands on +z; with 4 vertices, index 2 is the half turn at -x.
  ASSERT_EQ(line.PositionCount(), 40);
  EXPECT_EQ(line.GetPosition(0), Vector3(2, 0, 0));
  EXPECT_NEAR(line.GetPosition(10).x, 0.f, 1e-5f);
  EXPECT_NEAR(line.GetPosition(10).z, 2.f, 1e-5f);

  circle.SetVertexCount(4);
  circle.SetRadius(3.f);
  circle.SetLineWitdh(0.5f);
  EXPECT_EQ(line.PositionCount(), 4);
  EXPECT_NEAR(line.GetPosition(2).x, -3.f, 1e-5f);
  EXPECT_FLOAT_EQ(line.WidthMultiplier(), 0.5f);
  EXPECT_EQ(circle.LineRenderer(), &line);

  circle.SetVertexCount(0);
  EXPECT_EQ(line.PositionCount(), 0);
  circle.SetVertexCount(-3);
  EXPECT_EQ(line.PositionCount(), 0);
}

TEST(LineRendererDottedLIneTest, CopiesThePointsAndTilesByTheFirstSegmentsWholeLength) {
  engine::Runtime runtime;
  engine::Material dots;
  engine::GameObject& o = runtime.CreateGameObject("Guide");
  auto& line = o.AddComponent<LineRenderer>();
  line.SetMaterial(&dots);
  line.SetPositionCount(2);
  auto& dotted = o.AddComponent<LineRendererDottedLIne>();
  // The first segment is 2.9 long and the tiling drops the fraction, giving 2. The third point has
  // no vertex, because the count of 2 set on the line is not raised.
  dotted.positions = {{0, 0}, {2.9f, 0}, {5, 5}};
  runtime.Step();
  EXPECT_EQ(line.GetPosition(1), Vector3(2.9f, 0, 0));
  EXPECT_EQ(line.PositionCount(), 2) << "points past the line's count are not drawn";
  EXPECT_EQ(line.material()->MainTextureScale(), Vector2(2, 1));
  EXPECT_EQ(dots.MainTextureScale(), Vector2(1, 1));

  // The single point still moves vertex 0, but the tiling keeps its earlier value.
  dotted.positions = {{1, 1}};
  runtime.Step();
  EXPECT_EQ(line.GetPosition(0), Vector3(1, 1, 0));
  EXPECT_EQ(line.material()->MainTextureScale(), Vector2(2, 1)) << "one point: no segment to tile by";
}

TEST(LineDrawTest, EachPressStartsANewColouredLineAndHoldingAddsPointsAtDepthTen) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_FIXTURES_DIR "/destruction";
  engine::Runtime runtime(options);
  auto& camera = runtime.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
  std::vector<engine::ContentError> errors;
  engine::GameObject* stroke = runtime.content().LoadTemplate("templates/Stroke", errors);
  ASSERT_NE(stroke, nullptr);
  engine::Material shader;
  auto& draw = runtime.CreateGameObject("Draw").AddComponent<LineDraw>();
  draw.drawingPrefab = engine::Ref<engine::GameObject>(stroke);
  draw.material = engine::Ref<engine::Material>(&shader);

  // The middle of the screen lies on the camera's forward axis, and moving right from it must
  // raise x.
  const Vector2 centre{static_cast<float>(runtime.screen().Width()) / 2.f, static_cast<float>(runtime.screen().Height()) / 2.f};
  // Queued input is taken up by the next step, so a queue call is followed by a step before
  // anything is checked.
  runtime.input().QueuePointerDown(0, centre);
  runtime.Step();
  LineRenderer* first = draw.CurrentLine();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->StartWidth(), 0.15f);
  EXPECT_EQ(first->StartColor(), draw.RandomColor());
  EXPECT_EQ(first->EndColor(), draw.RandomColor());
  ASSERT_EQ(first->PositionCount(), 1) << "a point already in the frame it went down";
  const Vector3 p = first->GetPosition(0);
  // The dot product with the forward vector gives depth along the view, which is what stays at 10,
  // rather than the distance to the camera.
  EXPECT_NEAR(glm::dot(p - camera.transform().Position(), camera.transform().Forward()), 10.f, 1e-3f);

  runtime.input().QueuePointerMove(0, centre + Vector2(40, 0));
  runtime.Step();
  // The pointer does not move in this second frame, yet a point is added: 1 from the press plus 2
  // held frames makes 3.
  runtime.Step();
  EXPECT_EQ(first->PositionCount(), 3);
  EXPECT_GT(first->GetPosition(2).x, p.x);

  // The style table: each colour goes with its two shader values.
  const struct {
    engine::Color color;
    float width, heigth;
  } styles[] = {{{1, 0, 0, 1}, 0.4f, 0.8f},
                {{0, 1, 0, 1}, 0.75f, 0.1f},
                {{0, 1, 1, 1}, 0.5f, 1.f},
                {{1, 235.f / 255.f, 4.f / 255.f, 1}, 0.5f, 0.1f}};
  int seen[4] = {};
  // The colour is picked at random, so many presses are needed to meet all four. If the picks are
  // even and independent, 40 presses miss one about 4 times in 100,000.
  for (int press = 0; press < 40; ++press) {
    // Release and press go in separate frames so that the press counts as a new one and starts
    // another line.
    runtime.input().QueuePointerUp(0, centre);
    runtime.Step();
    runtime.input().QueuePointerDown(0, centre);
    runtime.Step();
    int k = -1;
    for (int i = 0; i < 4; ++i)
      if (draw.RandomColor() == styles[i].color) k = i;
    // Stops the test if the colour is not in the table, before -1 is used as an index.
    ASSERT_GE(k, 0);
    ++seen[k];
    // The values are read from the material handed to the component, so they are written to that
    // one and not to a line's own copy.
    EXPECT_FLOAT_EQ(shader.GetFloat("width"), styles[k].width);
    EXPECT_FLOAT_EQ(shader.GetFloat("heigth"), styles[k].heigth);
  }
  for (int count : seen) EXPECT_GT(count, 0);
  EXPECT_NE(draw.CurrentLine(), first);
  EXPECT_EQ(first->PositionCount(), 3) << "a finished line keeps its points";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game

/*
 * Draws small scenes through the real renderer and checks the pixels that come back. The fixture
 * supplies an offscreen GPU context, a runtime, a camera and a sun; each test adds its objects,
 * runs runtime.Step() once and then draws. Expected places come from projecting world points with
 * the same camera, so checks follow the scene and not fixed pixel positions. Several tests draw
 * twice with one setting changed in between, without another Step, and compare the pictures.
 * Colour checks are mostly loose bounds, because lighting alters the material's colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/GlTestSupport.h"
#include "platform/character/CharacterMover.h"
#include "platform/effects/CameraImpulseSource.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using render_test::Near;
using render_test::Picture;

const Color kBackground{0.1f, 0.12f, 0.16f, 1.f};

// A camera 10 units behind the origin looking at it, a sun, and whatever the test adds.
class RenderOutputTest : public ::testing::Test {
 protected:
  RenderOutputTest() {
    GameObject& cam = runtime.CreateGameObject("Main Camera");
    cam.transform().SetPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
    camera->SetBackgroundColor(kBackground);
    GameObject& sunObject = runtime.CreateGameObject("Sun");
    sunObject.transform().SetEulerAngles({30, 20, 0});
    sun = &sunObject.AddComponent<Light>();
    sun->SetType(LightType::Directional);
  }

  Material& MakeMaterial(const Color& color) {
    // Renderers are given a plain pointer to the material, so the fixture keeps it alive. Each one
    // sits in its own allocation, so its address holds when the vector grows.
    materials.push_back(std::make_unique<Material>());
    materials.back()->SetColor("_Color", color);
    return *materials.back();
  }
  // `size` is the full edge length: the default box of 2 at the origin has its camera-side face at
  // z = -1, which is why tests project points there and not at the centre.
  MeshRenderer& Box(const Vector3& at, const Color& color, float size = 2.f) {
    GameObject& box = runtime.CreateGameObject("Box");
    box.transform().SetPosition(at);
    box.transform().SetLocalScale(Vector3(size));
    box.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Box);
    MeshRenderer& renderer = box.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(&MakeMaterial(color));
    return renderer;
  }
  // Uses the camera as it stands at the call, so a test that moves the camera must do so before
  // asking for positions.
  Vector2 OnScreen(const Vector3& world) const { return Vector2(camera->WorldToScreenPoint(world)); }
  // The mean screen position of pixels close to a colour.
  static Vector2 Centroid(const Picture& p, const Color& color, float tolerance, int* count = nullptr) {
    Vector2 sum(0.f);
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (Near(p.At(x, y), color, tolerance)) {
          sum += Vector2(static_cast<float>(x), static_cast<float>(y));
          ++n;
        }
    if (count) *count = n;
    // With no match the result is (-1, -1), which no real pixel can average to, so a caller can
    // test for x > 0 before comparing.
    return n ? sum / static_cast<float>(n) : Vector2(-1.f);
  }

  render_test::OffscreenRenderer gpu;
  Runtime runtime;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(RenderOutputTest, MeshesShowTheirColourWhereTheyProjectAndPropertyBlocksOverrideIt) {
  ASSERT_TRUE(gpu.Ready());
  Box({-2.5f, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
  // Both boxes have the same red material colour, so a blue one on the right can only come from
  // the property block.
  MeshRenderer& tinted = Box({2.5f, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
  MaterialPropertyBlock block;
  block.SetColor("_Color", {0.1f, 0.2f, 0.9f, 1});
  tinted.SetPropertyBlock(block);
  runtime.Step();
  const Picture p = gpu.Draw(runtime);

  const Color left = p.At(OnScreen({-2.5f, 0, -1}));  // the faces towards the camera
  const Color right = p.At(OnScreen({2.5f, 0, -1}));
  EXPECT_GT(left.r, 0.5f);
  EXPECT_LT(left.g, 0.3f);
  EXPECT_GT(right.b, 0.5f);
  EXPECT_LT(right.r, 0.3f);
  EXPECT_TRUE(Near(p.At(OnScreen({0, 4, 0})), kBackground, 0.06f)) << "between and above them is the background";
}

TEST_F(RenderOutputTest, HighlightDrawsAnOutlineRoundTheSilhouette) {
  ASSERT_TRUE(gpu.Ready());
  MeshRenderer& box = Box({0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
  HighlightEffect& highlight = box.gameObject().AddComponent<HighlightEffect>();
  highlight.outlineColor = {0.1f, 1.f, 0.1f, 1.f};
  highlight.outlineWidth = 4.f;
  runtime.Step();
  // From the right edge of the screen inwards along the box's middle row: what is met first.
  auto firstMet = [&](const Picture& p) {
    // The outline lies outside the silhouette, so a scan coming inwards meets it before the box.
    // An empty row gives black, which fails both the outline check and the later check for red.
    const int y = static_cast<int>(OnScreen(Vector3(0.f)).y);
    for (int x = p.width - 1; x >= 0; --x)
      if (!Near(p.At(x, y), kBackground, 0.08f)) return p.At(x, y);
    return Color(0.f);
  };
  const Color outlined = firstMet(gpu.Draw(runtime));
  EXPECT_TRUE(Near(outlined, highlight.outlineColor, 0.1f)) << outlined.r << " " << outlined.g << " " << outlined.b;
  highlight.SetHighlighted(false);
  const Color plain = firstMet(gpu.Draw(runtime));
  EXPECT_GT(plain.r, 0.4f);
  EXPECT_LT(plain.g, 0.3f);
}

TEST_F(RenderOutputTest, PostProcessingWeightReddensTheEdgesAndDrainsColour) {
  ASSERT_TRUE(gpu.Ready());
  Box({0, 0, 0}, {0.2f, 0.8f, 0.2f, 1}, 3.f);
  PostProcessVolume& volume = runtime.CreateGameObject("Volume").AddComponent<PostProcessVolume>();
  volume.SetWeight(0.f);
  runtime.Step();
  const Picture calm = gpu.Draw(runtime);
  volume.SetWeight(1.f);
  const Picture hurt = gpu.Draw(runtime);
  const Color calmCorner = calm.At(3, 3), hurtCorner = hurt.At(3, 3);
  // Red minus blue is compared, not red alone, so that a corner merely getting brighter in all
  // channels does not pass. The calm background has about 0.1 - 0.16 = -0.06.
  EXPECT_GT(hurtCorner.r - hurtCorner.b, calmCorner.r - calmCorner.b + 0.2f) << "a red edge";
  const Vector2 centre = OnScreen({0, 0, -1.5f});
  const Color calmBox = calm.At(centre), hurtBox = hurt.At(centre);
  // The gap between green and red stands for how strong the colour is; draining it towards grey
  // brings the two channels together.
  EXPECT_LT(hurtBox.g - hurtBox.r, 0.6f * (calmBox.g - calmBox.r)) << "the green box is paler";
}

TEST_F(RenderOutputTest, CameraImpulsesShakeTheView) {
  ASSERT_TRUE(gpu.Ready());
  const Color red{0.9f, 0.1f, 0.1f, 1};
  Box({0, 0, 0}, red);
  CameraImpulseSource& source = runtime.CreateGameObject("Blast").AddComponent<CameraImpulseSource>();
  runtime.Step();
  const Picture still = gpu.Draw(runtime);
  // The runtime is not stepped between the two pictures, so the impulse is the one thing that can
  // move the box on screen.
  source.GenerateImpulse(Vector3(1.f, 0.f, 0.f));
  const Picture shaken = gpu.Draw(runtime);
  const Vector2 a = Centroid(still, red, 0.35f), b = Centroid(shaken, red, 0.35f);
  ASSERT_GT(a.x, 0.f);
  ASSERT_GT(b.x, 0.f);
  // The camera moves right by the impulse, so the box moves left on screen.
  EXPECT_LT(b.x, a.x - 10.f);
  // The impulse has no vertical part, so the row may change only by rounding and edge pixels.
  EXPECT_NEAR(b.y, a.y, 2.f);
}

TEST_F(RenderOutputTest, SpritesParticlesAndShadowsAreDrawn) {
  ASSERT_TRUE(gpu.Ready());
  // A ground slab seen from above and in front.
  camera->transform().SetPosition({0, 8, -8});
  // Pitched down by 45 degrees from (0, 8, -8), the camera looks straight at the origin.
  camera->transform().SetEulerAngles({45, 0, 0});
  GameObject& ground = runtime.CreateGameObject("Ground");
  // The slab is 1 thick, so a centre at -0.5 puts its top at y = 0, where the walker stands and
  // the shadow is sampled.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
  ground.AddComponent<MeshRenderer>().SetSharedMaterial(&MakeMaterial({0.6f, 0.6f, 0.6f, 1}));

  GameObject& walker = runtime.CreateGameObject("Walker");
  walker.transform().SetPosition({-3, 0, 0});
  walker.AddComponent<CharacterMover>();

  GameObject& arrow = runtime.CreateGameObject("Guide");
  arrow.transform().SetPosition({3, 1, 0});
  arrow.transform().SetEulerAngles({45, 0, 0});  // facing the camera
  arrow.transform().SetLocalScale(Vector3(2.f));
  SpriteRenderer& sprite = arrow.AddComponent<SpriteRenderer>();
  sprite.SetSprite("Circle");
  sprite.SetColor({1, 0.9f, 0, 1});

  GameObject& sparks = runtime.CreateGameObject("Sparks");
  sparks.transform().SetPosition({0, 1, 3});
  ParticleSystem& particles = sparks.AddComponent<ParticleSystem>();
  // No automatic play, no speed and no emission shape: the five particles stay at the emitter, so
  // the pixel to look at is known.
  particles.playOnAwake = false;
  particles.startColor = {0, 1, 1, 1};
  particles.startSpeed = {0, 0};
  particles.startSize = {1.5f, 1.5f};
  particles.shape.enabled = false;
  runtime.Step();
  // Emitted after the Step, so no simulated time passes for the particles before the picture is
  // taken.
  particles.Emit(5);

  const Picture p = gpu.Draw(runtime);
  const Color disc = p.At(OnScreen({3, 1, 0}));
  EXPECT_TRUE(Near(disc, sprite.GetColor(), 0.15f)) << "the sprite's middle";
  // The point is 0.9 across and about 0.9 up the tilted sprite, some 1.27 from its middle: inside
  // a square reaching 1 each way, but outside a circle of radius 1.
  EXPECT_FALSE(Near(p.At(OnScreen({3.9f, 1.64f, 0.64f})), sprite.GetColor(), 0.3f)) << "a circle leaves its corners";
  EXPECT_GT(p.At(OnScreen({0, 1, 3})).g, 0.7f) << "particles face the camera at their position";
  EXPECT_GT(p.At(OnScreen({0, 1, 3})).b, 0.7f);
  // The walker has no renderer of its own, so anything darker at its feet than 1.5 units to the
  // side is its shadow.
  const Color under = p.At(OnScreen({-3, 0, 0}));
  const Color open = p.At(OnScreen({-1.5f, 0, 0}));
  EXPECT_LT(under.r, open.r - 0.1f) << "a blob shadow under the character";
}

TEST_F(RenderOutputTest, LineRenderersDrawSolidOrDottedByTheirMaterial) {
  ASSERT_TRUE(gpu.Ready());
  const Color magenta{1.f, 0.f, 1.f, 1.f};
  auto makeLine = [&](float y, float tiles) -> LineRenderer& {
    LineRenderer& line = runtime.CreateGameObject("Line").AddComponent<LineRenderer>();
    line.SetPositions({{-3.f, y, 0.f}, {3.f, y, 0.f}});
    line.SetStartWidth(0.4f);
    line.SetEndWidth(0.4f);
    Material& material = MakeMaterial(magenta);
    // The tiling is the one material setting that differs between the two lines. With 15 tiles
    // over a length of 6 each tile is 0.4 long, the same as the line's width.
    material.SetMainTextureScale({tiles, 1.f});
    line.SetSharedMaterial(&material);
    return line;
  };
  makeLine(1.5f, 1.f);
  makeLine(-1.5f, 15.f);
  runtime.Step();
  const Picture p = gpu.Draw(runtime);
  // Along each line's middle row: how often the colour starts and how much of the row it covers.
  auto runs = [&](float y, int& covered) {
    const Vector2 a = OnScreen({-3.f, y, 0.f}), b = OnScreen({3.f, y, 0.f});
    int starts = 0;
    covered = 0;
    bool in = false;
    // Two pixels are left off at either end so that the line's blended ends do not count as gaps
    // or dots.
    for (int x = static_cast<int>(a.x) + 2; x < static_cast<int>(b.x) - 2; ++x) {
      const bool lit = Near(p.At(x, static_cast<int>(a.y)), magenta, 0.25f);
      covered += lit ? 1 : 0;
      // A start is a lit pixel after an unlit one: unlit, lit, lit, unlit, lit gives two starts
      // and three covered pixels.
      starts += lit && !in ? 1 : 0;
      in = lit;
    }
    return starts;
  };
  int solidCovered = 0, dottedCovered = 0;
  EXPECT_EQ(runs(1.5f, solidCovered), 1);
  EXPECT_GT(solidCovered, 300);
  // Of the 15 tiles, two may go missing, as the trimmed ends can cut into the first and last dot.
  EXPECT_GE(runs(-1.5f, dottedCovered), 13) << "a dot per tile";
  EXPECT_LT(dottedCovered, solidCovered * 3 / 4);
}

TEST_F(RenderOutputTest, EveryPointLightPoolsOnTheGroundWhateverTheirNumber) {
  ASSERT_TRUE(gpu.Ready());
  camera->transform().SetPosition({0, 24, 0});
  camera->transform().SetEulerAngles({90, 0, 0});  // looking straight down
  // With the sun at zero intensity, the lamps alone make one patch of ground brighter than
  // another.
  sun->SetIntensity(0.f);
  // The new scale replaces the one Box set, giving a slab whose top is at y = 0.
  Box({0, -0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}).transform().SetLocalScale({40, 1, 40});
  // Six lamps on a circle, further apart than their reach; the first `count` of them lit.
  std::vector<GameObject*> lamps;
  for (int i = 0; i < 6; ++i) {
    // Lamps 60 degrees apart on a circle of radius 6 are 6 from their neighbours. From a height of
    // 1, both the centre and the ground below a neighbour are about 6.08 away, beyond the range of
    // 4.5, so neither catches stray light.
    const float angle = glm::radians(30.f + 60.f * static_cast<float>(i));
    GameObject& lamp = runtime.CreateGameObject("Lamp");
    lamp.transform().SetPosition({6.f * std::cos(angle), 1.f, 6.f * std::sin(angle)});
    Light& light = lamp.AddComponent<Light>();
    light.SetRange(4.5f);
    light.SetIntensity(2.f);
    lamps.push_back(&lamp);
  }
  runtime.Step();
  // Four point lights are shaded per pixel and further ones per vertex, so 4 is the last count
  // with one path and 5 and 6 use both.
  for (int count : {0, 1, 2, 4, 5, 6}) {
    SCOPED_TRACE(::testing::Message() << count << " lit");
    for (int i = 0; i < 6; ++i) lamps[static_cast<size_t>(i)]->SetActive(i < count);
    const Picture p = gpu.Draw(runtime);
    // The centre is out of reach of every lamp, so it gives each picture its own unlit reference.
    const float dark = p.At(OnScreen({0, 0, 0})).r;
    for (int i = 0; i < 6; ++i) {
      const Vector3 at = lamps[static_cast<size_t>(i)]->transform().Position();
      const float under = p.At(OnScreen({at.x, 0.f, at.z})).r;
      if (i < count) EXPECT_GT(under, dark + 0.1f) << "under lamp " << i;
      else EXPECT_NEAR(under, dark, 0.03f) << "under the unlit lamp " << i;
    }
  }
}

TEST_F(RenderOutputTest, TransparentMeshesBlendOverWhatIsBehindThemInAFrameWithNothingElseBlended) {
  ASSERT_TRUE(gpu.Ready());
  Box({0, 0, 3}, {0.1f, 0.2f, 0.9f, 1}, 5.f);
  Box({0, 0, 0}, {1, 1, 1, 0.5f});
  runtime.Step();
  // Before lighting, half white over the blue gives red 0.5 + 0.5 * 0.1 = 0.55 and blue 0.5 + 0.5
  // * 0.9 = 0.95, hence a red between the two bounds and a clear lead for blue.
  const Color seen = gpu.Draw(runtime).At(OnScreen({0, 0, -1}));
  EXPECT_LT(seen.r, 0.8f) << "not the white box alone";
  EXPECT_GT(seen.r, 0.3f) << "not the blue box alone";
  EXPECT_GT(seen.b, seen.r + 0.1f);
}

TEST_F(RenderOutputTest, FlatShadingDrawsEachMeshInItsPlainColour) {
  ASSERT_TRUE(gpu.Ready());
  const Color colour{0.8f, 0.3f, 0.1f, 1};
  Box({0, 0, 0}, colour, 3.f);
  runtime.Step();
  gpu.renderer().SetFlatShading(true);
  const Color flat = gpu.Draw(runtime).At(OnScreen({0, 0, -1.5f}));
  // Without lighting the colour should come through as given, so the margin is only two steps of
  // an 8-bit channel.
  EXPECT_TRUE(Near(flat, colour, 2.f / 255.f)) << flat.r << " " << flat.g << " " << flat.b;
  gpu.renderer().SetFlatShading(false);
  const Color lit = gpu.Draw(runtime).At(OnScreen({0, 0, -1.5f}));
  EXPECT_FALSE(Near(lit, colour, 0.05f)) << "lit again";
}

TEST_F(RenderOutputTest, ARenderScaleDrawsTheSceneSmallerAndScalesItUpInPlace) {
  ASSERT_TRUE(gpu.Ready());
  engine::gl::Renderer& renderer = gpu.renderer();
  EXPECT_EQ(renderer.RenderScale(), 1.f);
  // Pairs of the scale asked for and the scale kept: values are held within 0.25 to 1, and a NaN,
  // which compares false with everything, ends as 1.
  for (const auto& [asked, kept] : {std::pair{0.5f, 0.5f}, {0.1f, 0.25f}, {2.f, 1.f},
                                    {std::numeric_limits<float>::quiet_NaN(), 1.f}}) {
    renderer.SetRenderScale(asked);
    EXPECT_EQ(renderer.RenderScale(), kept) << asked;
  }
  const Color red{0.9f, 0.1f, 0.1f, 1};
  Box({0, 0, 0}, red);
  runtime.Step();
  // Along the box's middle row: where the box begins, and how many pixels are neither it nor the
  // background (the blend of a scaled-up edge).
  struct Row {
    int firstBox = -1;
    int between = 0;
  };
  auto row = [&](float scale) {
    renderer.SetRenderScale(scale);
    const Picture p = gpu.Draw(runtime);
    const Vector2 centre = OnScreen({0, 0, -1});
    // The box's colour is read from the picture itself, since lighting makes it differ from the
    // material's red.
    const Color box = p.At(centre);
    Row r;
    // Stops at the middle of the box, so just its left edge is crossed and `between` counts the
    // pixels of one edge.
    for (int x = 0; x < static_cast<int>(centre.x); ++x) {
      const Color c = p.At(x, static_cast<int>(centre.y));
      if (Near(c, box, 0.08f)) {
        if (r.firstBox < 0) r.firstBox = x;
      } else if (!Near(c, kBackground, 0.04f)) {
        ++r.between;
      }
    }
    return r;
  };
  const Row full = row(1.f), half = row(0.5f);
  ASSERT_GT(full.firstBox, 0);
  // At half scale one drawn pixel covers two window pixels, so the edge may shift by that much.
  EXPECT_NEAR(half.firstBox, full.firstBox, 2);
  EXPECT_LE(full.between, 1) << "a hard edge at full scale";
  EXPECT_GE(half.between, 2) << "a filtered one at half scale";
}

TEST_F(RenderOutputTest, TheVignetteDarkensTheCornersAlikeStraightIntoTheWindowOrThroughATarget) {
  ASSERT_TRUE(gpu.Ready());
  const Color light{0.8f, 0.8f, 0.8f, 1.f};  // where any difference shows
  camera->SetBackgroundColor(light);
  runtime.Step();
  Picture pictures[2];
  for (int i = 0; i < 2; ++i) {
    const float scale = i == 0 ? 1.f : 0.5f;
    SCOPED_TRACE(scale);
    gpu.renderer().SetRenderScale(scale);
    // The reference binds to the stored picture, so both stay available for the comparison after
    // the loop.
    const Picture& p = pictures[i] = gpu.Draw(runtime);
    EXPECT_TRUE(Near(p.At(p.width / 2, p.height / 2), light, 1.5f / 255.f)) << "the middle untouched";
    const Color corner = p.At(1, 1);
    // The corner keeps 82 percent of the light: 0.8 * 0.82 = 0.656 in each channel.
    const Color darker{light.r * 0.82f, light.g * 0.82f, light.b * 0.82f, 1.f};
    EXPECT_TRUE(Near(corner, darker, 2.f / 255.f)) << corner.r << " " << corner.g << " " << corner.b;
  }
  // Over a plain background the two pictures are the same all over, the fade across included.
  int apart = 0;
  // Each pixel may be one 8-bit step apart, for rounding on the way through the target, but not
  // two.
  for (int y = 0; y < pictures[0].height; ++y)
    for (int x = 0; x < pictures[0].width; ++x) apart += Near(pictures[0].At(x, y), pictures[1].At(x, y), 1.5f / 255.f) ? 0 : 1;
  EXPECT_EQ(apart, 0);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

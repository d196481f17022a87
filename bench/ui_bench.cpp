// Per-frame cost of the UI canvas: 300 elements, 50 of them in world-anchored health bars following
// moving targets. Measured: placing the bars over their targets, laying out every rectangle (what
// drawing and hit-testing need), a pointer raycast, and the whole frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/CameraManager.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "tween/TweenAlpha.h"
#include "ui/UIGame.h"
#include "ui/UIHealthBarArea.h"
#include "ui/UIHealthBarHUD.h"
#include "ui/UISceneAnchor.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

constexpr int kBars = 50;
constexpr int kElementsPerBar = 4;  // bar, fill, white bar, marker
// Ten rows of one row element and nine cells make 100 rectangles; 50 bars of four make the other
// 200.
constexpr int kRows = 10;
constexpr int kPerRow = 9;          // plus the row itself: 100 static elements

// Makes a child with a rectangle and an image, so that it counts for layout, drawing and
// hit-testing. Parts of the bar template pass the template scene; the others leave scene null.
RectTransform& Element(engine::Runtime& runtime, const char* name, GameObject& parent, Vector2 size,
                       engine::Scene* scene = nullptr) {
  GameObject& o = runtime.CreateGameObject(name, scene);
  o.transform().SetParent(&parent.transform(), false);
  auto& rect = o.AddComponent<RectTransform>();
  rect.SetSizeDelta(size);
  o.AddComponent<engine::Image>();
  return rect;
}

// The whole UI scene, shared in form by all the benchmarks below but built anew for each run. The
// runtime holds the objects, and the other members are plain pointers to them.
struct Stage {
  engine::Runtime runtime;
  GameObject* canvas = nullptr;
  std::vector<GameObject*> targets;
  std::vector<game::UISceneAnchor*> anchors;
  // Rows, cells and every rectangle of the bars; the canvas and the bar area are left out.
  std::vector<RectTransform*> rects;
  std::vector<RectTransform*> rows;
  int frame = 0;

  // Builds from the outside in: camera and event system, canvas, rows, bar area, bar template,
  // then the bars, which need the template complete.
  Stage() {
    GameObject& cameraObject = runtime.CreateGameObject("Main Camera");
    cameraObject.transform().SetPosition({0.f, 10.f, -20.f});
    cameraObject.transform().SetEulerAngles({25.f, 0.f, 0.f});
    auto& cameras = cameraObject.AddComponent<game::CameraManager>();
    cameras.main = &cameraObject.AddComponent<engine::Camera>();
    runtime.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();

    canvas = &runtime.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto& ui = canvas->AddComponent<game::UIGame>();

    for (int r = 0; r < kRows; ++r) {
      RectTransform& row = Element(runtime, "Row", *canvas, {1000.f, 80.f});
      // The rows run from y 900 for the first down to 0 for the tenth.
      row.SetAnchoredPosition({0.f, 900.f - 100.f * r});
      row.gameObject().AddComponent<engine::HorizontalLayoutGroup>().spacing = 8.f;
      rows.push_back(&row);
      rects.push_back(&row);
      for (int i = 0; i < kPerRow; ++i) rects.push_back(&Element(runtime, "Cell", row.gameObject(), {100.f, 60.f}));
    }

    RectTransform& areaRect = Element(runtime, "Health Bars", *canvas, {0.f, 0.f});
    // Anchors at opposite corners with a size delta of zero stretch the area over the whole
    // canvas.
    areaRect.SetAnchorMin({0.f, 0.f});
    areaRect.SetAnchorMax({1.f, 1.f});
    // Being as large as the canvas, its image would otherwise take part in every pointer hit.
    areaRect.gameObject().GetComponent<engine::Image>()->SetRaycastTarget(false);
    auto& area = areaRect.gameObject().AddComponent<game::UIHealthBarArea>();
    ui.areaHealthBar = &area;

    // The template's objects live in a scene of their own, apart from the elements being measured.
    engine::Scene* templates = &runtime.scenes().TemplateScene();
    GameObject& prefab = runtime.CreateGameObject("Health Bar", templates);
    prefab.AddComponent<RectTransform>().SetSizeDelta({300.f, 24.f});
    auto& slider = prefab.AddComponent<engine::Slider>();
    prefab.AddComponent<game::TweenAlpha>();  // the bar's fade
    auto& hud = prefab.AddComponent<game::UIHealthBarHUD>();
    prefab.AddComponent<game::UISceneAnchor>();
    RectTransform& fill = Element(runtime, "Fill", prefab, {0.f, 0.f}, templates);
    slider.fillRect = &fill;
    RectTransform& white = Element(runtime, "White", prefab, {0.f, 0.f}, templates);
    hud.sliderWhite = &white.gameObject().AddComponent<engine::Slider>();
    RectTransform& marker = Element(runtime, "Marker", prefab, {8.f, 24.f}, templates);
    hud.marker = marker.gameObject().GetComponent<engine::Image>();
    // Assigned once the slider, white bar and marker are wired, and before the first AddHealthBar
    // call.
    area.healthBarPrefab = &prefab;

    for (int i = 0; i < kBars; ++i) {
      GameObject& target = runtime.CreateGameObject("Target");
      targets.push_back(&target);
      game::UIHealthBarHUD* bar = area.AddHealthBar(target.transform(), {0.f, 2.f, 0.f});
      bar->SetWidth(120.f);
      anchors.push_back(bar->GetComponent<game::UISceneAnchor>());
      // Collected from the finished bar, so the parts it got from the template are measured too.
      for (RectTransform* r : bar->gameObject().GetComponentsInChildren<RectTransform>()) rects.push_back(r);
    }
    // One frame runs here so that first-frame work stays out of the timed loops.
    runtime.Step();
  }

  // The targets walk in circles, each on its own phase.
  void MoveTargets() {
    ++frame;
    for (size_t i = 0; i < targets.size(); ++i) {
      const float a = 0.02f * frame + 0.7f * static_cast<float>(i);
      targets[i]->transform().SetPosition({8.f * std::cos(a) + static_cast<float>(i % 10) - 5.f, 0.f,
                                           8.f * std::sin(a) + static_cast<float>(i / 10) * 3.f});
    }
  }
};

// The inverted rate shows the time per iteration, and one iteration is one frame or, in the
// raycast case, one query.
void ReportPerFrame(benchmark::State& state, size_t elements) {
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The 50 bars placed over their moving targets.
void BM_UiAnchorHealthBars(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.MoveTargets();
    // Called directly instead of through a step, so beyond moving the targets only the placing of
    // the bars is timed.
    for (game::UISceneAnchor* anchor : stage.anchors) anchor->UpdatePos();
  }
  ReportPerFrame(state, stage.rects.size());
}
BENCHMARK(BM_UiAnchorHealthBars);

// Rows re-laid out, then every rectangle's canvas corners, as drawing needs them each frame.
void BM_UiLayoutAllRects(benchmark::State& state) {
  Stage stage;
  Vector2 corners[4];
  for (auto _ : state) {
    stage.MoveTargets();
    for (game::UISceneAnchor* anchor : stage.anchors) anchor->UpdatePos();
    // Rows are rebuilt before any corners are read, so the cells are measured where the layout has
    // put them.
    for (RectTransform* row : stage.rows) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*row);
    for (RectTransform* rect : stage.rects) {
      rect->GetCanvasCorners(corners);
      // Keeps the compiler from dropping corners that nothing else reads.
      benchmark::DoNotOptimize(corners);
    }
  }
  ReportPerFrame(state, stage.rects.size());
}
BENCHMARK(BM_UiLayoutAllRects);

// One pointer hit-tested against the whole canvas.
void BM_UiRaycast(benchmark::State& state) {
  Stage stage;
  // Fetched after the stage is built, since that is what creates the event system.
  engine::EventSystem* events = engine::EventSystem::current();
  float x = 0.f;
  for (auto _ : state) {
    // Steps of 37 wrapped at 1080 share no common factor, so x visits all 1080 whole positions
    // before one repeats: after 1073 comes 30.
    x = std::fmod(x + 37.f, 1080.f);
    benchmark::DoNotOptimize(events->Raycast({x, 1700.f}));
  }
  ReportPerFrame(state, stage.rects.size());
}
BENCHMARK(BM_UiRaycast);

// The whole frame of the stage: bar timers and anchors, the event system, tweens.
void BM_UiFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.MoveTargets();
    // Unlike the benchmarks above, this goes through the runtime's own step, so the components'
    // updates and the tweens are included.
    stage.runtime.Step();
  }
  ReportPerFrame(state, stage.rects.size());
}
BENCHMARK(BM_UiFrame);

}  // namespace

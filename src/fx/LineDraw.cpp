/*
 * Draws lines by growing the current line renderer one point per frame while the button is held. A
 * press creates the line and lets Randomise choose its look; the rest of Update then appends to
 * whatever line is current. That reference is the only link between frames, so if the line is
 * destroyed, drawing pauses until the next press.
 */
#include "fx/LineDraw.h"

#include "platform/input/Input.h"
#include "platform/object/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(LineDraw) {
  type.Field("drawingPrefab", &LineDraw::drawingPrefab).Field("material", &LineDraw::material);
}

namespace {
struct Style {
  float width, heigth;
  engine::Color color;
};
// Red, green, cyan and yellow, each tied to its own width and heigth.
const Style kStyles[] = {{0.4f, 0.8f, {1.f, 0.f, 0.f, 1.f}},
                         {0.75f, 0.1f, {0.f, 1.f, 0.f, 1.f}},
                         {0.5f, 1.f, {0.f, 1.f, 1.f, 1.f}},
                         {0.5f, 0.1f, {1.f, 235.f / 255.f, 4.f / 255.f, 1.f}}};
}  // namespace

void LineDraw::Update() {
  engine::Runtime& rt = runtime();
  const engine::Input& input = rt.input();
  if (input.GetMouseButtonDown(0)) {
    // Dropped before the prefab is tried, so a press that yields no line does not go on extending
    // the previous one.
    lineRenderer.Reset();
    engine::LineRenderer* line = nullptr;
    if (const engine::GameObject* prefab = drawingPrefab.Get()) {
      engine::GameObject& drawing = rt.Instantiate(*prefab);
      line = drawing.GetComponentInChildren<engine::LineRenderer>();
      lineRenderer = engine::Ref<engine::LineRenderer>(line);
    }
    if (line) {
      line->SetStartWidth(LINE_WIDTH);
      line->SetEndWidth(LINE_WIDTH);
    }
    Randomise();
    if (engine::LineRenderer* still = lineRenderer.Get()) {
      still->SetStartColor(randomColor);
      still->SetEndColor(randomColor);
    }
  }
  if (!input.GetMouseButton(0)) return;
  engine::LineRenderer* line = lineRenderer.Get();
  const engine::Camera* camera = engine::Camera::main();
  if (!line || !camera) return;
  const engine::Vector3 pointer = input.MousePosition();
  // The old count is the index of the new point: a line with 3 points grows to 4 and index 3 is
  // set. Points that the prefab already has stay in front.
  const int count = line->PositionCount();
  line->SetPositionCount(count + 1);
  line->SetPosition(count, camera->ScreenToWorldPoint({pointer.x, pointer.y, DRAW_DEPTH}));
}

void LineDraw::Randomise() {
  // Four styles need k from 1 to 4, which relies on Range leaving out its upper bound.
  const int k = runtime().random().Range(1, 5);
  const Style& style = kStyles[k - 1];
  // These values go to the one referenced material, so other lines drawn with that same material
  // change too, while the colour is set per line.
  if (engine::Material* shared = material.Get()) {
    shared->SetFloat("width", style.width);
    shared->SetFloat("heigth", style.heigth);
  }
  randomColor = style.color;
}

}  // namespace game

/*
 * Turns the UI objects of the loaded scenes into a flat batch of quads in painting order. Collect
 * first searches each scene for canvas roots, then walks down from them with an explicit stack,
 * working out each child's rectangle from its parent's and passing scale, offset and alpha along.
 * Each node's images and texts are added before its children's, so children paint over parents and
 * later siblings over earlier ones. AddImage and AddText work in pixels, with y pointing up.
 */
#include "platform/render/CanvasCollector.h"

#include <algorithm>
#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// A node's rectangle in its own units and the map from those units to pixels (pixels = offset + scale * units).
struct Node {
  const GameObject* object;
  Rect rect;
  Vector2 scale;
  Vector2 offset;
  // Product of the group alphas above this node; its own group is multiplied in when it is popped.
  float alpha;
};

Rect ToPixels(const Node& n) {
  return Rect{n.offset.x + n.scale.x * n.rect.x, n.offset.y + n.scale.y * n.rect.y, n.scale.x * n.rect.width,
              n.scale.y * n.rect.height};
}

void AddRectQuad(QuadBatch& out, const Rect& r, Vector2 uv0, Vector2 uv1, const Color& color, const Vector4& shape,
                 const FontAtlas* atlas = nullptr) {
  const Vector3 corners[4] = {{r.x, r.y, 0.f}, {r.XMax(), r.y, 0.f}, {r.XMax(), r.YMax(), 0.f}, {r.x, r.YMax(), 0.f}};
  out.Add(corners, uv0, uv1, color, shape, atlas);
}

void AddImage(QuadBatch& out, const Image& image, const Rect& px, float alpha) {
  Color color = image.GetColor();
  color.a *= alpha;
  const float fill = image.FillAmount();
  if (color.a <= 0.f || fill <= 0.f || px.width <= 0.f || px.height <= 0.f) return;
  const SpriteShape shape = ShapeForSprite(image.Sprite());
  float parameter = 0.f;
  // Half the shorter side, at most 24 pixels: 15 for a 100 by 30 image, 24 for 200 by 80.
  if (shape == SpriteShape::RoundedRect) parameter = std::min(0.5f * std::min(px.width, px.height), 24.f);
  if (shape == SpriteShape::Ring) parameter = 0.14f;
  // The shape is that of the whole image; the fill only uncovers part of it.
  const Rect shown{px.x, px.y, px.width * fill, px.height};
  // With a fill of 0.25, a 200 pixel wide image gets a 50 pixel quad with u up to 0.25, while the
  // shape vector still carries the full 200.
  AddRectQuad(out, shown, Vector2(0.f), Vector2(fill, 1.f), color,
              Vector4(static_cast<float>(shape), parameter, px.width, px.height));
}

void AddText(QuadBatch& out, Font& font, const Text& text, const Rect& px, float pixelsPerUnit, float alpha) {
  Color color = text.GetColor();
  color.a *= alpha;
  if (color.a <= 0.f || text.GetText().empty()) return;
  // Glyphs are made at their final pixel size: font size 20 at 1.5 pixels per unit asks for a 30
  // pixel atlas.
  const FontAtlas* atlas = font.Atlas(static_cast<int>(std::lround(text.FontSize() * pixelsPerUnit)));
  if (!atlas) return;
  const auto lines = atlas->Layout(text.GetText(), px.width);
  const float block = atlas->LineHeight() * static_cast<float>(lines.size());
  const int anchor = static_cast<int>(text.Alignment());
  // Alignments count row by row from the top left, so 5 is row 1, column 2: middle right.
  const int row = anchor / 3, column = anchor % 3;
  float top = px.YMax();
  // Centres the block: in a box from 100 to 160, 40 pixels of lines start at 150, with 10 left
  // above and below.
  if (row == 1) top = px.y + 0.5f * (px.height + block);
  if (row == 2) top = px.y + block;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    float x = px.x;
    if (column == 1) x = px.x + 0.5f * (px.width - line.width);
    if (column == 2) x = px.XMax() - line.width;
    const float baseline = top - atlas->Ascent() - atlas->LineHeight() * static_cast<float>(i);
    // Whole pixels keep glyphs as crisp as they were rasterised.
    const Vector2 pen(std::round(x), std::round(baseline));
    for (const auto& g : line.glyphs) {
      const Rect r{pen.x + g.min.x, pen.y + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y};
      AddRectQuad(out, r, g.uvMin, g.uvMax, color, Vector4(static_cast<float>(SpriteShape::Glyph), 0.f, r.width, r.height),
                  atlas);
    }
  }
}

}  // namespace

float CanvasCollector::ScaleFactor(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 1.f;
  // The geometric mean of both ratios to the reference size: doubling both sides gives 2, doubling
  // only the width about 1.41.
  return std::sqrt(static_cast<float>(screenWidth) / kReferenceWidth * static_cast<float>(screenHeight) / kReferenceHeight);
}

void CanvasCollector::Collect(Runtime& runtime, Font* font, QuadBatch& out, std::vector<Element>* elements) {
  out.Clear();
  if (elements) elements->clear();
  const Screen& screen = runtime.screen();
  const float scale = ScaleFactor(screen.Width(), screen.Height());
  std::vector<Node> stack;
  std::vector<const GameObject*> roots;
  // Canvases: rectangles under a parent without one, found by a walk that stops at them.
  for (Scene* scene : runtime.scenes().LoadedScenes()) {
    if (!scene || scene->IsDormant()) continue;
    std::vector<const GameObject*> search;
    const auto sceneRoots = scene->GetRootGameObjects();
    for (auto it = sceneRoots.rbegin(); it != sceneRoots.rend(); ++it) search.push_back(*it);
    while (!search.empty()) {
      const GameObject* object = search.back();
      search.pop_back();
      if (!object->ActiveInHierarchy()) continue;
      if (object->GetComponent<RectTransform>()) {
        roots.push_back(object);
        // Nested rectangles are not roots; the layout walk below reaches them through their
        // parent.
        continue;
      }
      for (size_t i = object->ChildCount(); i-- > 0;) search.push_back(&object->Child(i));
    }
  }
  const float width = scale > 0.f ? static_cast<float>(screen.Width()) / scale : 0.f;
  const float height = scale > 0.f ? static_cast<float>(screen.Height()) / scale : 0.f;
  // A root fills the whole screen: its own anchors, size and scale are not read. Pushed in
  // reverse, the first root found is drawn first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    stack.push_back(Node{*it, Rect{0.f, 0.f, width, height}, Vector2(scale), Vector2(0.f), 1.f});

  while (!stack.empty()) {
    Node node = stack.back();
    stack.pop_back();
    const GameObject& object = *node.object;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
      node.alpha *= std::clamp(group->Alpha(), 0.f, 1.f);
    const Rect px = ToPixels(node);
    // Recorded before the alpha test, so fully transparent nodes are listed too, and their
    // children are still walked.
    if (elements) elements->push_back(Element{&object, px});
    if (node.alpha > 0.f)
      for (const auto& c : object.Components()) {
        if (!c->Enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) AddImage(out, *image, px, node.alpha);
        else if (const auto* text = dynamic_cast<const Text*>(c.get()); text && font)
          AddText(out, *font, *text, px, node.scale.y, node.alpha);
      }
    // Children in reverse onto the stack, so they come off in sibling order.
    for (size_t i = object.ChildCount(); i-- > 0;) {
      const GameObject& child = object.Child(i);
      const auto* rt = child.GetComponent<RectTransform>();
      // A child without a RectTransform drops its whole subtree. ActiveSelf is enough because the
      // walk only descends from active parents.
      if (!child.ActiveSelf() || !rt) continue;
      const Rect& p = node.rect;
      // With a parent from 0 to 200, anchors 0.25 and 0.75 give 50 and 150. A size delta of 20
      // makes the width 120, and a centred pivot at 100 puts the origin at 40.
      const Vector2 a0(p.x + p.width * rt->AnchorMin().x, p.y + p.height * rt->AnchorMin().y);
      const Vector2 a1(p.x + p.width * rt->AnchorMax().x, p.y + p.height * rt->AnchorMax().y);
      const Vector2 size = (a1 - a0) + rt->SizeDelta();
      const Vector2 pivot = a0 + (a1 - a0) * rt->Pivot() + rt->AnchoredPosition();
      const Vector2 origin = pivot - size * rt->Pivot();
      const Vector2 k(rt->LocalScale());
      // The offset keeps the pivot on the same pixel while the child scales around it: with parent
      // scale 1, offset 0, pivot 100 and k = 2, the offset is -100 and unit 100 still maps to
      // pixel 100.
      Node next{&child, Rect{origin.x, origin.y, size.x, size.y}, node.scale * k,
                node.offset + node.scale * pivot * (Vector2(1.f) - k), node.alpha};
      stack.push_back(next);
    }
  }
}

}  // namespace engine

#include "platform/render/CanvasCollector.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

// An element's rectangle on screen: the pixel position of a point (u, v) of it, 0..1 from its
// bottom-left corner, turned and scaled as the element is.
struct Placed {
  Vector2 origin;  // bottom left, pixels
  Vector2 right;   // to the bottom right
  Vector2 up;      // to the top left
  Vector2 At(float u, float v) const { return origin + right * u + up * v; }
  float Width() const { return glm::length(right); }
  float Height() const { return glm::length(up); }
  Rect Bounds() const {
    Vector2 lo = origin, hi = origin;
    for (const Vector2& p : {At(1, 0), At(1, 1), At(0, 1)}) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

Placed Place(const RectTransform& rt, const Canvas& canvas) {
  Vector2 c[4];  // bottom left, top left, top right, bottom right (canvas units)
  rt.GetCanvasCorners(c);
  const Vector2 bl = canvas.CanvasToScreen(c[0]);
  return {bl, canvas.CanvasToScreen(c[3]) - bl, canvas.CanvasToScreen(c[1]) - bl};
}

void AddPart(QuadBatch& out, const Placed& p, Vector2 uv0, Vector2 uv1, const Color& color, const Vector4& shape) {
  const QuadVertex q[4] = {{Vector3(p.At(uv0.x, uv0.y), 0.f), uv0, color, shape},
                           {Vector3(p.At(uv1.x, uv0.y), 0.f), {uv1.x, uv0.y}, color, shape},
                           {Vector3(p.At(uv1.x, uv1.y), 0.f), uv1, color, shape},
                           {Vector3(p.At(uv0.x, uv1.y), 0.f), {uv0.x, uv1.y}, color, shape}};
  out.Add(q);
}

// A pie of the rectangle from 12 o'clock clockwise (counter-clockwise from origin 1), as triangles
// from the centre to points on the rim, at most an eighth of a turn each.
void AddPie(QuadBatch& out, const Placed& p, float amount, bool clockwise, const Color& color, const Vector4& shape) {
  const int steps = std::max(1, static_cast<int>(std::ceil(amount * 8.f)));
  auto rim = [&](float turn) {
    const float a = kPi * 0.5f - (clockwise ? 1.f : -1.f) * turn * 2.f * kPi;
    Vector2 d(std::cos(a), std::sin(a));
    d /= std::max(std::abs(d.x), std::abs(d.y));  // onto the square's edge
    return Vector2(0.5f) + d * 0.5f;
  };
  for (int i = 0; i < steps; ++i) {
    const Vector2 a = rim(amount * static_cast<float>(i) / static_cast<float>(steps));
    const Vector2 b = rim(amount * static_cast<float>(i + 1) / static_cast<float>(steps));
    const Vector2 uv[3] = {Vector2(0.5f), a, b};
    QuadVertex q[4];
    for (int k = 0; k < 4; ++k) q[k] = {Vector3(p.At(uv[std::min(k, 2)].x, uv[std::min(k, 2)].y), 0.f), uv[std::min(k, 2)], color, shape};
    out.Add(q);
  }
}

Vector4 ShapeOf(SpriteShape shape, float width, float height) {
  float parameter = 0.f;
  if (shape == SpriteShape::RoundedRect) parameter = std::min(0.5f * std::min(width, height), 24.f);
  if (shape == SpriteShape::Ring) parameter = 0.14f;
  return Vector4(static_cast<float>(shape), parameter, width, height);
}

void AddImage(QuadBatch& out, const Image& image, const Placed& p, float alpha) {
  Color color = image.GetColor();
  color.a *= alpha;
  const float w = p.Width(), h = p.Height();
  if (color.a <= 0.f || w <= 0.f || h <= 0.f) return;
  // The shape is always the whole image's; a fill only uncovers part of it.
  const Vector4 shape = ShapeOf(ShapeForSprite(image.Sprite()), w, h);
  if (image.GetImageType() != ImageType::Filled) {
    AddPart(out, p, Vector2(0.f), Vector2(1.f), color, shape);
    return;
  }
  const float amount = image.FillAmount();
  if (amount <= 0.f) return;
  const bool fromEnd = image.FillOrigin() == 1;
  switch (image.GetFillMethod()) {
    case FillMethod::Horizontal:
      AddPart(out, p, {fromEnd ? 1.f - amount : 0.f, 0.f}, {fromEnd ? 1.f : amount, 1.f}, color, shape);
      break;
    case FillMethod::Vertical:
      AddPart(out, p, {0.f, fromEnd ? 1.f - amount : 0.f}, {1.f, fromEnd ? 1.f : amount}, color, shape);
      break;
    case FillMethod::Radial360:
      AddPie(out, p, amount, !fromEnd, color, shape);
      break;
  }
}

void AddText(QuadBatch& out, Font& font, const Text& text, const Placed& p, float unitsToPixels, float alpha) {
  Color color = text.GetColor();
  color.a *= alpha;
  if (color.a <= 0.f || text.GetText().empty() || unitsToPixels <= 0.f) return;
  const FontAtlas* atlas = font.Atlas(static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * unitsToPixels)));
  if (!atlas) return;
  // Set in pixels of the atlas, then placed into the rectangle by fractions of it.
  const float w = p.Width(), h = p.Height();
  if (w <= 0.f || h <= 0.f) return;
  const auto lines = atlas->Layout(text.GetText(), w);
  const float block = atlas->LineHeight() * static_cast<float>(lines.size());
  const int anchor = static_cast<int>(text.Alignment());
  const int row = anchor / 3, column = anchor % 3;
  float top = h;
  if (row == 1) top = 0.5f * (h + block);
  if (row == 2) top = block;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    float x = 0.f;
    if (column == 1) x = 0.5f * (w - line.width);
    if (column == 2) x = w - line.width;
    const Vector2 pen(std::round(x), std::round(top - atlas->Ascent() - atlas->LineHeight() * static_cast<float>(i)));
    for (const auto& g : line.glyphs) {
      const Vector2 lo = (pen + g.min) / Vector2(w, h), hi = (pen + g.max) / Vector2(w, h);
      const Vector4 shape(static_cast<float>(SpriteShape::Glyph), 0.f, g.max.x - g.min.x, g.max.y - g.min.y);
      const QuadVertex q[4] = {{Vector3(p.At(lo.x, lo.y), 0.f), g.uvMin, color, shape},
                               {Vector3(p.At(hi.x, lo.y), 0.f), {g.uvMax.x, g.uvMin.y}, color, shape},
                               {Vector3(p.At(hi.x, hi.y), 0.f), g.uvMax, color, shape},
                               {Vector3(p.At(lo.x, hi.y), 0.f), {g.uvMin.x, g.uvMax.y}, color, shape}};
      out.Add(q, atlas);
    }
  }
}

void AddJoystick(QuadBatch& out, const Joystick& stick, float radiusPixels) {
  if (!stick.IsPressed() || radiusPixels <= 0.f) return;
  auto disc = [&](Vector2 centre, float r, SpriteShape shape, const Color& color) {
    const Placed p{centre - Vector2(r), {2.f * r, 0.f}, {0.f, 2.f * r}};
    AddPart(out, p, Vector2(0.f), Vector2(1.f), color, ShapeOf(shape, 2.f * r, 2.f * r));
  };
  disc(stick.Origin(), radiusPixels, SpriteShape::Ring, Color(1.f, 1.f, 1.f, 0.45f));
  disc(stick.HandlePosition(), radiusPixels * 0.42f, SpriteShape::Disc, Color(1.f, 1.f, 1.f, 0.7f));
}

}  // namespace

void CanvasCollector::Collect(Font* font, QuadBatch& out, std::vector<Element>* elements) {
  out.Clear();
  if (elements) elements->clear();
  struct Item {
    const GameObject* object;
    float alpha;
  };
  std::vector<Item> stack;
  for (const Canvas* canvas : Canvas::allCanvases()) {
    const float scale = canvas->ScaleFactor();
    stack.push_back({&canvas->gameObject(), 1.f});
    while (!stack.empty()) {
      const Item item = stack.back();
      stack.pop_back();
      const GameObject& object = *item.object;
      if (!object.ActiveInHierarchy()) continue;
      const auto* rt = dynamic_cast<const RectTransform*>(&object.transform());
      if (!rt) continue;
      float alpha = item.alpha;
      if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
        alpha *= std::clamp(group->Alpha(), 0.f, 1.f);
      const Placed placed = Place(*rt, *canvas);
      if (elements) elements->push_back(Element{&object, placed.Bounds()});
      if (alpha > 0.f) {
        // Pixels per unit of this element's own space, along its height.
        const glm::mat3 m = rt->LocalToCanvasMatrix();
        const float unitsToPixels = glm::length(Vector2(m[1])) * scale;
        for (const auto& c : object.Components()) {
          if (!c->Enabled()) continue;
          if (const auto* image = dynamic_cast<const Image*>(c.get())) AddImage(out, *image, placed, alpha);
          else if (const auto* text = dynamic_cast<const Text*>(c.get()); text && font)
            AddText(out, *font, *text, placed, unitsToPixels, alpha);
          else if (const auto* stick = dynamic_cast<const Joystick*>(c.get()))
            AddJoystick(out, *stick, stick->radius * glm::length(Vector2(m[0])) * scale);
        }
      }
      // Children in reverse onto the stack, so they come off in sibling order.
      for (size_t i = object.ChildCount(); i-- > 0;) stack.push_back({&object.Child(i), alpha});
    }
  }
}

}  // namespace engine

/*
 * Turns the loaded scenes, as seen from one camera, into lists of things to draw. Collect sets the
 * camera values in the output and puts them with a frustum into a Frame, which the Add functions
 * share. It walks the active objects twice: first to gather outline requests, which AddMesh looks
 * up, then to handle enabled components by type. Meshes, lights and shadows go straight to the
 * output, while sprites, particles and lines become quads that wait in the Frame until they are
 * sorted together by depth.
 */
#include "platform/render/SceneCollector.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/Animator.h"
#include "platform/character/CharacterMover.h"
#include "platform/effects/CameraImpulseSource.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {

namespace {

// The view's six planes (Gribb and Hartmann's, from the clip matrix), each normalised so that its
// distance to a point is in world units, inside positive.
struct Frustum {
  Vector4 planes[6];

  explicit Frustum(const Matrix4x4& viewProj) {
    // GLM indexes matrices by column, so the transpose makes the rows of the clip matrix available
    // as m[0] to m[3].
    const Matrix4x4 m = glm::transpose(viewProj);
    const Vector4 rows[4] = {m[0], m[1], m[2], m[3]};
    for (int i = 0; i < 3; ++i) {
      // A point is inside when -w <= x <= w in clip space. Row 3 plus row 0 is positive where x >
      // -w, and row 3 minus row 0 where x < w; y and z follow the same way.
      planes[2 * i] = rows[3] + rows[i];
      planes[2 * i + 1] = rows[3] - rows[i];
    }
    // Divides the whole plane, its offset included, by the length of its normal, so that Outside
    // can compare the result with a radius. The lower bound avoids dividing by zero.
    for (Vector4& p : planes) p /= std::max(glm::length(Vector3(p)), 1e-12f);
  }
  bool Outside(const Vector3& centre, float radius) const {
    // A sphere is rejected when it lies wholly behind any one plane. One near a corner of the view
    // may pass without being visible, which costs a draw but loses nothing on screen.
    for (const Vector4& p : planes)
      if (glm::dot(Vector3(p), centre) + p.w < -radius) return true;
    return false;
  }
};

// Meshes are tested as spheres round their origin, with room for an outline's few pixels.
constexpr float kCullMargin = 1.1f;

// The state of one Collect call. It refers to the runtime and the output, so it must not outlive
// them.
struct Frame {
  Runtime& runtime;
  SceneDrawList& out;
  Vector3 eye;
  Vector3 forward;
  Vector3 right;
  Vector3 up;
  Frustum frustum;
  // Renderers to outline, from highlight effects and outline components: (renderer, colour, width).
  struct OutlineRequest {
    // Compared by address with the renderer being drawn, never dereferenced here.
    const Renderer* renderer;
    Color color;
    float width;
  };
  std::vector<OutlineRequest> outlines;
  struct QuadItem {
    // Distance from the eye along the camera's forward direction, not the straight-line distance.
    float depth;
    QuadVertex corners[4];
  };
  std::vector<QuadItem> quads;
};

// The colour starts white, is replaced by the material's if it has one, and then by the property
// block's. The two flags are set to 1 on a match but never reset, so the caller must initialise
// them; null means the caller doesn't need that flag.
Color RendererColor(const Renderer& renderer, float* unlit, float* tiled = nullptr) {
  Color color{1.f};
  const Material* material = renderer.sharedMaterial();
  if (material) {
    // GetColor returns transparent black for a missing name, which would hide the object, so the
    // presence is checked first.
    if (material->Properties().HasColor(SceneCollector::kColorProperty))
      color = material->GetColor(SceneCollector::kColorProperty);
    if (unlit && material->Shader().find("Unlit") != std::string::npos) *unlit = 1.f;
    if (tiled && material->Shader().find("Grid") != std::string::npos) *tiled = 1.f;
  }
  MaterialPropertyBlock block;
  renderer.GetPropertyBlock(block);
  if (block.HasColor(SceneCollector::kColorProperty)) color = block.GetColor(SceneCollector::kColorProperty);
  return color;
}

// The mesh and its placement in the object's local space: the MeshFilter's shape, else the object's
// collider's, else a unit box that the object's scale shapes.
void MeshFor(const GameObject& object, MeshKey& key, Matrix4x4& local) {
  local = Matrix4x4(1.f);
  key = MeshKey{PrimitiveType::Box};
  // A filter wins over the collider, whose offset and size then play no part.
  if (const MeshFilter* filter = object.GetComponent<MeshFilter>()) {
    key = MeshKey{filter->Mesh()};
    return;
  }
  const Collider* collider = object.GetComponent<Collider>();
  if (!collider) return;
  const ColliderShape shape = collider->Shape();
  // The offset comes first in the product and so applies last: the shape is scaled or turned
  // around its own centre and then moved to the collider's.
  local = glm::translate(Matrix4x4(1.f), collider->Center());
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      key = MeshKey{PrimitiveType::Box};
      local = glm::scale(local, shape.size);
      break;
    case ColliderShape::Kind::Sphere:
      key = MeshKey{PrimitiveType::Sphere};
      // The built-in sphere has diameter 1, so a radius of 2 needs a scale of 4.
      local = glm::scale(local, Vector3(shape.radius * 2.f));
      break;
    case ColliderShape::Kind::Capsule:
      // The capsule's proportions go into the mesh key instead of a scale, which would flatten or
      // stretch the caps. The height is raised to at least the diameter.
      key = MeshKey{PrimitiveType::Capsule, shape.radius, std::max(shape.height, 2.f * shape.radius)};
      // The capsule mesh stands along y; a quarter turn around z lays it along x, one around x
      // along z.
      if (shape.direction == 0) local = glm::rotate(local, glm::radians(90.f), Vector3(0, 0, 1));
      if (shape.direction == 2) local = glm::rotate(local, glm::radians(90.f), Vector3(1, 0, 0));
      break;
  }
}

// Flat shapes large in the world get their faces split into cells, along each axis by its length.
void SplitLargeFaces(MeshDraw& draw) {
  const PrimitiveType type = draw.mesh.type;
  if (type != PrimitiveType::Box && type != PrimitiveType::Plane && type != PrimitiveType::Quad) return;
  // The shape's own size along its axes at scale 1 (a plane and a quad are flat along one).
  const Vector3 size = type == PrimitiveType::Plane  ? Vector3(10.f, 0.f, 10.f)
                       : type == PrimitiveType::Quad ? Vector3(1.f, 1.f, 0.f)
                                                     : Vector3(1.f);
  // Each column of the model matrix is one local axis in world space, so its length is the scale
  // along that axis. A plane scaled by 3 along x passes 10 × 3 = 30 to CellsFor.
  for (int axis = 0; axis < 3; ++axis)
    draw.mesh.cells[static_cast<size_t>(axis)] = MeshKey::CellsFor(size[axis] * glm::length(Vector3(draw.model[axis])));
}

void AddMesh(Frame& f, const MeshRenderer& renderer) {
  const GameObject& object = renderer.gameObject();
  MeshDraw draw;
  Matrix4x4 local;
  MeshFor(object, draw.mesh, local);
  draw.model = object.transform().LocalToWorldMatrix() * local;
  // The largest axis scale keeps the bounding sphere around the mesh under uneven scaling: (1, 4,
  // 1) uses 4.
  const float scale = std::max({glm::length(Vector3(draw.model[0])), glm::length(Vector3(draw.model[1])),
                                glm::length(Vector3(draw.model[2]))});
  if (f.frustum.Outside(Vector3(draw.model[3]), draw.mesh.BoundingRadius() * scale * kCullMargin)) return;
  SplitLargeFaces(draw);
  draw.color = RendererColor(renderer, &draw.unlit, &draw.tiled);
  if (draw.color.a <= 0.f) return;
  // When several requests name this renderer the widest wins, and of equal widths the first.
  for (const auto& request : f.outlines)
    if (request.renderer == &renderer && request.width > draw.outlineWidth) {
      draw.outlineWidth = request.width;
      draw.outlineColor = request.color;
    }
  const Vector3 centre(draw.model[3]);
  draw.depth = glm::dot(centre - f.eye, f.forward);
  (draw.color.a < 1.f ? f.out.transparent : f.out.opaque).push_back(draw);
}

// axisX and axisY are half extents from the centre, while width and height are the full size
// handed on with the shape. The quad waits in the Frame because it has to be sorted with those of
// other components.
void AddQuad(Frame& f, const Vector3& centre, const Vector3& axisX, const Vector3& axisY, const Color& color,
             SpriteShape shape, float width, float height) {
  Frame::QuadItem q;
  q.depth = glm::dot(centre - f.eye, f.forward);
  const Vector4 s(static_cast<float>(shape), 0.f, width, height);
  q.corners[0] = {centre - axisX - axisY, {0.f, 0.f}, color, s};
  q.corners[1] = {centre + axisX - axisY, {1.f, 0.f}, color, s};
  q.corners[2] = {centre + axisX + axisY, {1.f, 1.f}, color, s};
  q.corners[3] = {centre - axisX + axisY, {0.f, 1.f}, color, s};
  f.quads.push_back(q);
}

void AddSprite(Frame& f, const SpriteRenderer& sprite) {
  const Transform& t = sprite.transform();
  // A negative scale flips an axis and so mirrors the sprite; the size passed with the shape stays
  // positive.
  const Vector3 scale = t.LossyScale();
  // The sprite's colour is multiplied by the renderer's, so zero alpha in either one hides it.
  const Color color = sprite.GetColor() * RendererColor(sprite, nullptr);
  if (color.a <= 0.f) return;
  // A sprite lies in its object's x/y plane, one unit square at scale 1.
  AddQuad(f, t.Position(), t.Right() * (0.5f * scale.x), t.Up() * (0.5f * scale.y), color,
          ShapeForSprite(sprite.Sprite()), std::abs(scale.x), std::abs(scale.y));
}

void AddParticles(Frame& f, const ParticleSystem& system) {
  for (const Particle& p : system.Particles()) {
    if (p.color.a <= 0.f || p.size <= 0.f) continue;
    const float half = 0.5f * p.size;
    // Spanning the quad with the camera's right and up axes keeps each particle facing the view.
    AddQuad(f, system.WorldPosition(p), f.right * half, f.up * half, p.color, SpriteShape::Soft, p.size, p.size);
  }
}

// A line's strip, its triangles kept together at the depth of the line's middle. A material that
// tiles its texture along the line draws it dotted.
void AddLine(Frame& f, const LineRenderer& line) {
  LineMesh mesh;
  line.BuildMesh(f.eye, mesh);
  if (mesh.indices.size() < 3 || mesh.vertices.empty()) return;
  const Color tint = RendererColor(line, nullptr);
  const Material* material = line.sharedMaterial();
  // Only the x scale matters here: 8 draws a Dotted line with 8 passed as its tiling, while 1 or
  // less draws a Solid one.
  const float tiles = material ? material->MainTextureScale().x : 1.f;
  const Vector4 shape = tiles > 1.f ? Vector4(static_cast<float>(SpriteShape::Dotted), tiles, 1.f, 1.f)
                                    : Vector4(static_cast<float>(SpriteShape::Solid), 0.f, 1.f, 1.f);
  Vector3 middle(0.f);
  // The mean of all vertices gives the strip a single depth. Separate depths could let the sort
  // reorder its triangles or put other quads between them.
  for (const Vector3& v : mesh.vertices) middle += v;
  middle /= static_cast<float>(mesh.vertices.size());
  const float depth = glm::dot(middle - f.eye, f.forward);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Frame::QuadItem q;
    q.depth = depth;
    for (int k = 0; k < 4; ++k) {
      // A quad has four corners and a triangle three, so the last index is used twice (0, 1, 2, 2)
      // and the quad's other half has no area.
      const std::uint32_t index = mesh.indices[i + static_cast<size_t>(std::min(k, 2))];
      if (index >= mesh.vertices.size()) return;  // a malformed strip draws nothing rather than garbage
      // The mesh may hold fewer colours or texture coordinates than vertices; the rest use the
      // plain tint and zero coordinates.
      const Color color = index < mesh.colors.size() ? mesh.colors[index] * tint : tint;
      const Vector2 uv = index < mesh.uvs.size() ? mesh.uvs[index] : Vector2(0.f);
      q.corners[k] = {mesh.vertices[index], uv, color, shape};
    }
    f.quads.push_back(q);
  }
}

void AddShadow(Frame& f, const GameObject& object, float radius) {
  const Vector3 at = object.transform().Position();
  // The nearest solid surface below that is not the character itself.
  std::optional<RaycastHit> hit;
  // The ray starts 0.5 above the object's position, so ground level with the feet is still hit,
  // and reaches 19.5 below it. Triggers are ignored.
  for (const RaycastHit& h : f.runtime.physics().RaycastAll(at + Vector3(0.f, 0.5f, 0.f), Vector3(0.f, -1.f, 0.f), 20.f,
                                                             kAllLayers, QueryTriggerInteraction::Ignore))
    if (h.collider && !h.collider->transform().IsChildOf(object.transform()) && (!hit || h.distance < hit->distance))
      hit = h;
  if (!hit) return;
  const float height = std::max(0.f, at.y - hit->point.y);
  // The shadow fades and spreads with height. At 3 units the fade is 0.5, the alpha 0.225 and the
  // radius 1.9 times the given one; from 6 units up nothing is drawn.
  const float fade = std::clamp(1.f - height / 6.f, 0.f, 1.f);
  if (fade <= 0.f) return;
  const float r = radius * (1.f + 0.3f * height);
  // Lifted slightly off the surface so that the two don't fight for the same depth.
  const Vector3 centre = hit->point + hit->normal * 0.02f;
  // The cross product needs an axis that isn't nearly parallel to the normal: z normally, x for a
  // surface facing along z.
  const Vector3 tangent = glm::normalize(glm::cross(hit->normal, std::abs(hit->normal.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0)));
  const Vector3 bitangent = glm::cross(tangent, hit->normal);
  const Vector3 corners[4] = {centre - tangent * r - bitangent * r, centre + tangent * r - bitangent * r,
                              centre + tangent * r + bitangent * r, centre - tangent * r + bitangent * r};
  f.out.shadows.Add(corners, Vector2(0.f), Vector2(1.f), Color(0.f, 0.f, 0.f, 0.45f * fade),
                    Vector4(static_cast<float>(SpriteShape::Blob), 0.f, 2.f * r, 2.f * r));
}

void AddLight(Frame& f, const Light& light) {
  LightData data;
  data.directional = light.GetType() == LightType::Directional;
  data.direction = light.transform().Forward();
  data.position = light.transform().Position();
  // Intensity is folded into the colour, so LightData gets no separate value for it.
  data.color = light.GetColor() * light.Intensity();
  data.range = light.Range();
  f.out.lights.push_back(data);
}

// Every active object of the loaded scenes, parents before children, without recursion.
template <class Visit>
void Walk(Runtime& runtime, Visit&& visit) {
  std::vector<const GameObject*> stack;
  for (Scene* scene : runtime.scenes().LoadedScenes()) {
    if (!scene || scene->IsDormant()) continue;
    const auto roots = scene->GetRootGameObjects();
    // The stack returns the last item first, so roots and children are pushed in reverse to be
    // visited in their own order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
      const GameObject* object = stack.back();
      stack.pop_back();
      // Skipping an inactive object also skips everything below it, since its children are never
      // pushed.
      if (!object->ActiveInHierarchy()) continue;
      visit(*object);
      for (size_t i = object->ChildCount(); i-- > 0;) stack.push_back(&object->Child(i));
    }
  }
}

}  // namespace

void SceneCollector::Collect(Runtime& runtime, const Camera& camera, SceneDrawList& out) {
  out.Clear();
  const Transform& ct = camera.transform();
  out.hasCamera = true;
  out.shake = CameraImpulseSource::CombinedShake(ct.Position());
  out.eye = ct.Position() + out.shake;
  // Moving the camera by the shake equals moving the world the opposite way before the normal view
  // transform, so the shaken eye lands on the view's origin. The frustum below uses this matrix
  // too and culls what the shaken view misses.
  out.view = camera.WorldToCameraMatrix() * glm::translate(Matrix4x4(1.f), -out.shake);
  out.projection = camera.ProjectionMatrix();
  Frame f{runtime, out, out.eye, ct.Forward(), ct.Right(), ct.Up(), Frustum(out.projection * out.view), {}, {}};
  out.clearColor = camera.BackgroundColor();

  // Outline requests first, so each renderer knows its own when it is drawn.
  Walk(runtime, [&](const GameObject& object) {
    for (const auto& c : object.Components()) {
      if (!c->Enabled()) continue;
      if (const auto* highlight = dynamic_cast<const HighlightEffect*>(c.get())) {
        if (highlight->IsShowing())
          for (const Renderer* r : highlight->Renderers())
            f.outlines.push_back({r, highlight->outlineColor, highlight->outlineWidth});
      } else if (const auto* outline = dynamic_cast<const Outline*>(c.get())) {
        // An outline component covers the renderers below its object as well, so one on a parent
        // outlines the whole model.
        for (const Renderer* r : object.GetComponentsInChildren<Renderer>())
          f.outlines.push_back({r, outline->OutlineColor(), outline->OutlineWidth()});
      }
    }
  });

  float weight = 0.f;
  Walk(runtime, [&](const GameObject& object) {
    for (const auto& c : object.Components()) {
      if (!c->Enabled()) continue;
      // A component is handled by the first type that matches. An Animator casts a shadow just
      // when GetComponentInParent finds no CharacterMover, so an animated character doesn't get
      // two.
      const Component* component = c.get();
      if (const auto* mesh = dynamic_cast<const MeshRenderer*>(component)) AddMesh(f, *mesh);
      else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(component)) AddSprite(f, *sprite);
      else if (const auto* particles = dynamic_cast<const ParticleSystem*>(component)) AddParticles(f, *particles);
      else if (const auto* line = dynamic_cast<const LineRenderer*>(component)) AddLine(f, *line);
      else if (const auto* light = dynamic_cast<const Light*>(component)) AddLight(f, *light);
      else if (const auto* volume = dynamic_cast<const PostProcessVolume*>(component)) weight += std::max(0.f, volume->Weight());
      else if (const auto* mover = dynamic_cast<const CharacterMover*>(component)) AddShadow(f, object, mover->radius * 1.2f);
      else if (dynamic_cast<const Animator*>(component) && !object.GetComponentInParent<CharacterMover>())
        AddShadow(f, object, 0.6f);
    }
  });
  // Volume weights add up, negative ones counting as 0, and stop at full effect: 0.7 and 0.6 give
  // 1.
  out.postWeight = std::min(weight, 1.f);

  // Blending needs the farthest drawn first. Opaque meshes keep the order of the walk.
  std::sort(out.transparent.begin(), out.transparent.end(),
            [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
  // The sort must be stable: the triangles of a line have equal depth and have to stay together in
  // their own order.
  std::stable_sort(f.quads.begin(), f.quads.end(),
                   [](const Frame::QuadItem& a, const Frame::QuadItem& b) { return a.depth > b.depth; });
  for (const auto& q : f.quads) out.quads.Add(q.corners);
}

}  // namespace engine

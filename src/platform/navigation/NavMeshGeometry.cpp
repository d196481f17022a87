/*
 * Gathers a scene's standing colliders as world-space triangles and hashes them. Collect walks the
 * object tree and passes solid colliders to AddCollider, which hands them to AddBox or AddRounded;
 * these append through Add and Triangle. The order of the walk decides the order of the vertices,
 * and with it the hash, so it must stay the same from run to run.
 */
#include "platform/navigation/NavMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Scene.h"

namespace engine {

namespace {

// Corner i takes its signs from its bits: 5 is binary 101, so +x, -y, +z. The full matrix is
// applied to the corners, so scale and skew from parents are kept.
void AddBox(NavMeshGeometry& g, const Transform& t, const ColliderShape& shape, const Vector3& center) {
  const Matrix4x4 m = t.LocalToWorldMatrix();
  const Vector3 half = shape.size * 0.5f;
  int corner[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 local = center + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    corner[i] = g.Add(Vector3(m * Vector4(local, 1.f)));
  }
  const Vector3 c = Vector3(m * Vector4(center, 1.f));
  // Corners go round the edge of a face, so that the split along the first and third gives two
  // halves. Their direction does not matter, as Triangle corrects the winding.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    g.Triangle(corner[f[0]], corner[f[1]], corner[f[2]], c);
    g.Triangle(corner[f[0]], corner[f[2]], corner[f[3]], c);
  }
}

// A capsule (a sphere when the straight part is 0) as latitude rings around its axis.
void AddRounded(NavMeshGeometry& g, const Vector3& centre, const Quaternion& rotation, int axis, float radius,
                float straight) {
  constexpr int kSegments = 12, kHalfRings = 4;
  const Quaternion toAxis = axis == 0   ? math::FromToRotation(math::Up, math::Right)
                            : axis == 2 ? math::FromToRotation(math::Up, math::Forward)
                                        : math::Identity;
  // Shapes are built along local Y; the frame turns Y onto the chosen axis and then into the
  // world.
  const Quaternion frame = rotation * toAxis;
  std::vector<int> previous, ring;
  const int top = g.Add(centre + frame * Vector3(0, straight * 0.5f + radius, 0));
  const int bottom = g.Add(centre + frame * Vector3(0, -straight * 0.5f - radius, 0));
  // Rings from the lower pole's neighbour up to the upper pole's neighbour, the equator twice when
  // there is a straight part.
  std::vector<std::pair<float, float>> rings;  // latitude, vertical offset
  // With four half rings the latitudes are -67.5, -45, -22.5 and 0, lowered by half the straight
  // part.
  for (int i = 1; i <= kHalfRings; ++i) rings.push_back({-90.f + 90.f * i / kHalfRings, -straight * 0.5f});
  // A capsule starts again at 0 degrees, which makes the side wall between two equators, 8 rings
  // in all. A sphere skips it and has 7, since a repeated equator would add triangles without
  // area.
  for (int i = straight > 0.f ? 0 : 1; i < kHalfRings; ++i) rings.push_back({90.f * i / kHalfRings, straight * 0.5f});
  for (size_t r = 0; r < rings.size(); ++r) {
    const float lat = rings[r].first * math::Deg2Rad;
    ring.clear();
    for (int s = 0; s < kSegments; ++s) {
      const float lon = 6.2831853f * s / kSegments;
      const Vector3 local(std::cos(lat) * std::cos(lon) * radius, std::sin(lat) * radius + rings[r].second,
                          std::cos(lat) * std::sin(lon) * radius);
      ring.push_back(g.Add(centre + frame * local));
    }
    for (int s = 0; s < kSegments; ++s) {
      const int n = (s + 1) % kSegments;
      // The first ring closes onto the pole as a fan; later rings join the one before with two
      // triangles per segment.
      if (r == 0) g.Triangle(bottom, ring[s], ring[n], centre);
      else {
        g.Triangle(previous[s], ring[s], ring[n], centre);
        g.Triangle(previous[s], ring[n], previous[n], centre);
      }
    }
    previous = ring;
  }
  for (int s = 0; s < kSegments; ++s) g.Triangle(previous[s], previous[(s + 1) % kSegments], top, centre);
}

void AddCollider(NavMeshGeometry& g, const Collider& collider) {
  const Transform& t = collider.transform();
  const ColliderShape shape = collider.Shape();
  if (shape.kind == ColliderShape::Kind::Box) {
    AddBox(g, t, shape, collider.Center());
    return;
  }
  // A mirrored object has negative scale, which would turn the radius negative.
  const Vector3 scale = glm::abs(t.LossyScale());
  const Vector3 centre = t.TransformPoint(collider.Center());
  if (shape.kind == ColliderShape::Kind::Sphere) {
    // A sphere stays round under uneven scale by taking the largest: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    AddRounded(g, centre, t.Rotation(), 1, shape.radius * std::max(scale.x, std::max(scale.y, scale.z)), 0.f);
    return;
  }
  const int axis = std::clamp(shape.direction, 0, 2);
  // The radius follows the larger scale of the two axes across the capsule, the height the scale
  // along it. At scale 1, height 2 and radius 0.5 leave a straight part of 1; a height below the
  // diameter gives 0, a sphere.
  const float radius = shape.radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  AddRounded(g, centre, t.Rotation(), axis, radius, std::max(shape.height * scale[axis] - 2.f * radius, 0.f));
}

void AddSolidColliders(NavMeshGeometry& g, const GameObject& object) {
  for (const auto& c : object.Components())
    if (c->Type().IsA(Collider::StaticType())) {
      const auto& collider = static_cast<const Collider&>(*c);
      if (collider.Enabled() && !collider.IsTrigger()) AddCollider(g, collider);
    }
}

// FNV-1a over raw bytes: stable across runs and machines of one byte order.
void HashBytes(std::uint64_t& h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

}  // namespace

// Returns the index of the new vertex. Equal points are not merged.
int NavMeshGeometry::Add(const Vector3& v) {
  vertices.insert(vertices.end(), {v.x, v.y, v.z});
  return static_cast<int>(vertices.size() / 3) - 1;
}

void NavMeshGeometry::Triangle(int a, int b, int c, const Vector3& centre) {
  const Vector3 va = At(a), vb = At(b), vc = At(c);
  const Vector3 normal = glm::cross(vb - va, vc - va);
  // A negative product means the normal points towards the centre, so two corners are swapped.
  // This holds only if the centre lies inside a convex shape.
  if (glm::dot(normal, (va + vb + vc) / 3.f - centre) < 0.f) std::swap(b, c);
  triangles.insert(triangles.end(), {a, b, c});
}

// Walks the scene's objects by their own active flags (a scene being loaded has not been woken yet),
// depth first in child order. moving: the nearest Rigidbody above is a dynamic one.
NavMeshGeometry NavMeshGeometry::Collect(const Scene& scene, std::uint32_t layers) {
  NavMeshGeometry g;
  std::vector<std::pair<const GameObject*, bool>> stack;
  const auto roots = scene.GetRootGameObjects();
  // Pushed in reverse, so that the first root is popped first; the children below likewise.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, false});
  while (!stack.empty()) {
    const auto [object, parentMoving] = stack.back();
    stack.pop_back();
    // Leaves before the children are pushed, so an inactive object hides its whole subtree.
    if (!object->ActiveSelf()) continue;
    bool moving = parentMoving;
    // An enabled Rigidbody replaces what was inherited: a kinematic one below a dynamic one counts
    // as standing again. A disabled one changes nothing.
    if (const Rigidbody* rb = object->GetComponent<Rigidbody>(); rb && rb->Enabled()) moving = !rb->IsKinematic();
    // The layer filters only this object; its children are still visited.
    if (!moving && ((layers >> object->Layer()) & 1u)) AddSolidColliders(g, *object);
    for (size_t i = object->ChildCount(); i-- > 0;) stack.push_back({&object->Child(i), moving});
  }
  return g;
}

std::uint64_t NavMeshGeometry::Hash(const NavMeshBuildSettings& s) const {
  std::uint64_t h = 14695981039346656037ull;
  // A setting that shapes the mesh must be listed here, or a changed value would find the old mesh
  // in the cache. The layer mask is left out because it acts through the triangles. Fixed
  // constants of the builder are covered by the cache's version instead.
  const float shape[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight};
  HashBytes(h, shape, sizeof shape);
  // The lengths go in first, so that bytes moving between the two arrays change the hash.
  const std::uint64_t counts[] = {vertices.size(), triangles.size()};
  HashBytes(h, counts, sizeof counts);
  HashBytes(h, vertices.data(), vertices.size() * sizeof(float));
  HashBytes(h, triangles.data(), triangles.size() * sizeof(int));
  return h;
}

}  // namespace engine

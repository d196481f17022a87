#include "platform/navigation/NavigationSystem.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/navigation/NavMeshData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {

namespace {

// Triangles of the level in world space.
struct Geometry {
  std::vector<float> vertices;
  std::vector<int> triangles;

  int Add(const Vector3& v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    return static_cast<int>(vertices.size() / 3) - 1;
  }
  // Wound so that the normal points away from the convex shape's centre: Recast takes walkable
  // surfaces to face up.
  void Triangle(int a, int b, int c, const Vector3& centre) {
    const Vector3 va = At(a), vb = At(b), vc = At(c);
    const Vector3 normal = glm::cross(vb - va, vc - va);
    if (glm::dot(normal, (va + vb + vc) / 3.f - centre) < 0.f) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
  }
  Vector3 At(int i) const { return {vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]}; }
  int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

void AddBox(Geometry& g, const Transform& t, const ColliderShape& shape, const Vector3& center) {
  const Matrix4x4 m = t.LocalToWorldMatrix();
  const Vector3 half = shape.size * 0.5f;
  int corner[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 local = center + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    corner[i] = g.Add(Vector3(m * Vector4(local, 1.f)));
  }
  const Vector3 c = Vector3(m * Vector4(center, 1.f));
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    g.Triangle(corner[f[0]], corner[f[1]], corner[f[2]], c);
    g.Triangle(corner[f[0]], corner[f[2]], corner[f[3]], c);
  }
}

// A capsule (a sphere when the straight part is 0) as latitude rings around its axis.
void AddRounded(Geometry& g, const Vector3& centre, const Quaternion& rotation, int axis, float radius, float straight) {
  constexpr int kSegments = 12, kHalfRings = 4;
  const Quaternion toAxis = axis == 0   ? math::FromToRotation(math::Up, math::Right)
                            : axis == 2 ? math::FromToRotation(math::Up, math::Forward)
                                        : math::Identity;
  const Quaternion frame = rotation * toAxis;
  std::vector<int> previous, ring;
  const int top = g.Add(centre + frame * Vector3(0, straight * 0.5f + radius, 0));
  const int bottom = g.Add(centre + frame * Vector3(0, -straight * 0.5f - radius, 0));
  // Rings from the lower pole's neighbour up to the upper pole's neighbour, the equator twice when
  // there is a straight part.
  std::vector<std::pair<float, float>> rings;  // latitude, vertical offset
  for (int i = 1; i <= kHalfRings; ++i) rings.push_back({-90.f + 90.f * i / kHalfRings, -straight * 0.5f});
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

void AddCollider(Geometry& g, const Collider& collider) {
  const Transform& t = collider.transform();
  const ColliderShape shape = collider.Shape();
  if (shape.kind == ColliderShape::Kind::Box) {
    AddBox(g, t, shape, collider.Center());
    return;
  }
  const Vector3 scale = glm::abs(t.LossyScale());
  const Vector3 centre = t.TransformPoint(collider.Center());
  if (shape.kind == ColliderShape::Kind::Sphere) {
    AddRounded(g, centre, t.Rotation(), 1, shape.radius * std::max(scale.x, std::max(scale.y, scale.z)), 0.f);
    return;
  }
  const int axis = std::clamp(shape.direction, 0, 2);
  const float radius = shape.radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  AddRounded(g, centre, t.Rotation(), axis, radius, std::max(shape.height * scale[axis] - 2.f * radius, 0.f));
}

// Walks a scene's objects by their own active flags (a scene being loaded has not been woken yet).
// moving: the nearest Rigidbody above is a dynamic one.
void Collect(Geometry& g, const GameObject& object, bool parentMoving, std::uint32_t layers) {
  if (!object.ActiveSelf()) return;
  bool moving = parentMoving;
  if (const Rigidbody* rb = object.GetComponent<Rigidbody>(); rb && rb->Enabled()) moving = !rb->IsKinematic();
  if (!moving && ((layers >> object.Layer()) & 1u))
    for (const auto& c : object.Components())
      if (c->Type().IsA(Collider::StaticType())) {
        const auto& collider = static_cast<const Collider&>(*c);
        if (collider.Enabled() && !collider.IsTrigger()) AddCollider(g, collider);
      }
  for (size_t i = 0; i < object.ChildCount(); ++i) Collect(g, object.Child(i), moving, layers);
}

class QuietContext : public rcContext {
 public:
  QuietContext() : rcContext(false) {}
};

template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  ~Owned() { Free(p); }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

}  // namespace

NavigationSystem::NavigationSystem(Runtime& runtime) : runtime_(runtime) {
  runtime.scenes().AddSceneLoadedListener([this](Scene& scene) { Build(scene); });
  runtime.scenes().AddSceneUnloadedListener([this](Scene& scene) { ForgetScene(scene); });
}

NavigationSystem::~NavigationSystem() = default;

bool NavigationSystem::Build(Scene& scene) {
  ForgetScene(scene);
  const PhysicsSettings& physics = runtime_.physicsSettings();
  std::uint32_t layers = 0xffffffffu;
  if (settings_.layerMask) layers = *settings_.layerMask;
  else layers &= ~physics.GetMask({"Enemy", "Player", "Debris"});

  Geometry g;
  for (const GameObject* root : scene.GetRootGameObjects()) Collect(g, *root, false, layers);
  if (g.TriangleCount() == 0) return false;

  const NavMeshBuildSettings& s = settings_;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(g.vertices.data(), g.VertexCount(), cfg.bmin, cfg.bmax);
  // Recast sizes its grid from the bounds unchecked: infinite or vast bounds would crash it.
  constexpr double kMaxCells = 16384;
  bool usable = cfg.cs > 0 && cfg.ch > 0 && std::isfinite(cfg.cs) && std::isfinite(cfg.ch);
  for (int i = 0; i < 3; ++i)
    usable = usable && std::isfinite(cfg.bmin[i]) && std::isfinite(cfg.bmax[i]) &&
             (static_cast<double>(cfg.bmax[i]) - cfg.bmin[i]) / (i == 1 ? cfg.ch : cfg.cs) <= kMaxCells;
  if (!usable) {
    runtime_.log().LogError(fmt::format(
        "navigation mesh of \"{}\": the walkable geometry spans ({}, {}, {}) to ({}, {}, {}), which is not finite or "
        "wider than {} cells; no navigation mesh is built",
        scene.Name(), cfg.bmin[0], cfg.bmin[1], cfg.bmin[2], cfg.bmax[0], cfg.bmax[1], cfg.bmax[2], kMaxCells));
    return false;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  QuietContext ctx;
  auto fail = [&](const char* stage) {
    runtime_.log().LogError(fmt::format("navigation mesh of \"{}\": {} failed", scene.Name(), stage));
    return false;
  };
  Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
  if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("the height field");
  std::vector<unsigned char> areas(g.TriangleCount(), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), g.VertexCount(), g.triangles.data(),
                          g.TriangleCount(), areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.VertexCount(), g.triangles.data(), areas.data(),
                            g.TriangleCount(), *solid, cfg.walkableClimb))
    return fail("rasterising");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("the compact height field");
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  Owned<rcContourSet, rcFreeContourSet> contours{rcAllocContourSet()};
  if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) return fail("contours");
  Owned<rcPolyMesh, rcFreePolyMesh> polys{rcAllocPolyMesh()};
  if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) return fail("polygons");
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail{rcAllocPolyMeshDetail()};
  if (!rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return fail("the detail mesh");
  if (polys->npolys == 0) return false;
  // Recast puts the surface one cell above the voxels it came from; lower it back onto the ground.
  for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= cfg.ch;
  if (polys->nverts >= 0xffff) return fail("packing (too many vertices for one tile)");

  // The default query filter sees only polygons with flags; every polygon is plain walkable ground.
  for (int i = 0; i < polys->npolys; ++i) {
    polys->flags[i] = 1;
    if (polys->areas[i] == RC_WALKABLE_AREA) polys->areas[i] = 0;
  }
  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.bmin[1] -= cfg.ch;
  params.bmax[1] -= cfg.ch;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("packing");
  dtNavMesh* mesh = dtAllocNavMesh();
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    return fail("loading");
  }
  meshes_.push_back(std::make_unique<NavMeshData>(scene, mesh, settings_));
  return true;
}

void NavigationSystem::Clear(Scene& scene) { ForgetScene(scene); }

bool NavigationSystem::HasNavMesh(const Scene& scene) const { return MeshFor(scene) != nullptr; }

const NavMeshData* NavigationSystem::MeshFor(const Scene& scene) const {
  for (const auto& m : meshes_)
    if (&m->scene() == &scene) return m.get();
  return nullptr;
}

void NavigationSystem::ForgetScene(const Scene& scene) {
  meshes_.erase(std::remove_if(meshes_.begin(), meshes_.end(),
                               [&](const std::unique_ptr<NavMeshData>& m) { return &m->scene() == &scene; }),
                meshes_.end());
}

std::optional<NavMeshHit> NavigationSystem::Nearest(const Vector3& point, float maxDistance, int areaMask,
                                                   const NavMeshData** mesh) const {
  std::optional<NavMeshHit> best;
  for (const auto& m : meshes_)
    if (auto hit = m->Sample(point, maxDistance, areaMask); hit && (!best || hit->distance < best->distance)) {
      best = hit;
      if (mesh) *mesh = m.get();
    }
  return best;
}

std::optional<NavMeshHit> NavigationSystem::SamplePosition(const Vector3& point, float maxDistance, int areaMask) const {
  return Nearest(point, maxDistance, areaMask, nullptr);
}

NavMeshPath NavigationSystem::FindPath(const Vector3& from, const Vector3& to, int areaMask) const {
  const NavMeshData* mesh = nullptr;
  if (!Nearest(from, settings_.agentHeight, kAllNavMeshAreas, &mesh)) return {};
  return mesh->Path(from, to, areaMask);
}

}  // namespace engine

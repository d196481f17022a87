/*
 * Owns a loaded Detour mesh with its query object and answers point and path queries on it. Sample
 * and Path both go through Nearest to get from a world point to a polygon, and Filter turns an
 * area mask into what Detour may visit. Path then searches a polygon corridor and pulls it
 * straight into corners.
 */
#include "platform/navigation/NavMeshData.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::uint32_t nextMeshId = 1;
// A route through more polygons is cut off here; its last polygon is then not the goal's, so Path
// reports it as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxPathCorners = 256;
}  // namespace

// Takes ownership of the mesh. The query gets 4096 search nodes; a search that uses them up yields
// a route to the nearest polygon it reached.
NavMeshData::NavMeshData(const Scene& scene, dtNavMesh* mesh, const NavMeshBuildSettings& settings)
    : scene_(&scene), id_(nextMeshId++), mesh_(mesh), query_(dtAllocNavMeshQuery()), settings_(settings) {
  query_->init(mesh_, 4096);
  filter_.setIncludeFlags(0xffff);
  filter_.setExcludeFlags(0);
  none_.setIncludeFlags(0);
  // The cast picks the const overload of getTile, the public one. The mesh is made from a single
  // tile, so tile 0 holds the bounds of the whole.
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
  if (tile && tile->header) {
    boundsMin_ = {tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]};
    boundsMax_ = {tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]};
  }
}

NavMeshData::~NavMeshData() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

// Only bit 0 counts, as the builder gives walkable polygons area 0. A mask of 6 has that bit clear
// and so matches nothing.
const dtQueryFilter& NavMeshData::Filter(int areaMask) const { return (areaMask & 1) ? filter_ : none_; }

dtPolyRef NavMeshData::Nearest(const Vector3& point, const Vector3& halfExtents, Vector3& nearest, int areaMask) const {
  dtPolyRef ref = 0;
  const dtStatus status = query_->findNearestPoly(Ptr(point), Ptr(halfExtents), &Filter(areaMask), &ref, Ptr(nearest));
  // Success with ref 0 means nothing was in range.
  return dtStatusFailed(status) ? 0 : ref;
}

std::optional<NavMeshHit> NavMeshData::Sample(const Vector3& point, float maxDistance, int areaMask) const {
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(maxDistance >= 0.f)) return std::nullopt;
  Vector3 nearest(0.f);
  // The box keeps a small minimum size, so a distance of 0 can still find a point lying on the
  // mesh.
  if (!Nearest(point, Vector3(std::max(maxDistance, 1e-3f)), nearest, areaMask)) return std::nullopt;
  const float distance = glm::length(nearest - point);
  // The search box reaches further at its corners than maxDistance, about 1.73 for a distance of
  // 1, so the real distance is checked again.
  if (distance > maxDistance) return std::nullopt;
  return NavMeshHit{nearest, distance};
}

void NavMeshData::Path(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const {
  path.corners.clear();
  // Set first, so that the early returns below leave an empty, invalid path.
  path.status = NavMeshPathStatus::PathInvalid;
  // With radius 0.5 and height 2, an end may lie 1 unit off the mesh sideways and 2 vertically.
  const Vector3 extents(settings_.agentRadius * 2.f, settings_.agentHeight, settings_.agentRadius * 2.f);
  Vector3 start(0.f), end(0.f);
  const dtPolyRef startRef = Nearest(from, extents, start, areaMask);
  const dtPolyRef endRef = Nearest(to, extents, end, areaMask);
  if (!startRef || !endRef) return;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const dtQueryFilter& filter = Filter(areaMask);
  if (dtStatusFailed(query_->findPath(startRef, endRef, Ptr(start), Ptr(end), &filter, polys, &count, kMaxPathPolys)) ||
      count == 0)
    return;
  const bool complete = polys[count - 1] == endRef;
  // The goal was not reached, so the end moves to the point of the last polygon nearest to it; the
  // straight path must end inside the corridor.
  if (!complete) query_->closestPointOnPoly(polys[count - 1], Ptr(to), Ptr(end), nullptr);
  float corners[kMaxPathCorners * 3];
  unsigned char flags[kMaxPathCorners];
  dtPolyRef refs[kMaxPathCorners];
  int cornerCount = 0;
  if (dtStatusFailed(query_->findStraightPath(Ptr(start), Ptr(end), polys, count, corners, flags, refs, &cornerCount,
                                              kMaxPathCorners)))
    return;
  path.corners.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

}  // namespace engine

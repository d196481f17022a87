/*
 * Turns world-space triangles into the bytes of one Detour tile. Build derives voxel settings,
 * refuses bounds that are not finite or too large for a grid, then runs the Recast stages in a
 * fixed order, since a stage reads what earlier ones produced: spans, compact field, contours,
 * polygons, detail mesh. Pack lowers the result onto the ground and serialises it. A failing stage
 * ends the build with its name in the error, and no state outlives a call.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavigationSystem.h"

namespace engine {

namespace {

class QuietContext : public rcContext {
 public:
  // False switches off Recast's own logging and timers; failures are told by return values
  // instead.
  QuietContext() : rcContext(false) {}
};

// Calls the matching Recast free function at scope end, so the early returns between stages need
// no cleanup.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  ~Owned() { Free(p); }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

NavMeshTileData Failed(std::string what) { return {{}, std::move(what)}; }

rcConfig Configure(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas count cells, not world units: with 0.25 cells, 64 of them cover 4 square units.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.f;
  cfg.detailSampleMaxError = cfg.ch;
  // Reads the first vertex before looping, so the geometry must not be empty.
  rcCalcBounds(g.vertices.data(), g.VertexCount(), cfg.bmin, cfg.bmax);
  return cfg;
}

// Recast sizes its grid from the bounds unchecked: infinite or vast bounds would crash it.
bool Usable(const rcConfig& cfg) {
  constexpr double kMaxCells = 16384;
  bool usable = cfg.cs > 0 && cfg.ch > 0 && std::isfinite(cfg.cs) && std::isfinite(cfg.ch);
  // Axis 1 is height and is measured in ch, the other two in cs. With cs 0.25 the limit allows
  // 16384 * 0.25 = 4096 units along x or z.
  for (int i = 0; i < 3; ++i)
    usable = usable && std::isfinite(cfg.bmin[i]) && std::isfinite(cfg.bmax[i]) &&
             (static_cast<double>(cfg.bmax[i]) - cfg.bmin[i]) / (i == 1 ? cfg.ch : cfg.cs) <= kMaxCells;
  return usable;
}

// The walkable spans of the triangles, eroded by the agent's radius and split into regions.
const char* BuildCompact(rcContext& ctx, const NavMeshGeometry& g, const rcConfig& cfg, rcCompactHeightfield& chf) {
  // Needed only until the compact field is built from it, so it is freed on return.
  Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
  if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return "the height field";
  // Zero is Recast's unwalkable area. Marking changes only triangles within the slope limit;
  // steeper ones are still rasterised and so stand as obstacles.
  std::vector<unsigned char> areas(g.TriangleCount(), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), g.VertexCount(), g.triangles.data(),
                          g.TriangleCount(), areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.VertexCount(), g.triangles.data(), areas.data(),
                            g.TriangleCount(), *solid, cfg.walkableClimb))
    return "rasterising";
  // This filter makes low obstacles walkable again, so it runs before the two that take
  // walkability away; run later, it could undo their work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, chf))
    return "the compact height field";
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return "eroding";
  if (!rcBuildDistanceField(&ctx, chf)) return "the distance field";
  // Regions grow from the distance field, which must therefore be built after eroding. The border
  // is 0 because the mesh is a single tile without neighbours.
  if (!rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "regions";
  return nullptr;
}

NavMeshTileData Pack(rcPolyMesh& polys, rcPolyMeshDetail& detail, const rcConfig& cfg, const NavMeshBuildSettings& s) {
  // Recast puts the surface one cell above the voxels it came from; lower it back onto the ground.
  for (int i = 0; i < detail.nverts; ++i) detail.verts[i * 3 + 1] -= cfg.ch;
  if (polys.nverts >= 0xffff) return Failed("packing (too many vertices for one tile)");
  // The default query filter sees only polygons with flags; every polygon is plain walkable ground.
  for (int i = 0; i < polys.npolys; ++i) {
    polys.flags[i] = 1;
    if (polys.areas[i] == RC_WALKABLE_AREA) polys.areas[i] = 0;
  }
  dtNavMeshCreateParams params{};
  params.verts = polys.verts;
  params.vertCount = polys.nverts;
  params.polys = polys.polys;
  params.polyAreas = polys.areas;
  params.polyFlags = polys.flags;
  params.polyCount = polys.npolys;
  params.nvp = polys.nvp;
  params.detailMeshes = detail.meshes;
  params.detailVerts = detail.verts;
  params.detailVertsCount = detail.nverts;
  params.detailTris = detail.tris;
  params.detailTriCount = detail.ntris;
  // Detour wants these three in world units, not in the cell counts of cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, polys.bmin);
  rcVcopy(params.bmax, polys.bmax);
  // Polygon vertices are stored as whole cells relative to bmin, so they are lowered by moving the
  // bounds, by the same ch as the detail vertices above.
  params.bmin[1] -= cfg.ch;
  params.bmax[1] -= cfg.ch;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return Failed("packing");
  NavMeshTileData tile;
  // Detour allocated the buffer, so it is copied out and released with dtFree.
  tile.bytes.assign(data, data + size);
  dtFree(data);
  return tile;
}

}  // namespace

NavMeshTileData NavMeshBuilder::Build(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  rcConfig cfg = Configure(g, s);
  if (!Usable(cfg))
    return Failed(fmt::format(
        "the walkable geometry spans ({}, {}, {}) to ({}, {}, {}), which is not finite or wider than 16384 cells",
        cfg.bmin[0], cfg.bmin[1], cfg.bmin[2], cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]));
  // Comes after Usable because the cell counts are ints that huge or infinite bounds would
  // overflow.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  QuietContext ctx;
  auto failed = [](const char* stage) { return Failed(fmt::format("{} failed", stage)); };
  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  if (const char* stage = BuildCompact(ctx, g, cfg, *chf)) return failed(stage);
  Owned<rcContourSet, rcFreeContourSet> contours{rcAllocContourSet()};
  if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) return failed("contours");
  Owned<rcPolyMesh, rcFreePolyMesh> polys{rcAllocPolyMesh()};
  if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) return failed("polygons");
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail{rcAllocPolyMeshDetail()};
  if (!rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return failed("the detail mesh");
  // Nothing walkable is not an error: bytes and error both stay empty. Pack would report it as a
  // failure, because Detour refuses a tile without polygons.
  if (polys->npolys == 0) return {};
  return Pack(*polys, *detail, cfg, s);
}

}  // namespace engine

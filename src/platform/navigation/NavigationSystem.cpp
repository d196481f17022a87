/*
 * Holds one navigation mesh per loaded scene and routes queries to the right one. When a scene
 * loads, Build collects its triangles, looks their hash up in the cache, runs the builder on a
 * miss and loads the bytes into a Detour mesh; unloading drops it. Queries compare the meshes by
 * distance to a point, and a path is then searched on the chosen mesh alone.
 */
#include "platform/navigation/NavigationSystem.h"

#include <DetourAlloc.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "platform/content/Content.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {

NavigationSystem::NavigationSystem(Runtime& runtime) : runtime_(runtime) {
  runtime.scenes().AddSceneLoadedListener([this](Scene& scene) { Build(scene); });
  runtime.scenes().AddSceneUnloadedListener([this](Scene& scene) { ForgetScene(scene); });
}

// Defined here because destroying meshes_ needs the full definition of NavMeshData.
NavigationSystem::~NavigationSystem() = default;

// Also marks the settings as read, so the content's asset is not applied on top of them later.
// Meshes already built stay as they are until their next Build.
void NavigationSystem::SetBuildSettings(const NavMeshBuildSettings& settings) {
  settings_ = settings;
  settingsRead_ = true;
}

void NavigationSystem::ReadContentSettings() {
  // Set before anything can fail, so a missing or broken asset is tried, and logged, just once.
  settingsRead_ = true;
  Content& content = runtime_.content();
  if (!content.HasRoot() || !content.Exists(NavMeshSettings::kDocument)) return;
  std::vector<ContentError> errors;
  // Layers can only be taken away: mask 1111 with 0100 excluded leaves 1011.
  if (const auto* asset = dynamic_cast<const NavMeshSettings*>(content.LoadAsset(NavMeshSettings::kDocument, errors)))
    settings_.layerMask &= ~asset->excludedLayers.value;
  else if (errors.empty())
    errors.push_back({std::string(NavMeshSettings::kDocument) + ".json", "/type", "expected \"NavMeshSettings\""});
  for (const ContentError& e : errors) runtime_.log().LogError(e.ToString());
}

// True only when the scene ends up with a mesh. The old one goes first, so a failed build leaves
// none rather than an outdated one.
bool NavigationSystem::Build(Scene& scene) {
  ForgetScene(scene);
  if (!settingsRead_) ReadContentSettings();
  const NavMeshGeometry geometry = NavMeshGeometry::Collect(scene, settings_.layerMask);
  if (geometry.TriangleCount() == 0) return false;
  const std::uint64_t key = geometry.Hash(settings_);
  std::optional<std::vector<unsigned char>> tile = NavMeshCache::Find(key);
  if (!tile) {
    NavMeshTileData built = NavMeshBuilder::Build(geometry, settings_);
    if (!built.error.empty())
      runtime_.log().LogError(
          fmt::format("navigation mesh of \"{}\": {}; no navigation mesh is built", scene.Name(), built.error));
    // Empty bytes without an error mean that nothing is walkable. This is not stored, so it is
    // worked out again at the next build.
    if (built.bytes.empty()) return false;
    NavMeshCache::Store(key, built.bytes);
    tile = std::move(built.bytes);
  }
  // Detour frees the tile with the mesh: hand it a copy of its own.
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile->size()), DT_ALLOC_PERM));
  std::memcpy(data, tile->data(), tile->size());
  dtNavMesh* mesh = dtAllocNavMesh();
  if (dtStatusFailed(mesh->init(data, static_cast<int>(tile->size()), DT_TILE_FREE_DATA))) {
    // The mesh owns the tile only once init succeeds, so here the two are freed separately.
    dtFree(data);
    dtFreeNavMesh(mesh);
    runtime_.log().LogError(fmt::format("navigation mesh of \"{}\": loading failed", scene.Name()));
    return false;
  }
  meshes_.push_back(std::make_unique<NavMeshData>(scene, mesh, settings_));
  return true;
}

// The cached tile remains, so a later Build of the same content can skip Recast.
void NavigationSystem::Clear(Scene& scene) { ForgetScene(scene); }

bool NavigationSystem::HasNavMesh(const Scene& scene) const { return MeshFor(scene) != nullptr; }

const NavMeshData* NavigationSystem::MeshFor(const Scene& scene) const {
  for (const auto& m : meshes_)
    if (&m->scene() == &scene) return m.get();
  return nullptr;
}

// Frees the scene's mesh and query, so pointers obtained from MeshFor are no longer valid
// afterwards.
void NavigationSystem::ForgetScene(const Scene& scene) {
  meshes_.erase(std::remove_if(meshes_.begin(), meshes_.end(),
                               [&](const std::unique_ptr<NavMeshData>& m) { return &m->scene() == &scene; }),
                meshes_.end());
}

// The strict comparison lets the mesh built earlier win a tie. The mesh pointer is written only on
// a hit, so the caller must initialise it.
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
  NavMeshPath path;
  FindPath(from, to, path, areaMask);
  return path;
}

void NavigationSystem::FindPath(const Vector3& from, const Vector3& to, NavMeshPath& path, int areaMask) const {
  const NavMeshData* mesh = nullptr;
  // The mesh is chosen by the start alone and with all areas; areaMask takes effect only in Path.
  // A goal that lies only on another scene's mesh therefore gives an invalid path.
  if (!Nearest(from, settings_.agentHeight, kAllNavMeshAreas, &mesh)) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    return;
  }
  mesh->Path(from, to, areaMask, path);
}

}  // namespace engine

#pragma once

// The process's navigation meshes, kept by the hash of what they were built from
// (NavMeshGeometry::Hash), so a scene whose content did not change is not built again: in memory for
// the whole process (every Runtime of it: a content check, reloads, restarts, a test's many runtimes),
// and, once the program names a directory, on disk for other processes (each campaign of a report is
// a process of its own). Building is deterministic, so a mesh from the cache is the mesh a build would give, byte for
// byte. A file is written under a temporary name and renamed, so a reader never sees half of one; a
// file that is short, foreign or damaged (its own checksum) is ignored and built over.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

class NavMeshCache {
 public:
  static constexpr size_t kMemoryEntries = 64;

  // Where meshes are also kept on disk; empty (the default): in memory only.
  static void SetDirectory(std::filesystem::path directory);
  static const std::filesystem::path& Directory();

  static std::optional<std::vector<unsigned char>> Find(std::uint64_t key);
  // Keeps the mesh in memory and, with a directory, on disk. A directory that cannot be written is
  // passed over silently: the cache only saves time.
  static void Store(std::uint64_t key, const std::vector<unsigned char>& tile);
  // Forgets what the process holds in memory (the disk is left as it is).
  static void ClearMemory();

  static std::filesystem::path FileFor(std::uint64_t key);
};

}  // namespace engine

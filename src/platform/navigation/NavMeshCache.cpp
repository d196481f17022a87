/*
 * Keeps finished tiles under a 64-bit key, first in a process-wide list and then, if a directory
 * is set, in one file per key. Find tries memory, then disk, and copies a disk hit into memory;
 * Store writes to both. Any problem with a file counts as a miss, so callers only ever see a tile
 * or nothing.
 */
#include "platform/navigation/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <utility>

#include <fmt/format.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// The file: magic, format version, key, payload size, payload checksum, then the payload (a Detour
// tile). The version is ours (raise it whenever the build's steps change) beside Detour's tile format.
constexpr char kMagic[4] = {'G', 'N', 'A', 'V'};
// Our number sits in the upper 16 bits and Detour's in the lower, so a change to either makes
// older files count as misses.
constexpr std::uint32_t kVersion = 1u << 16 | DT_NAVMESH_VERSION;

// Written to disk as raw memory, so field order and sizes are the file format. The two 4-byte
// fields put key at offset 8, which leaves no padding.
struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint64_t key, size, checksum;
};

std::uint64_t Checksum(const std::vector<unsigned char>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Oldest first; a handful of scenes per content, so a list is enough.
std::deque<std::pair<std::uint64_t, std::vector<unsigned char>>>& Memory() {
  static std::deque<std::pair<std::uint64_t, std::vector<unsigned char>>> entries;
  return entries;
}

fs::path& DirectorySetting() {
  static fs::path directory;
  return directory;
}

// A known key is left alone, as equal keys stand for equal tiles. Its place is not renewed either,
// so the oldest insertion is dropped, not the least recently used: the 65th distinct key pushes
// out the first.
void Remember(std::uint64_t key, const std::vector<unsigned char>& tile) {
  auto& memory = Memory();
  for (const auto& entry : memory)
    if (entry.first == key) return;
  if (memory.size() >= NavMeshCache::kMemoryEntries) memory.pop_front();
  memory.emplace_back(key, tile);
}

std::optional<std::vector<unsigned char>> ReadFile(std::uint64_t key, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Header header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
  // The size is checked before it is used to allocate, so a damaged header cannot ask for more
  // than 64 MiB. The stored key must match too, which rejects a file that was renamed.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion || header.key != key ||
      header.size == 0 || header.size > (64u << 20))
    return std::nullopt;
  std::vector<unsigned char> tile(header.size);
  if (!in.read(reinterpret_cast<char*>(tile.data()), static_cast<std::streamsize>(tile.size()))) return std::nullopt;
  // Peeking for the end refuses files with bytes left over after the payload.
  if (in.peek() != std::char_traits<char>::eof() || Checksum(tile) != header.checksum) return std::nullopt;
  return tile;
}

void WriteFile(std::uint64_t key, const std::vector<unsigned char>& tile, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The process id keeps two processes that store the same key from writing into one temporary
  // file. It lies beside the target, so the rename stays within one file system.
  const fs::path temporary = file.string() + fmt::format(".{}.tmp", getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    Header header{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]}, kVersion, key, tile.size(), Checksum(tile)};
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(tile.data()), static_cast<std::streamsize>(tile.size()));
    // A failed open or write leaves the stream in a failed state, so this one check covers them
    // all. The enclosing block closes the file before it is renamed.
    if (!out.flush()) {
      out.close();
      fs::remove(temporary, ec);
      return;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
}

}  // namespace

void NavMeshCache::SetDirectory(fs::path directory) { DirectorySetting() = std::move(directory); }

const fs::path& NavMeshCache::Directory() { return DirectorySetting(); }

// The key is padded to 16 hex digits: 0x1f gives 000000000000001f.navmesh.
fs::path NavMeshCache::FileFor(std::uint64_t key) { return Directory() / fmt::format("{:016x}.navmesh", key); }

std::optional<std::vector<unsigned char>> NavMeshCache::Find(std::uint64_t key) {
  for (const auto& entry : Memory())
    if (entry.first == key) return entry.second;
  if (Directory().empty()) return std::nullopt;
  auto tile = ReadFile(key, FileFor(key));
  if (tile) Remember(key, *tile);
  return tile;
}

void NavMeshCache::Store(std::uint64_t key, const std::vector<unsigned char>& tile) {
  Remember(key, tile);
  if (!Directory().empty()) WriteFile(key, tile, FileFor(key));
}

void NavMeshCache::ClearMemory() { Memory().clear(); }

}  // namespace engine

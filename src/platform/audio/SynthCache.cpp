/*
 * Shares one rendering per sound description across the process. RenderCached searches the entries
 * under the lock, synthesises on a miss without it, then locks and searches again before storing,
 * so a slow synthesis does not hold up other lookups.
 */
#include "platform/audio/SynthCache.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct SynthEntry {
  int frequency = 0, channels = 0, samples = 0;
  float normalize = 0.f;
  std::vector<SynthLayer> layers;
  std::shared_ptr<const SynthRendering> rendering;

  // The cheap numbers are compared before the layers. Floats must match exactly, so descriptions a
  // hair apart get separate entries.
  bool Describes(const std::vector<SynthLayer>& l, int f, int c, int s, float n) const {
    return frequency == f && channels == c && samples == s && normalize == n && layers == l;
  }
};

struct SynthCacheState {
  std::mutex mutex;
  std::vector<SynthEntry> entries;  // searched in turn: a game has tens of descriptions
  std::atomic<long long> renders{0};

  // Under the lock.
  const SynthEntry* Find(const std::vector<SynthLayer>& layers, int frequency, int channels, int samples,
                         float normalize) const {
    // The pointer returned is good only while the lock is held, because a later push_back may move
    // the entries.
    for (const SynthEntry& e : entries)
      if (e.Describes(layers, frequency, channels, samples, normalize)) return &e;
    return nullptr;
  }
};

SynthCacheState& TheSynthCache() {
  static SynthCacheState* state = new SynthCacheState();  // outlives every static clip
  return *state;
}

}  // namespace

std::shared_ptr<const SynthRendering> RenderCached(const std::vector<SynthLayer>& layers, int frequency,
                                                   int channels, int samples, float normalize) {
  SynthCacheState& cache = TheSynthCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (const SynthEntry* found = cache.Find(layers, frequency, channels, samples, normalize)) return found->rendering;
  }
  // Rendered outside the lock: two threads asking at once both render, and the first stored wins.
  auto rendering = std::make_shared<SynthRendering>();
  rendering->samples = Synthesize(layers, frequency, channels, samples, normalize, rendering->problems);
  // Counts every synthesis, including one whose result is then dropped for an entry another thread
  // stored first.
  cache.renders.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (const SynthEntry* found = cache.Find(layers, frequency, channels, samples, normalize)) return found->rendering;
  cache.entries.push_back({frequency, channels, samples, normalize, layers, std::move(rendering)});
  // `rendering` was moved into the entry and is empty by now, so the result is read back from
  // there.
  return cache.entries.back().rendering;
}

long long SynthRenderCount() { return TheSynthCache().renders.load(std::memory_order_relaxed); }

}  // namespace engine

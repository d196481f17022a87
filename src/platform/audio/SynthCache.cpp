#include "platform/audio/SynthCache.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/object/Reflection.h"

namespace engine {

namespace {

struct SynthCacheState {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const SynthRendering>> entries;
  std::atomic<long long> renders{0};
};

SynthCacheState& TheSynthCache() {
  static SynthCacheState* state = new SynthCacheState();  // outlives every static clip
  return *state;
}

std::string SynthKey(const std::vector<SynthLayer>& layers, int frequency, int channels, int samples,
                     float normalize) {
  Json key = Json::array({frequency, channels, samples, normalize});
  key.push_back(Codec<std::vector<SynthLayer>>::Save(layers));
  return key.dump();
}

}  // namespace

std::shared_ptr<const SynthRendering> RenderCached(const std::vector<SynthLayer>& layers, int frequency,
                                                   int channels, int samples, float normalize) {
  SynthCacheState& cache = TheSynthCache();
  const std::string key = SynthKey(layers, frequency, channels, samples, normalize);
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (auto found = cache.entries.find(key); found != cache.entries.end()) return found->second;
  }
  // Rendered outside the lock: two threads asking at once both render, and the first stored wins.
  auto rendering = std::make_shared<SynthRendering>();
  rendering->samples = Synthesize(layers, frequency, channels, samples, normalize, rendering->problems);
  cache.renders.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.entries.emplace(key, std::move(rendering)).first->second;
}

long long SynthRenderCount() { return TheSynthCache().renders.load(std::memory_order_relaxed); }

}  // namespace engine

#pragma once

// A patch renders the same samples every time, so the process keeps one rendering per description
// (rate, channels, frames, normalisation and layers, compared field by field) and hands out shared,
// read-only copies. A new clip asks at its first sound, so asking builds nothing. The content check
// and then play load every clip; with the cache each is synthesised once. Entries live as long as the
// process: the shipped clips are a few megabytes, and a description is only rendered when some clip
// is loaded.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Synthesizer.h"

namespace engine {

struct SynthRendering {
  std::vector<float> samples;
  std::vector<std::string> problems;  // as Synthesize reported them; empty when it rendered cleanly
};

// The rendering of a description, synthesised on its first request. Safe to call from any thread.
std::shared_ptr<const SynthRendering> RenderCached(const std::vector<SynthLayer>& layers, int frequency,
                                                   int channels, int samples, float normalize);

// Renderings synthesised so far in this process (the cache's misses).
long long SynthRenderCount();

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace app {

// Replaces `runtime` (the old one goes first: one runtime at a time) with one on the shipped content
// and the given data directory, at the given screen size, with `scene` loaded and two frames run so its
// objects have started and the canvas is laid out.
inline void LoadShippedScene(std::unique_ptr<engine::Runtime>& runtime, const std::string& dataDir,
                             const std::string& scene, int width, int height) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = dataDir;
  runtime.reset();
  runtime = std::make_unique<engine::Runtime>(options);
  runtime->screen().SetSize(width, height);
  runtime->scenes().LoadScene(scene);
  runtime->StepFrames(2);
}

}  // namespace app

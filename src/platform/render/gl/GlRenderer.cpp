/*
 * Produces a frame in two timed halves: first the scene and canvas are collected into draw lists,
 * then the passes draw those lists. PostPass brackets the scene, choosing its target before the
 * clear and finishing it into the window before the UI goes on top. The passes share api_, so
 * Initialise must load it before making them and must succeed before Render. The lists and stats
 * stay in members, where callers can read them until the next frame.
 */
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/SceneCollector.h"
#include "platform/render/gl/GlMeshPass.h"
#include "platform/render/gl/GlPostPass.h"
#include "platform/render/gl/GlQuadPass.h"

namespace engine::gl {

namespace {
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

Renderer::Renderer(void* (*loader)(const char*), bool isEs) : loader_(loader) { api_.es = isEs; }
// Defined here because the unique_ptrs need the complete pass types. The passes are destroyed
// before api_, which is declared ahead of them and whose functions they still call.
Renderer::~Renderer() = default;

bool Renderer::Initialise(std::string& error) {
  if (!loader_ || !api_.Load(loader_, api_.es, error)) {
    if (error.empty()) error = "no OpenGL loader";
    return false;
  }
  meshes_ = std::make_unique<MeshPass>(api_);
  quads_ = std::make_unique<QuadPass>(api_);
  post_ = std::make_unique<PostPass>(api_);
  return meshes_->Initialise(error) && quads_->Initialise(error) && post_->Initialise(error);
}

void Renderer::SetFlatShading(bool flat) {
  if (meshes_) meshes_->SetFlat(flat);
}

void Renderer::SetRenderScale(float scale) {
  // NaN and infinities are caught first, as clamp would let NaN through; they give 1, while 0.1
  // becomes 0.25.
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.f) : 1.f;
}

const char* Renderer::Description() const {
  if (!api_.GetString) return "";
  const auto* renderer = reinterpret_cast<const char*>(api_.GetString(GL_RENDERER));
  return renderer ? renderer : "";
}

void Renderer::Render(Runtime& runtime, int width, int height) {
  // A window without area leaves the previous lists and stats as they were.
  if (width <= 0 || height <= 0) return;
  const auto start = std::chrono::steady_clock::now();
  const Camera* camera = Camera::main();
  if (camera) SceneCollector::Collect(runtime, *camera, scene_);
  else scene_.Clear();
  CanvasCollector::Collect(font_, canvas_, &elements_);
  stats_.collectSeconds = Since(start);
  stats_.meshes = scene_.opaque.size() + scene_.transparent.size();
  stats_.quads = scene_.quads.QuadCount() + scene_.shadows.QuadCount();
  stats_.uiQuads = canvas_.QuadCount();

  const auto drawStart = std::chrono::steady_clock::now();
  const Vector2 viewport(static_cast<float>(width), static_cast<float>(height));
  // This comes before the clear, which acts on whichever framebuffer is bound.
  post_->BeginScene(width, height, renderScale_, scene_.hasCamera ? scene_.postWeight : 0.f);
  const Color clear = scene_.hasCamera ? scene_.clearColor : Color(0.f, 0.f, 0.f, 1.f);
  api_.ClearColor(clear.r, clear.g, clear.b, 1.f);
  api_.DepthMask(GL_TRUE);
  api_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (scene_.hasCamera) {
    const Matrix4x4 viewProj = scene_.projection * scene_.view;
    // Opaque meshes go first so that the blended layers after them are tested against their depth.
    meshes_->Draw(scene_, scene_.opaque, false, viewport);
    quads_->Draw(scene_.shadows, viewProj, true);
    meshes_->Draw(scene_, scene_.transparent, true, viewport);
    quads_->Draw(scene_.quads, viewProj, true);
  }
  post_->Resolve();
  // Canvas positions are window pixels from the bottom left: at 800 by 600, (400, 300) lands in
  // the centre. Drawn after Resolve, the UI escapes the render scale and the look.
  quads_->Draw(canvas_, glm::ortho(0.f, viewport.x, 0.f, viewport.y, -1.f, 1.f), false);
  stats_.drawSeconds = Since(drawStart);
}

std::vector<unsigned char> Renderer::ReadPixels(int width, int height) const {
  // Negative sizes count as zero, and widening before the product keeps a large window from
  // overflowing int.
  std::vector<unsigned char> pixels(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4);
  if (pixels.empty()) return pixels;
  api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  api_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  api_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace engine::gl

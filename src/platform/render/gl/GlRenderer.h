#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/CanvasCollector.h"
#include "platform/render/DrawList.h"
#include "platform/render/gl/GlApi.h"

namespace engine {

class Font;
class Runtime;

namespace gl {

class MeshPass;
class QuadPass;
class PostPass;

// Draws a frame of the runtime's scenes with OpenGL into the current context's window framebuffer:
// the main camera's view (meshes with outlines, blob shadows, sprites, particles, transparent meshes),
// the post-processing pass, then the UI canvases on top. Create it with the context current; it
// keeps GPU objects until destroyed.
class Renderer {
 public:
  struct Stats {
    size_t meshes = 0;
    size_t quads = 0;    // world sprites, particles and shadows
    size_t uiQuads = 0;
    double collectSeconds = 0.0;  // reading the scene and canvas on the CPU
    double drawSeconds = 0.0;     // issuing GL calls, up to the driver
  };

  explicit Renderer(void* (*loader)(const char*), bool isEs = false);
  ~Renderer();
  Renderer(const Renderer&) = delete;

  // False, with the reason, when the context lacks a function or a shader does not build.
  bool Initialise(std::string& error);
  void SetFont(Font* font) { font_ = font; }
  // Meshes in their plain colours, unlit (for measuring what lighting costs).
  void SetFlatShading(bool flat);
  // The scene (not the UI) is drawn at this fraction of the window's size, 0.25 to 1, and scaled up:
  // fewer pixels to light on a weak GPU. 1 unless set.
  void SetRenderScale(float scale);
  float RenderScale() const { return renderScale_; }

  void Render(Runtime& runtime, int width, int height);
  // Waits until the GPU (or the software rasteriser's threads) has finished the frame.
  void Finish() const { api_.Finish(); }
  // The window framebuffer's pixels as RGBA rows, bottom row first; waits for drawing to finish.
  std::vector<unsigned char> ReadPixels(int width, int height) const;

  const Stats& LastStats() const { return stats_; }
  const SceneDrawList& LastScene() const { return scene_; }
  const std::vector<CanvasCollector::Element>& LastCanvas() const { return elements_; }
  const char* Description() const;

 private:
  void* (*loader_)(const char*);
  Api api_;
  std::unique_ptr<MeshPass> meshes_;
  std::unique_ptr<QuadPass> quads_;
  std::unique_ptr<PostPass> post_;
  Font* font_ = nullptr;
  float renderScale_ = 1.f;
  SceneDrawList scene_;
  QuadBatch canvas_;
  std::vector<CanvasCollector::Element> elements_;
  Stats stats_;
};

}  // namespace gl
}  // namespace engine

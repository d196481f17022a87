#pragma once

#include <string>

#include "platform/render/gl/GlProgram.h"

namespace engine::gl {

// Where the scene is drawn, and the post-processing look on it (a light vignette, and the volumes'
// weight as a hurt effect). A frame at full scale with no weight goes straight into the window and
// the vignette is blended over it: on a software rasteriser a copy of the whole screen through a
// texture costs as much as the scene's own fill. Otherwise the scene is drawn into an off-screen
// target at the render scale, which this pass then draws into the window through the look, filtered
// linearly when it is smaller.
class PostPass {
 public:
  explicit PostPass(const Api& api) : api_(api) {}
  PostPass(const PostPass&) = delete;
  ~PostPass();

  bool Initialise(std::string& error);
  // Binds where the scene goes for a window of this size. A target the driver refuses leaves out the
  // look and the scale, never the scene.
  void BeginScene(int width, int height, float scale, float weight);
  // The size the scene is being drawn at.
  int SceneWidth() const { return sceneWidth_; }
  int SceneHeight() const { return sceneHeight_; }
  // Finishes the picture in the window's framebuffer.
  void Resolve();

 private:
  void MakeRing();
  bool MakeTarget(int width, int height, bool filtered);
  void Release();
  void SetAspect(Program& program) const;

  const Api& api_;
  Program program_;
  Program vignette_;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
  GLuint ringVao_ = 0, ringVertices_ = 0, ringIndices_ = 0;
  GLsizei ringIndexCount_ = 0;
  int targetWidth_ = 0, targetHeight_ = 0;
  bool filtered_ = false;
  bool direct_ = false;
  float weight_ = 0.f;
  int width_ = 0, height_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
};

}  // namespace engine::gl

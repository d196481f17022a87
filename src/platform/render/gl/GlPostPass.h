#pragma once

#include <string>

#include "platform/render/gl/GlProgram.h"

namespace engine::gl {

// The scene is drawn into an off-screen colour and depth target of the window's size; this pass then
// copies it to the window through the post-processing look (a light vignette, and the volumes'
// weight as a hurt effect).
class PostPass {
 public:
  explicit PostPass(const Api& api) : api_(api) {}
  PostPass(const PostPass&) = delete;
  ~PostPass();

  bool Initialise(std::string& error);
  // Binds the scene target, (re)made at this size; false when the driver refuses it.
  bool BeginScene(int width, int height);
  // Draws the target to the window's framebuffer.
  void Resolve(float weight);

 private:
  void Release();

  const Api& api_;
  Program program_;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::gl

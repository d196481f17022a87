#include "platform/render/gl/GlPostPass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/GlShaders.h"

namespace engine::gl {

PostPass::~PostPass() {
  Release();
  if (vao_) api_.DeleteVertexArrays(1, &vao_);
}

void PostPass::Release() {
  if (framebuffer_) api_.DeleteFramebuffers(1, &framebuffer_);
  if (color_) api_.DeleteTextures(1, &color_);
  if (depth_) api_.DeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  targetWidth_ = targetHeight_ = 0;
}

bool PostPass::Initialise(std::string& error) {
  if (!program_.Build(api_, shaders::kPostVertex, shaders::kPostFragment, error)) return false;
  if (!vignette_.Build(api_, shaders::kPostVertex, shaders::kVignetteFragment, error)) return false;
  api_.GenVertexArrays(1, &vao_);  // core profiles draw nothing without one bound
  return true;
}

bool PostPass::MakeTarget(int width, int height, bool filtered) {
  if (framebuffer_ && width == targetWidth_ && height == targetHeight_ && filtered == filtered_) return true;
  Release();
  api_.GenTextures(1, &color_);
  api_.BindTexture(GL_TEXTURE_2D, color_);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  api_.GenRenderbuffers(1, &depth_);
  api_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
  api_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  api_.GenFramebuffers(1, &framebuffer_);
  api_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  api_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  api_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (api_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    return false;
  }
  targetWidth_ = width;
  targetHeight_ = height;
  filtered_ = filtered;
  return true;
}

void PostPass::BeginScene(int width, int height, float scale, float weight) {
  width_ = width;
  height_ = height;
  weight_ = weight;
  sceneWidth_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  sceneHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  const bool scaled = sceneWidth_ != width || sceneHeight_ != height;
  direct_ = (!scaled && weight <= 0.f) || !MakeTarget(sceneWidth_, sceneHeight_, scaled);
  if (direct_) {
    sceneWidth_ = width;
    sceneHeight_ = height;
  }
  api_.BindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : framebuffer_);
  api_.Viewport(0, 0, sceneWidth_, sceneHeight_);
}

// The vignette is round on screen whatever the window's shape.
void PostPass::SetAspect(Program& program) const {
  const float aspect = height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.f;
  api_.Uniform2f(program.Uniform("uAspect"), aspect < 1.f ? 1.f : aspect, aspect < 1.f ? 1.f / aspect : 1.f);
}

void PostPass::Resolve() {
  api_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  api_.Viewport(0, 0, width_, height_);
  api_.Disable(GL_DEPTH_TEST);
  api_.Disable(GL_CULL_FACE);
  if (direct_) {
    vignette_.Use();
    SetAspect(vignette_);
    api_.Enable(GL_BLEND);
    api_.BlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  } else {
    api_.Disable(GL_BLEND);
    program_.Use();
    SetAspect(program_);
    api_.ActiveTexture(GL_TEXTURE0);
    api_.BindTexture(GL_TEXTURE_2D, color_);
    api_.Uniform1i(program_.Uniform("uScene"), 0);
    api_.Uniform1f(program_.Uniform("uWeight"), weight_);
  }
  api_.BindVertexArray(vao_);
  api_.DrawArrays(GL_TRIANGLES, 0, 3);
  api_.BindVertexArray(0);
}

}  // namespace engine::gl

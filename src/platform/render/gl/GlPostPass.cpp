/*
 * Frames the scene's drawing and finishes the picture in the window. BeginScene chooses between
 * drawing straight into the window and drawing into an offscreen colour and depth target, the
 * caller then draws the scene, and Resolve completes the chosen path: a darkening ring blended
 * over the window, or the target's texture drawn across it. Resolve relies on the sizes, weight
 * and choice BeginScene stored, so the two must come in that order, after Initialise. The target
 * is kept between frames and rebuilt when its size or filtering changes.
 */
#include "platform/render/gl/GlPostPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

#include "platform/render/gl/GlShaders.h"

namespace engine::gl {

namespace {
// The vignette's ring: directions round it, and circles across its fade (one more, the outer edge).
constexpr int kRingSectors = 32;
constexpr int kRingBands = 8;
}  // namespace

PostPass::~PostPass() {
  Release();
  if (vao_) api_.DeleteVertexArrays(1, &vao_);
  if (ringVao_) api_.DeleteVertexArrays(1, &ringVao_);
  if (ringVertices_) api_.DeleteBuffers(1, &ringVertices_);
  if (ringIndices_) api_.DeleteBuffers(1, &ringIndices_);
}

void PostPass::Release() {
  if (framebuffer_) api_.DeleteFramebuffers(1, &framebuffer_);
  if (color_) api_.DeleteTextures(1, &color_);
  if (depth_) api_.DeleteRenderbuffers(1, &depth_);
  // Zeroed names let this run again without deleting twice, and make MakeTarget build afresh.
  framebuffer_ = color_ = depth_ = 0;
  targetWidth_ = targetHeight_ = 0;
}

bool PostPass::Initialise(std::string& error) {
  if (!program_.Build(api_, shaders::kPostVertex, shaders::kPostFragment, error)) return false;
  if (!vignette_.Build(api_, shaders::kVignetteVertex, shaders::kVignetteFragment, error)) return false;
  api_.GenVertexArrays(1, &vao_);  // core profiles draw nothing without one bound
  MakeRing();
  return true;
}

void PostPass::MakeRing() {
  std::vector<Vector3> vertices;
  // Each vertex holds a direction in x and y and its place across the fade in z. The last sector
  // repeats the first direction to close the ring; 10 rows of 33 give 330 vertices, which fit
  // 16-bit indices.
  for (int band = 0; band <= kRingBands + 1; ++band)
    for (int sector = 0; sector <= kRingSectors; ++sector) {
      const float angle = 2.f * 3.14159265f * static_cast<float>(sector) / static_cast<float>(kRingSectors);
      // Band 4 of 8 gives 0.5 and band 8 gives 1; the extra band jumps to 2 for the outer edge.
      const float across = band <= kRingBands ? static_cast<float>(band) / static_cast<float>(kRingBands) : 2.f;
      vertices.emplace_back(std::cos(angle), std::sin(angle), across);
    }
  std::vector<std::uint16_t> indices;
  const int row = kRingSectors + 1;
  for (int band = 0; band <= kRingBands; ++band)
    for (int sector = 0; sector < kRingSectors; ++sector) {
      // Two triangles fill each cell: the first cell has a 0, b 1, c 34 and d 33, giving 0, 1, 34
      // and 0, 34, 33.
      const int a = band * row + sector, b = a + 1, c = a + row + 1, d = a + row;
      for (int i : {a, b, c, a, c, d}) indices.push_back(static_cast<std::uint16_t>(i));
    }
  api_.GenVertexArrays(1, &ringVao_);
  api_.BindVertexArray(ringVao_);
  api_.GenBuffers(1, &ringVertices_);
  api_.BindBuffer(GL_ARRAY_BUFFER, ringVertices_);
  api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vector3)), vertices.data(),
                  GL_STATIC_DRAW);
  api_.EnableVertexAttribArray(0);
  api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
  api_.GenBuffers(1, &ringIndices_);
  api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ringIndices_);
  api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                  indices.data(), GL_STATIC_DRAW);
  api_.BindVertexArray(0);
  ringIndexCount_ = static_cast<GLsizei>(indices.size());
}

bool PostPass::MakeTarget(int width, int height, bool filtered) {
  if (framebuffer_ && width == targetWidth_ && height == targetHeight_ && filtered == filtered_) return true;
  Release();
  api_.GenTextures(1, &color_);
  api_.BindTexture(GL_TEXTURE_2D, color_);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // A target of the window's own size maps texel to pixel, so only a scaled one needs smoothing.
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
  // A refused target is not fatal: BeginScene gets false and draws straight to the window at full
  // size.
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
  // MakeTarget runs only when scaling or a positive weight needs it. At scale 0.5 a 1080-wide
  // window gets a 540-wide target even with weight 0.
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
  // The shorter side gets 1: 1920 x 1080 gives (1.78, 1) and 1080 x 1920 gives (1, 1.78).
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
    // The window's colour is multiplied by one minus the ring's alpha, so 0.3 leaves 70 percent,
    // and the window's own alpha is untouched.
    api_.BlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    api_.BindVertexArray(ringVao_);
    api_.DrawElementsInstanced(GL_TRIANGLES, ringIndexCount_, GL_UNSIGNED_SHORT, nullptr, 1);
  } else {
    api_.Disable(GL_BLEND);
    program_.Use();
    SetAspect(program_);
    api_.ActiveTexture(GL_TEXTURE0);
    api_.BindTexture(GL_TEXTURE_2D, color_);
    api_.Uniform1i(program_.Uniform("uScene"), 0);
    api_.Uniform1f(program_.Uniform("uWeight"), weight_);
    api_.BindVertexArray(vao_);
    // This vertex array has no attributes enabled, so the vertex shader must place the three
    // corners itself.
    api_.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  api_.BindVertexArray(0);
}

}  // namespace engine::gl

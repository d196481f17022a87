#pragma once

#include <string>
#include <unordered_map>

#include "platform/render/DrawList.h"
#include "platform/render/gl/GlProgram.h"

namespace engine::gl {

// Blended quads of procedural shapes and glyphs (sprites, particles, shadows, the UI), streamed each
// frame. Glyph atlases become textures the first time a run uses them.
class QuadPass {
 public:
  explicit QuadPass(const Api& api) : api_(api) {}
  QuadPass(const QuadPass&) = delete;
  ~QuadPass();

  bool Initialise(std::string& error);
  // Draws the batch with `matrix` from its positions to clip space; depth tested (never written) when
  // `depthTest`.
  void Draw(const QuadBatch& batch, const Matrix4x4& matrix, bool depthTest);

 private:
  GLuint TextureFor(const FontAtlas* atlas);

  const Api& api_;
  Program programs_[kAllShapeFamilies + 1];  // by the families they draw; 0 is not used
  GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
  GLuint white_ = 0;  // bound when a run has no atlas
  std::unordered_map<const FontAtlas*, GLuint> textures_;
};

}  // namespace engine::gl

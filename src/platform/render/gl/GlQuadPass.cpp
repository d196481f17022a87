/*
 * Draws batches of blended quads, using one shader variant per combination of shape families.
 * Initialise builds the variants, a fixed index buffer and a one-texel white texture, and must
 * succeed before Draw. Draw uploads the batch's vertices in one go, then walks its runs, binding
 * each run's texture and issuing its quads in chunks the 16-bit indices can reach. Atlas textures
 * are made on demand by TextureFor and live until the pass is destroyed, which needs the GL
 * context current.
 */
#include "platform/render/gl/GlQuadPass.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/FontAtlas.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::gl {

namespace {
// 16-bit indices address 65,536 vertices: quads go out in chunks of this many.
constexpr size_t kQuadsPerCall = 16384;
}  // namespace

QuadPass::~QuadPass() {
  if (vao_) api_.DeleteVertexArrays(1, &vao_);
  if (vertices_) api_.DeleteBuffers(1, &vertices_);
  if (indices_) api_.DeleteBuffers(1, &indices_);
  if (white_) api_.DeleteTextures(1, &white_);
  for (auto& [atlas, texture] : textures_) api_.DeleteTextures(1, &texture);
}

bool QuadPass::Initialise(std::string& error) {
  // The number is a bit mask that the fragment shader tests with #if, and also the index into
  // programs_. For example, 5 is 1 | 4, so that variant holds kinds 5 and 6 from the first family
  // and the glyph kind 4, and leaves the other shapes out.
  for (unsigned families = 1; families <= kAllShapeFamilies; ++families) {
    const std::string defines = "#define SHAPE_FAMILIES " + std::to_string(families) + "\n";
    if (!programs_[families].Build(api_, shaders::kQuadVertex, shaders::kQuadFragment, error, defines)) {
      error = "quad " + error + " (the variant for shape families " + std::to_string(families) + ")";
      return false;
    }
  }
  api_.GenVertexArrays(1, &vao_);
  api_.BindVertexArray(vao_);
  api_.GenBuffers(1, &vertices_);
  api_.BindBuffer(GL_ARRAY_BUFFER, vertices_);
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  api_.EnableVertexAttribArray(0);
  api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, position)));
  api_.EnableVertexAttribArray(1);
  api_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
  api_.EnableVertexAttribArray(2);
  api_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, color)));
  api_.EnableVertexAttribArray(3);
  api_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, shape)));
  std::vector<std::uint16_t> index(kQuadsPerCall * 6);
  for (size_t q = 0; q < kQuadsPerCall; ++q) {
    // The last quad starts at 16383 * 4 = 65532 and its last corner is 65535, the largest 16-bit
    // value, so a bigger chunk would wrap round.
    const auto b = static_cast<std::uint16_t>(q * 4);
    // Two triangles share the diagonal from corner 0 to corner 2, so a quad's four vertices must
    // be stored in order round its edge. Quad 2 gives 8, 9, 10 and 8, 10, 11.
    const std::uint16_t quad[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                   b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    std::copy(quad, quad + 6, index.begin() + static_cast<std::ptrdiff_t>(q * 6));
  }
  api_.GenBuffers(1, &indices_);
  // The element buffer binding belongs to the vertex array, so it is made while vao_ is bound;
  // Draw then gets the indices back just by binding vao_.
  api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(std::uint16_t)), index.data(),
                  GL_STATIC_DRAW);
  api_.BindVertexArray(0);

  // Sampling this texel gives 1 in the red channel, so a glyph quad in a run without an atlas
  // comes out as full coverage.
  const unsigned char white = 255;
  api_.GenTextures(1, &white_);
  api_.BindTexture(GL_TEXTURE_2D, white_);
  api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps, and a texture with a single level would be
  // incomplete under it.
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Textures are keyed by the atlas's address and filled on first use, so later changes to its
// bitmap do not reach the GPU. A miss leaves the new texture bound, which Draw's own bind then
// repeats.
GLuint QuadPass::TextureFor(const FontAtlas* atlas) {
  if (!atlas) return white_;
  auto it = textures_.find(atlas);
  if (it != textures_.end()) return it->second;
  GLuint texture = 0;
  api_.GenTextures(1, &texture);
  api_.BindTexture(GL_TEXTURE_2D, texture);
  // Rows are one byte per pixel and tightly packed; the default alignment of 4 would misread a
  // bitmap whose width is not a multiple of 4.
  api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->BitmapWidth(), atlas->BitmapHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                  atlas->Bitmap().data());
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_.emplace(atlas, texture);
  return texture;
}

void QuadPass::Draw(const QuadBatch& batch, const Matrix4x4& matrix, bool depthTest) {
  if (batch.vertices.empty()) return;
  const unsigned families = batch.families & kAllShapeFamilies;
  // The mask above keeps the index inside programs_. A batch that names no known family gets the
  // variant with all of them, since entry 0 is never built.
  Program& program = programs_[families ? families : kAllShapeFamilies];
  program.Use();
  api_.UniformMatrix4fv(program.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
  api_.Uniform1i(program.Uniform("uAtlas"), 0);
  api_.ActiveTexture(GL_TEXTURE0);
  if (depthTest) api_.Enable(GL_DEPTH_TEST);
  else api_.Disable(GL_DEPTH_TEST);
  // Blended quads must not hide what is drawn behind them later. Writes are turned back on at the
  // end, because clearing the depth buffer also obeys this mask.
  api_.DepthMask(GL_FALSE);
  api_.Disable(GL_CULL_FACE);
  api_.Enable(GL_BLEND);
  // Colour is blended by source alpha, but alpha itself is added at full weight, so an opaque
  // target stays opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give
  // 0.75.
  api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  api_.BindVertexArray(vao_);
  api_.BindBuffer(GL_ARRAY_BUFFER, vertices_);
  api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(QuadVertex)),
                  batch.vertices.data(), GL_STREAM_DRAW);
  for (const QuadBatch::Run& run : batch.runs) {
    api_.BindTexture(GL_TEXTURE_2D, TextureFor(run.atlas));
    // A run of 20,000 quads goes out as 16,384 and then 3,616. An empty run draws nothing.
    for (size_t done = 0; done < run.quadCount; done += kQuadsPerCall) {
      const size_t count = std::min(kQuadsPerCall, run.quadCount - done);
      // Each chunk restarts the attribute pointers at its first vertex, so the shared indices fit.
      const size_t first = (run.firstQuad + done) * 4 * sizeof(QuadVertex);
      const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
      // The pointers take their buffer from the current GL_ARRAY_BUFFER binding, so vertices_ must
      // stay bound throughout the loop.
      api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(first + offsetof(QuadVertex, position)));
      api_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(first + offsetof(QuadVertex, uv)));
      api_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(first + offsetof(QuadVertex, color)));
      api_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(first + offsetof(QuadVertex, shape)));
      api_.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr, 1);
    }
  }
  api_.BindVertexArray(0);
  api_.DepthMask(GL_TRUE);
}

}  // namespace engine::gl

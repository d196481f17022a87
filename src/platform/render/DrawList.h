#pragma once

// What one frame draws, gathered from the scene on the CPU. The GL backend only uploads and draws
// these lists, so everything about which object becomes what (and in which colour, where) is
// testable without a GPU.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/MeshFilter.h"

namespace engine {

class FontAtlas;

// A shape the backend keeps on the GPU: a primitive, or a capsule of its own proportions. Flat shapes
// that stand large in the world have their faces split into cells, so what the shaders work out per
// vertex (light, fog) holds across them.
struct MeshKey {
  PrimitiveType type = PrimitiveType::Box;
  float radius = 0.f;  // capsules only
  float height = 0.f;
  // Boxes, planes and quads: cells along the shape's own x, y and z, each face split by the two of
  // its axes.
  std::array<int, 3> cells{1, 1, 1};

  // Cells along a side `extent` units long in the world: a power of two that keeps cells within
  // kCellSize, at most kMaxCells.
  static int CellsFor(float extent);
  // The radius round the shape's origin that holds the whole shape, at scale 1.
  float BoundingRadius() const;
  static constexpr float kCellSize = 4.f;
  static constexpr int kMaxCells = 16;

  friend bool operator==(const MeshKey& a, const MeshKey& b) {
    return a.type == b.type && a.radius == b.radius && a.height == b.height && a.cells == b.cells;
  }
  friend bool operator<(const MeshKey& a, const MeshKey& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.radius != b.radius) return a.radius < b.radius;
    if (a.height != b.height) return a.height < b.height;
    return a.cells < b.cells;
  }
};

struct MeshDraw {
  MeshKey mesh;
  Matrix4x4 model{1.f};
  Color color{1.f};
  float unlit = 0.f;          // 1: the colour as is, no lighting
  float tiled = 0.f;          // 1: drawn as flagstones (a material whose shader names "Grid")
  float outlineWidth = 0.f;   // pixels; 0 for none
  Color outlineColor{1.f};
  float depth = 0.f;          // distance from the eye, for sorting the transparent ones
};

struct LightData {
  bool directional = true;
  Vector3 direction{0.f, -1.f, 0.f};  // where the light travels (directional)
  Vector3 position{0.f};
  Color color{1.f};                   // times intensity
  float range = 10.f;
};

// The procedural shapes of sprites, UI images, particles and glyphs, drawn by one shader from the
// quad's coordinates.
enum class SpriteShape : int {
  Solid = 0, Disc, Ring, RoundedRect, Glyph, Blob, Soft, Arrow, Heart, Star, Tag, Bomb,
  Dotted,  // round dots along u, `parameter` of them over 0..1 (a dotted line's tiled texture)
};

// The shapes by what they cost a pixel, the families the quad shader has variants for: a batch is
// drawn by the variant holding only the families it uses (a software rasteriser works through every
// branch a shader has). Soft: plain and soft-edged (solid, blob, soft); crisp: edges antialiased over
// a pixel (disc, ring, rounded rectangle, dots); glyphs from the font atlas; the drawn icons.
enum ShapeFamily : unsigned { kSoftShapes = 1, kCrispShapes = 2, kGlyphShapes = 4, kIconShapes = 8 };
inline constexpr unsigned kAllShapeFamilies = 15;
unsigned FamilyOf(SpriteShape shape);

// One corner of a quad. uv runs 0..1 over the shape (or over the font atlas for glyphs); `shape` is
// (kind, parameter, width, height) with width and height in the quad's own units, so corner radii and
// ring thickness keep their size on stretched quads.
struct QuadVertex {
  Vector3 position{0.f};
  Vector2 uv{0.f};
  Color color{1.f};
  Vector4 shape{0.f};
};

// Quads in drawing order, split where the glyph atlas changes.
struct QuadBatch {
  struct Run {
    size_t firstQuad = 0;
    size_t quadCount = 0;
    const FontAtlas* atlas = nullptr;
  };
  std::vector<QuadVertex> vertices;  // four per quad: bottom left, bottom right, top right, top left
  std::vector<Run> runs;
  unsigned families = 0;  // the ShapeFamily bits of the quads' shapes

  size_t QuadCount() const { return vertices.size() / 4; }
  void Clear() {
    vertices.clear();
    runs.clear();
    families = 0;
  }
  // Adds a quad from its four corners (in the order above), uv over [uv0, uv1].
  void Add(const Vector3 corners[4], Vector2 uv0, Vector2 uv1, const Color& color, const Vector4& shape,
           const FontAtlas* atlas = nullptr);
  // Adds a quad of four ready vertices (a triangle repeats its last corner).
  void Add(const QuadVertex corners[4], const FontAtlas* atlas = nullptr);
};

struct SceneDrawList {
  bool hasCamera = false;
  Matrix4x4 view{1.f};
  Matrix4x4 projection{1.f};
  Vector3 eye{0.f};
  Vector3 shake{0.f};  // the camera's displacement from impulses, already in `view`
  Color clearColor{0.f, 0.f, 0.f, 1.f};
  std::vector<LightData> lights;
  std::vector<MeshDraw> opaque;
  std::vector<MeshDraw> transparent;  // far to near
  QuadBatch shadows;                  // blobs on the ground under characters
  QuadBatch quads;                    // sprites, particles and lines, far to near
  float postWeight = 0.f;             // 0..1, the post-processing volumes' summed weight

  void Clear();
};

}  // namespace engine

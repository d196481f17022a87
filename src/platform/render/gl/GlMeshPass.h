#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/LightSet.h"

namespace engine::gl {

// Lit meshes, instanced: the draws are grouped by shape, each group one instanced call, so a level of
// thousands of fragments costs a handful of calls. Outlines are the same meshes drawn first, pushed
// out by their width and with front faces culled, so only the rim shows around the model.
//
// The fragment shader is the frame's cost on a software rasteriser, so it comes in variants with no
// loop of unknown length: one per number of point lights lit per pixel, and an unlit one that the
// outline pass, unlit materials and the flat-colour mode share. Every variant is built at start, so a
// shader the driver refuses is known before the first frame.
class MeshPass {
 public:
  explicit MeshPass(const Api& api) : api_(api) {}
  MeshPass(const MeshPass&) = delete;
  ~MeshPass();

  bool Initialise(std::string& error);
  // Opaque draws (with their outlines) or transparent ones (blended, in the given order). `viewport`
  // is the window's size in pixels, which outline widths are measured in.
  void Draw(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, bool transparent, Vector2 viewport);
  // Every mesh in its plain colour, unlit: the floor that lighting is measured against.
  void SetFlat(bool flat) { flat_ = flat; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
  };
  struct Instance {
    Matrix4x4 model;
    Color color;
    Vector4 params;
  };
  // Which program draws a mesh: lit, lit and tiled (the ground's flagstones, whose few extra
  // operations no other pixel pays for), or unlit.
  enum Variant : int { kLit = 0, kTiled = 1, kUnlit = 2 };
  // A run of instances drawn by one call: the shape, and the variant that draws it.
  struct GroupKey {
    MeshKey mesh;
    Variant variant = kLit;
    friend bool operator<(const GroupKey& a, const GroupKey& b) {
      if (a.variant != b.variant) return a.variant < b.variant;
      return a.mesh < b.mesh;
    }
  };
  GpuMesh& MeshFor(const MeshKey& key);
  void DrawInstances(const MeshKey& key, const std::vector<Instance>& instances);
  void DrawGroups(const SceneDrawList& scene, Vector2 viewport, bool outline);
  void DrawInOrder(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, Vector2 viewport);
  Variant VariantOf(const MeshDraw& draw) const {
    if (flat_ || draw.unlit > 0.5f) return kUnlit;
    return draw.tiled > 0.5f ? kTiled : kLit;
  }
  // Make a variant current with this frame's uniforms (the lit ones for the frame's point lights).
  void Use(Variant variant, const SceneDrawList& scene, Vector2 viewport, bool outline);
  void UseUnlit(const SceneDrawList& scene, Vector2 viewport, bool outline);
  void UseLit(const SceneDrawList& scene, bool tiled);

  const Api& api_;
  Program unlit_;
  Program lit_[LightSet::kMaxPixelPointLights + 1];
  Program tiled_[LightSet::kMaxPixelPointLights + 1];
  bool flat_ = false;
  GLuint instanceBuffer_ = 0;
  std::map<MeshKey, GpuMesh> meshes_;
  std::map<GroupKey, std::vector<Instance>> groups_;
};

}  // namespace engine::gl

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
  // A run of instances drawn by one call: the shape, and whether the unlit variant draws it.
  struct GroupKey {
    MeshKey mesh;
    bool unlit = false;
    friend bool operator<(const GroupKey& a, const GroupKey& b) {
      if (a.unlit != b.unlit) return a.unlit < b.unlit;
      return a.mesh < b.mesh;
    }
  };
  GpuMesh& MeshFor(const MeshKey& key);
  void DrawInstances(const MeshKey& key, const std::vector<Instance>& instances);
  void DrawGroups(const SceneDrawList& scene, Vector2 viewport, bool outline);
  void DrawInOrder(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, Vector2 viewport);
  bool Unlit(const MeshDraw& draw) const { return flat_ || draw.unlit > 0.5f; }
  // Make a variant current with this frame's uniforms (the lit one for the frame's point lights).
  void UseUnlit(const SceneDrawList& scene, Vector2 viewport, bool outline);
  void UseLit(const SceneDrawList& scene);

  const Api& api_;
  Program unlit_;
  Program lit_[LightSet::kMaxPixelPointLights + 1];
  bool flat_ = false;
  GLuint instanceBuffer_ = 0;
  std::map<MeshKey, GpuMesh> meshes_;
  std::map<GroupKey, std::vector<Instance>> groups_;
};

}  // namespace engine::gl

#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/gl/GlProgram.h"

namespace engine::gl {

// Lit meshes, instanced: the draws are grouped by shape, each group one instanced call, so a level of
// thousands of fragments costs a handful of calls. Outlines are the same meshes drawn first, pushed
// out by their width and with front faces culled, so only the rim shows around the model.
class MeshPass {
 public:
  explicit MeshPass(const Api& api) : api_(api) {}
  MeshPass(const MeshPass&) = delete;
  ~MeshPass();

  bool Initialise(std::string& error);
  // Opaque draws (with their outlines) or transparent ones (blended, in the given order).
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
  GpuMesh& MeshFor(const MeshKey& key);
  void DrawInstances(const MeshKey& key, const std::vector<Instance>& instances);
  void SetFrameUniforms(const SceneDrawList& scene, Vector2 viewport, bool outline);

  const Api& api_;
  Program program_;
  Program flatProgram_;
  bool flat_ = false;
  GLuint instanceBuffer_ = 0;
  std::map<MeshKey, GpuMesh> meshes_;
  std::map<MeshKey, std::vector<Instance>> groups_;
};

}  // namespace engine::gl

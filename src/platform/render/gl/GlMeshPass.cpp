#include "platform/render/gl/GlMeshPass.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/PrimitiveMesh.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::gl {

MeshPass::~MeshPass() {
  for (auto& [key, mesh] : meshes_) {
    api_.DeleteVertexArrays(1, &mesh.vao);
    api_.DeleteBuffers(1, &mesh.vertices);
    api_.DeleteBuffers(1, &mesh.indices);
  }
  if (instanceBuffer_) api_.DeleteBuffers(1, &instanceBuffer_);
}

bool MeshPass::Initialise(std::string& error) {
  if (!program_.Build(api_, shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
  if (!flatProgram_.Build(api_, shaders::kMeshVertex, shaders::kMeshFlatFragment, error)) return false;
  api_.GenBuffers(1, &instanceBuffer_);
  return true;
}

MeshPass::GpuMesh& MeshPass::MeshFor(const MeshKey& key) {
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  const PrimitiveMesh geometry = key.type == PrimitiveType::Capsule && key.radius > 0.f
                                     ? PrimitiveMesh::Capsule(key.radius, key.height)
                                     : PrimitiveMesh::Make(key.type);
  GpuMesh mesh;
  api_.GenVertexArrays(1, &mesh.vao);
  api_.BindVertexArray(mesh.vao);
  api_.GenBuffers(1, &mesh.vertices);
  api_.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(PrimitiveMesh::Vertex)),
                  geometry.vertices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(PrimitiveMesh::Vertex));
  api_.EnableVertexAttribArray(0);
  api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PrimitiveMesh::Vertex, position)));
  api_.EnableVertexAttribArray(1);
  api_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PrimitiveMesh::Vertex, normal)));
  api_.GenBuffers(1, &mesh.indices);
  api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint16_t)),
                  geometry.indices.data(), GL_STATIC_DRAW);
  mesh.indexCount = static_cast<GLsizei>(geometry.indices.size());
  // Per-instance attributes come from the shared instance buffer.
  api_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto istride = static_cast<GLsizei>(sizeof(Instance));
  for (GLuint i = 0; i < 6; ++i) {
    api_.EnableVertexAttribArray(2 + i);
    api_.VertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(sizeof(Vector4) * i));
    api_.VertexAttribDivisor(2 + i, 1);
  }
  api_.BindVertexArray(0);
  return meshes_.emplace(key, mesh).first->second;
}

void MeshPass::DrawInstances(const MeshKey& key, const std::vector<Instance>& instances) {
  if (instances.empty()) return;
  GpuMesh& mesh = MeshFor(key);
  api_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                  GL_STREAM_DRAW);
  api_.BindVertexArray(mesh.vao);
  api_.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                             static_cast<GLsizei>(instances.size()));
  api_.BindVertexArray(0);
}

void MeshPass::SetFrameUniforms(const SceneDrawList& scene, Vector2 viewport, bool outline) {
  Program& program = flat_ ? flatProgram_ : program_;
  program.Use();
  const Matrix4x4 viewProj = scene.projection * scene.view;
  api_.UniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  api_.Uniform2f(program.Uniform("uViewport"), viewport.x, viewport.y);
  api_.Uniform1f(program.Uniform("uOutlinePass"), outline ? 1.f : 0.f);
  if (outline || flat_) return;
  Vector4 vectors[shaders::kMaxLights];
  Vector4 colors[shaders::kMaxLights];
  int count = 0;
  for (const LightData& light : scene.lights) {
    if (count == shaders::kMaxLights) break;
    vectors[count] = light.directional ? Vector4(glm::normalize(light.direction), 0.f) : Vector4(light.position, 1.f);
    colors[count] = Vector4(Vector3(light.color), light.range);
    ++count;
  }
  if (count == 0) {  // a scene without lights still reads as solid shapes
    vectors[0] = Vector4(glm::normalize(Vector3(0.3f, -1.f, 0.5f)), 0.f);
    colors[0] = Vector4(0.9f, 0.9f, 0.85f, 0.f);
    count = 1;
  }
  api_.Uniform1i(program_.Uniform("uLightCount"), count);
  api_.Uniform4fv(program_.Uniform("uLightVector"), count, glm::value_ptr(vectors[0]));
  api_.Uniform4fv(program_.Uniform("uLightColor"), count, glm::value_ptr(colors[0]));
  api_.Uniform3f(program_.Uniform("uEye"), scene.eye.x, scene.eye.y, scene.eye.z);
  api_.Uniform3f(program_.Uniform("uSky"), 0.42f, 0.45f, 0.52f);
  api_.Uniform3f(program_.Uniform("uGround"), 0.22f, 0.2f, 0.18f);
  api_.Uniform4f(program_.Uniform("uFog"), scene.clearColor.r, scene.clearColor.g, scene.clearColor.b, 0.004f);
}

void MeshPass::Draw(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, bool transparent, Vector2 viewport) {
  if (draws.empty()) return;
  api_.Enable(GL_DEPTH_TEST);
  api_.DepthFunc(GL_LEQUAL);
  api_.Enable(GL_CULL_FACE);
  // The scene's frame is left-handed (z forward), the clip space right-handed: the view matrix
  // mirrors, so faces wound counter-clockwise in the scene arrive clockwise.
  api_.FrontFace(GL_CW);
  if (transparent) {
    // Sorted far to near: consecutive runs of one shape share a call, the order is kept.
    SetFrameUniforms(scene, viewport, false);
    api_.Enable(GL_BLEND);
    api_.DepthMask(GL_FALSE);
    api_.CullFace(GL_BACK);
    std::vector<Instance> run;
    for (size_t i = 0; i < draws.size(); ++i) {
      const MeshDraw& d = draws[i];
      run.push_back({d.model, d.color, Vector4(d.unlit, 0.f, 0.f, 0.f)});
      if (i + 1 == draws.size() || !(draws[i + 1].mesh == d.mesh)) {
        DrawInstances(d.mesh, run);
        run.clear();
      }
    }
    api_.DepthMask(GL_TRUE);
    return;
  }
  api_.Disable(GL_BLEND);
  api_.DepthMask(GL_TRUE);
  for (auto& [key, group] : groups_) group.clear();
  for (const MeshDraw& d : draws)
    if (d.outlineWidth > 0.f) groups_[d.mesh].push_back({d.model, d.outlineColor, Vector4(1.f, d.outlineWidth, 0.f, 0.f)});
  bool anyOutline = false;
  for (auto& [key, group] : groups_) anyOutline |= !group.empty();
  if (anyOutline) {
    SetFrameUniforms(scene, viewport, true);
    api_.CullFace(GL_FRONT);
    for (auto& [key, group] : groups_) DrawInstances(key, group);
  }
  for (auto& [key, group] : groups_) group.clear();
  for (const MeshDraw& d : draws) groups_[d.mesh].push_back({d.model, d.color, Vector4(d.unlit, 0.f, 0.f, 0.f)});
  SetFrameUniforms(scene, viewport, false);
  api_.CullFace(GL_BACK);
  for (auto& [key, group] : groups_) DrawInstances(key, group);
}

}  // namespace engine::gl

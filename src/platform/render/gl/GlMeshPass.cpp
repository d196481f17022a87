/*
 * Draws the scene's meshes in instanced calls: opaque draws are sorted into groups by shape and
 * shader, transparent ones are cut into runs that keep their order. Each group or run is written
 * to one shared instance buffer and drawn by a single call. Geometry is uploaded the first time a
 * shape is asked for and cached until destruction. Initialise must succeed before Draw, since the
 * vertex arrays record the instance buffer it creates. All of it, the destructor included, needs
 * the GL context current.
 */
#include "platform/render/gl/GlMeshPass.h"

#include <algorithm>
#include <cstddef>
#include <string>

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

namespace {
// How strongly the key light's highlight shows, and how thick the air is.
constexpr float kSpecular = 0.12f;
constexpr float kFogDensity = 0.004f;
}  // namespace

bool MeshPass::Initialise(std::string& error) {
  if (!unlit_.Build(api_, shaders::kMeshVertex, shaders::kMeshFlatFragment, error)) {
    error = "unlit mesh " + error;
    return false;
  }
  // Entry n of lit_ is the variant compiled for n point lights, zero included, so UseLit can index
  // it by the frame's pixel light count.
  for (int points = 0; points <= LightSet::kMaxPixelPointLights; ++points) {
    const std::string defines = "#define LIT\n#define MAX_VERTEX_LIGHTS " + std::to_string(LightSet::kMaxLights) +
                                "\n#define POINT_LIGHTS " + std::to_string(points) + "\n";
    if (!lit_[points].Build(api_, shaders::kMeshVertex, shaders::kMeshFragment, error, defines)) {
      error = "mesh " + error + " (the variant with " + std::to_string(points) + " point lights)";
      return false;
    }
  }
  api_.GenBuffers(1, &instanceBuffer_);
  return true;
}

MeshPass::GpuMesh& MeshPass::MeshFor(const MeshKey& key) {
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  // Only a capsule with a positive radius is built to its own size; one with radius 0 takes the
  // general shape, like the other types.
  const PrimitiveMesh geometry = key.type == PrimitiveType::Capsule && key.radius > 0.f
                                     ? PrimitiveMesh::Capsule(key.radius, key.height)
                                     : PrimitiveMesh::Make(key.type, key.cells);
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
  // The vertex array records the index buffer binding, so this must come while it is bound, and
  // DrawInstances need not bind the indices again.
  api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint16_t)),
                  geometry.indices.data(), GL_STATIC_DRAW);
  mesh.indexCount = static_cast<GLsizei>(geometry.indices.size());
  // Per-instance attributes come from the shared instance buffer.
  api_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto istride = static_cast<GLsizei>(sizeof(Instance));
  // Six four-float slots cover an Instance: i 0 to 3 are the model's columns at locations 2 to 5,
  // i 4 is the colour at location 6, byte 64, and i 5 the params at location 7, byte 80. The
  // fields of Instance must stay in this order and unpadded. A divisor of 1 advances them once per
  // instance.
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
  // Each call replaces the whole buffer, so earlier draws keep the data they were issued with and
  // the driver need not wait for them.
  api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                  GL_STREAM_DRAW);
  api_.BindVertexArray(mesh.vao);
  api_.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                             static_cast<GLsizei>(instances.size()));
  api_.BindVertexArray(0);
}

void MeshPass::UseUnlit(const SceneDrawList& scene, Vector2 viewport, bool outline) {
  unlit_.Use();
  const Matrix4x4 viewProj = scene.projection * scene.view;
  api_.UniformMatrix4fv(unlit_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  api_.Uniform2f(unlit_.Uniform("uViewport"), viewport.x, viewport.y);
  api_.Uniform1f(unlit_.Uniform("uOutlinePass"), outline ? 1.f : 0.f);
}

void MeshPass::UseLit(const SceneDrawList& scene) {
  const LightSet lights = LightSet::Split(scene.lights);
  Program& program = lit_[lights.pixelLightCount];
  program.Use();
  const Matrix4x4 viewProj = scene.projection * scene.view;
  api_.UniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  Vector4 vectors[LightSet::kMaxLights];
  Vector4 colors[LightSet::kMaxLights];
  for (int i = 0; i < lights.vertexLightCount; ++i) {
    const LightData& light = lights.vertexLights[static_cast<size_t>(i)];
    // The fourth component tells the kinds apart: 0 marks a direction, 1 a position. The range
    // travels in the colour's fourth component.
    vectors[i] = light.directional ? Vector4(light.direction, 0.f) : Vector4(light.position, 1.f);
    colors[i] = Vector4(Vector3(light.color), light.range);
  }
  api_.Uniform1i(program.Uniform("uVertexLightCount"), lights.vertexLightCount);
  if (lights.vertexLightCount > 0) {
    api_.Uniform4fv(program.Uniform("uVertexLightVector"), lights.vertexLightCount, glm::value_ptr(vectors[0]));
    api_.Uniform4fv(program.Uniform("uVertexLightColor"), lights.vertexLightCount, glm::value_ptr(colors[0]));
  }
  Vector4 points[LightSet::kMaxPixelPointLights];
  Vector3 pointColors[LightSet::kMaxPixelPointLights];
  for (int i = 0; i < lights.pixelLightCount; ++i) {
    const LightData& light = lights.pixelLights[static_cast<size_t>(i)];
    // The inverse range is sent: 10 becomes 0.1, and a range of 0 is raised to 0.001 and becomes
    // 1000 rather than dividing by zero.
    points[i] = Vector4(light.position, 1.f / std::max(light.range, 1e-3f));
    pointColors[i] = Vector3(light.color);
  }
  if (lights.pixelLightCount > 0) {
    api_.Uniform4fv(program.Uniform("uPointLight"), lights.pixelLightCount, glm::value_ptr(points[0]));
    api_.Uniform3fv(program.Uniform("uPointColor"), lights.pixelLightCount, glm::value_ptr(pointColors[0]));
  }
  const Vector3 key = lights.keyDirection, specular = Vector3(lights.keyColor) * (lights.hasKey ? kSpecular : 0.f);
  api_.Uniform3f(program.Uniform("uKeyDirection"), key.x, key.y, key.z);
  api_.Uniform3f(program.Uniform("uKeySpecular"), specular.x, specular.y, specular.z);
  api_.Uniform3f(program.Uniform("uEye"), scene.eye.x, scene.eye.y, scene.eye.z);
  api_.Uniform3f(program.Uniform("uSky"), 0.42f, 0.45f, 0.52f);
  api_.Uniform3f(program.Uniform("uGround"), 0.22f, 0.2f, 0.18f);
  api_.Uniform1f(program.Uniform("uFogDensity"), kFogDensity);
  api_.Uniform3f(program.Uniform("uFogColor"), scene.clearColor.r, scene.clearColor.g, scene.clearColor.b);
}

// The groups in key order, which puts the lit ones first: one change of program at most.
void MeshPass::DrawGroups(const SceneDrawList& scene, Vector2 viewport, bool outline) {
  // -1 matches neither, so the first group drawn always sets a program and its uniforms.
  int inUse = -1;  // 0 lit, 1 unlit
  for (auto& [key, group] : groups_) {
    if (group.empty()) continue;
    const bool unlit = outline || key.unlit;
    if (inUse != static_cast<int>(unlit)) {
      if (unlit) UseUnlit(scene, viewport, outline);
      else UseLit(scene);
      inUse = static_cast<int>(unlit);
    }
    DrawInstances(key.mesh, group);
  }
}

// Sorted far to near: consecutive runs of one shape and variant share a call, the order is kept.
void MeshPass::DrawInOrder(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, Vector2 viewport) {
  std::vector<Instance> run;
  int inUse = -1;
  for (size_t i = 0; i < draws.size(); ++i) {
    const MeshDraw& d = draws[i];
    const bool unlit = Unlit(d);
    if (inUse != static_cast<int>(unlit)) {
      if (unlit) UseUnlit(scene, viewport, false);
      else UseLit(scene);
      inUse = static_cast<int>(unlit);
    }
    run.push_back({d.model, d.color, Vector4(0.f)});
    const bool last = i + 1 == draws.size();
    // The run ends when the next draw differs in shape or shader: shapes A, A, B, A make three
    // calls. Joining the last A to the first two would blend it before B.
    if (last || !(draws[i + 1].mesh == d.mesh) || Unlit(draws[i + 1]) != unlit) {
      DrawInstances(d.mesh, run);
      run.clear();
    }
  }
}

void MeshPass::Draw(const SceneDrawList& scene, const std::vector<MeshDraw>& draws, bool transparent, Vector2 viewport) {
  if (draws.empty()) return;
  // Set afresh on each call because PostPass::Resolve leaves depth testing and culling off.
  api_.Enable(GL_DEPTH_TEST);
  api_.DepthFunc(GL_LEQUAL);
  api_.Enable(GL_CULL_FACE);
  // The scene's frame is left-handed (z forward), the clip space right-handed: the view matrix
  // mirrors, so faces wound counter-clockwise in the scene arrive clockwise.
  api_.FrontFace(GL_CW);
  if (transparent) {
    api_.Enable(GL_BLEND);
    // Alpha takes a source factor of one so an opaque target stays opaque: 0.5 over 1 gives 0.5 +
    // 1 x 0.5 = 1, where the colour's factor would give 0.75.
    api_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    api_.DepthMask(GL_FALSE);
    api_.CullFace(GL_BACK);
    DrawInOrder(scene, draws, viewport);
    // Depth clears obey this mask, so leaving it off would stop the next clear from working.
    api_.DepthMask(GL_TRUE);
    return;
  }
  api_.Disable(GL_BLEND);
  api_.DepthMask(GL_TRUE);
  for (auto& [key, group] : groups_) group.clear();
  // Outlines are keyed as unlit, and their width in pixels goes in params.y, where the other draws
  // send zero.
  for (const MeshDraw& d : draws)
    if (d.outlineWidth > 0.f) groups_[{d.mesh, true}].push_back({d.model, d.outlineColor, Vector4(0.f, d.outlineWidth, 0.f, 0.f)});
  api_.CullFace(GL_FRONT);
  DrawGroups(scene, viewport, true);
  // Outline instances share keys with unlit meshes, so they must go before the bodies are filed or
  // they would be drawn again.
  for (auto& [key, group] : groups_) group.clear();
  for (const MeshDraw& d : draws) groups_[{d.mesh, Unlit(d)}].push_back({d.model, d.color, Vector4(0.f)});
  api_.CullFace(GL_BACK);
  DrawGroups(scene, viewport, false);
}

}  // namespace engine::gl

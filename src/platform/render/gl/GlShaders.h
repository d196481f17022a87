#pragma once

// GLSL sources, written once for GLSL 3.30 core and GLSL ES 3.00: the context's preamble and a
// variant's defines go in front (see Api and Program).

namespace engine::gl::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kMeshFlatFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;
extern const char* const kVignetteVertex;
extern const char* const kVignetteFragment;

}  // namespace engine::gl::shaders

#pragma once

// GLSL sources, written once for GLSL 3.30 core and GLSL ES 3.00 (the preamble differs; see Api).

namespace engine::gl::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kMeshFlatFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
extern const char* const kPostVertex;
extern const char* const kPostFragment;

inline constexpr int kMaxLights = 8;

}  // namespace engine::gl::shaders

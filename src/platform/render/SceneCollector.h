#pragma once

#include "platform/render/DrawList.h"

namespace engine {

class Camera;
class Runtime;

// Reads the loaded scenes into a SceneDrawList for one camera: mesh renderers (their MeshFilter's
// shape, else their collider's, else a unit box shaped by the object's scale), lights, sprite renderers, line renderers (dotted when their material
// tiles its texture along them), particles as camera-facing billboards,
// outlines of highlighted characters and enabled Outline components, blob shadows under characters
// (objects with a CharacterMover or an Animator), the camera's shake from impulse sources, and the
// post-processing weight. Meshes wholly outside the camera's view are left out. It only reads: it
// calls no game code and keeps nothing across frames.
//
// Colours: a renderer's property block "_Color" over its material's "_Color" over white; a material
// whose shader name contains "Unlit" is drawn unlit. A colour with alpha below 1 is drawn blended,
// after the opaque ones.
class SceneCollector {
 public:
  static constexpr const char* kColorProperty = "_Color";

  static void Collect(Runtime& runtime, const Camera& camera, SceneDrawList& out);
};

}  // namespace engine

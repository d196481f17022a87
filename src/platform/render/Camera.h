#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

// A half line from origin along a unit direction.
struct Ray {
  Vector3 origin{0.f};
  Vector3 direction{0.f, 0.f, 1.f};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A view into the scene from its object's pose, looking along the object's forward (+z) with y up.
// The aspect ratio is the screen's. Viewport coordinates run from (0, 0) at the bottom left to (1, 1)
// at the top right of the view, with z the distance in front of the camera along its forward
// direction (negative behind it); screen coordinates are the same in pixels of runtime.screen().
//
// Camera::main() is the first enabled camera (in the order cameras were enabled) whose object is named
// "Main Camera", or, without one, the first enabled camera.
class Camera : public Component {
  GRENADIER_OBJECT(Camera, Component)

 public:
  static constexpr const char* kMainCameraName = "Main Camera";
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  float FieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
  float FarClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  float OrthographicSize() const { return orthographicSize_; }  // half the view's height in units
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
  float Depth() const { return depth_; }  // cameras draw in increasing depth
  void SetDepth(float depth) { depth_ = depth; }
  float Aspect() const;
  int PixelWidth() const;
  int PixelHeight() const;

  Vector3 WorldToViewportPoint(const Vector3& position) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& position) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  // From the near plane through the point (x, y in pixels; z ignored).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  // For the renderer, in the OpenGL convention: the view looks down -z of camera space and the
  // projection maps the view volume to the cube -1..1.
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // World point into the camera's own frame (x right, y up, z forward) and back.
  Vector3 ToCamera(const Vector3& world) const;
  Vector3 FromCamera(const Vector3& local) const;
  // Half the view's width and height at one unit in front (perspective) or in units (orthographic).
  Vector2 HalfExtent() const;

  float fieldOfView_ = 60.f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.f;
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 1.f};
  float depth_ = 0.f;
};

}  // namespace engine

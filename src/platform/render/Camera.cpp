/*
 * Keeps one process-wide list of enabled cameras and converts points between world, viewport and
 * screen space. A world point is moved into the camera's frame by ToCamera, divided by HalfExtent
 * (and by depth in perspective) and shifted to 0..1; the way back undoes the same steps. Screen
 * points are viewport points times the pixel size, and rays start at an unprojected near plane
 * point. The matrices use the same pose and lens fields, so a change to one path must be matched
 * in the other.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Camera) {
  type.Field("fieldOfView", &Camera::fieldOfView_)
      .Field("nearClipPlane", &Camera::nearClipPlane_)
      .Field("farClipPlane", &Camera::farClipPlane_)
      .Field("orthographic", &Camera::orthographic_)
      .Field("orthographicSize", &Camera::orthographicSize_)
      .Field("backgroundColor", &Camera::backgroundColor_)
      .Field("depth", &Camera::depth_);
}

namespace {

// Enabled cameras in the order they were enabled. Weak: a camera freed without being disabled (its
// runtime went away) reads as missing.
std::vector<Ref<Camera>>& EnabledCameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}

}  // namespace

void Camera::OnEnable() {
  auto& cameras = EnabledCameras();
  const Ref<Camera> self(this);
  // Enabling twice keeps one entry. A camera enabled again after OnDisable goes to the end, which
  // can change what main() returns.
  if (std::find(cameras.begin(), cameras.end(), self) == cameras.end()) cameras.push_back(self);
}

void Camera::OnDisable() {
  auto& cameras = EnabledCameras();
  const Ref<Camera> self(this);
  cameras.erase(std::remove(cameras.begin(), cameras.end(), self), cameras.end());
}

std::vector<Camera*> Camera::allCameras() {
  auto& cameras = EnabledCameras();
  // Freed cameras compare equal to null and go first, so the loop can dereference every entry.
  // Cameras on inactive objects stay listed and are only left out of the result.
  cameras.erase(std::remove(cameras.begin(), cameras.end(), nullptr), cameras.end());
  std::vector<Camera*> out;
  for (const Ref<Camera>& ref : cameras)
    if (ref->IsActiveAndEnabled()) out.push_back(ref.Get());
  return out;
}

Camera* Camera::main() {
  const std::vector<Camera*> cameras = allCameras();
  for (Camera* camera : cameras)
    if (camera->gameObject().Name() == kMainCameraName) return camera;
  return cameras.empty() ? nullptr : cameras.front();
}

// ---------------------------------------------------------------- projection

int Camera::PixelWidth() const { return runtime().screen().Width(); }
int Camera::PixelHeight() const { return runtime().screen().Height(); }
float Camera::Aspect() const { return runtime().screen().Aspect(); }

Vector2 Camera::HalfExtent() const {
  const float aspect = Aspect();
  if (orthographic_) return {orthographicSize_ * aspect, orthographicSize_};
  // A 60 degree field of view on a 16:9 screen gives 0.577 high and 1.026 wide.
  const float tanHalf = std::tan(fieldOfView_ * 0.5f * math::Deg2Rad);
  return {tanHalf * aspect, tanHalf};
}

Vector3 Camera::ToCamera(const Vector3& world) const {
  const Transform& t = transform();
  // The object's scale is left out here and in WorldToCameraMatrix, so scaling a camera does not
  // change its view.
  return glm::inverse(t.Rotation()) * (world - t.Position());
}

Vector3 Camera::FromCamera(const Vector3& local) const {
  const Transform& t = transform();
  return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
  const Vector3 c = ToCamera(position);
  const Vector2 half = HalfExtent();
  Vector2 ndc;
  if (orthographic_) {
    ndc = {c.x / half.x, c.y / half.y};
  } else {
    // A point in the camera's own plane has no projection; a tiny depth keeps the result finite.
    const float w = std::abs(c.z) < 1e-6f ? (c.z < 0.f ? -1e-6f : 1e-6f) : c.z;
    ndc = {c.x / (w * half.x), c.y / (w * half.y)};
  }
  // z is the real depth, not the nudged w. Behind a perspective camera the negative w mirrors x
  // and y, so z tells such points apart.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const Vector2 half = HalfExtent();
  const Vector2 ndc{viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f};
  // A perspective view widens with depth, so at z = 0 every viewport point lands on the camera's
  // position.
  const float scale = orthographic_ ? 1.f : viewport.z;
  return FromCamera({ndc.x * half.x * scale, ndc.y * half.y * scale, viewport.z});
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  return {viewport.x * PixelWidth(), viewport.y * PixelHeight(), viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  // A screen without width or height gives 0 instead of a division by zero.
  return {w > 0.f ? screen.x / w : 0.f, h > 0.f ? screen.y / h : 0.f, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
  return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane_});
  if (orthographic_) return {origin, transform().Forward()};
  // The direction is the offset from the camera to the near plane point, so the near distance must
  // be above zero.
  return {origin, math::Normalized(origin - transform().Position())};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  const Matrix4x4 worldToLocal = glm::inverse(math::TRS(t.Position(), t.Rotation(), Vector3(1.f)));
  // The flip comes after the move into the camera's frame: a point 10 in front has z = 10 there
  // and -10 here.
  return glm::scale(Matrix4x4(1.f), Vector3(1.f, 1.f, -1.f)) * worldToLocal;
}

Matrix4x4 Camera::ProjectionMatrix() const {
  if (orthographic_) {
    const Vector2 half = HalfExtent();
    return glm::ortho(-half.x, half.x, -half.y, half.y, nearClipPlane_, farClipPlane_);
  }
  return glm::perspective(fieldOfView_ * math::Deg2Rad, Aspect(), nearClipPlane_, farClipPlane_);
}

}  // namespace engine

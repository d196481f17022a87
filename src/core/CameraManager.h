#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/render/Camera.h"

namespace game {

// The level's camera, for the guide arrow's questions: is some living enemy, or the portal, in view?
class CameraManager : public engine::Component {
  GRENADIER_OBJECT(CameraManager, engine::Component)

 public:
  static engine::Ref<CameraManager> instance;

  engine::Ref<engine::Camera> main;

  void Awake() override;

  bool HasEnemyInCamera() const;
  // Whether or not the portal object is active.
  bool HasPortalInCamera() const;

  // A viewport point (x, y across the view, z the distance in front) is in view when it lies in
  // front of the camera, no farther than the far clipping distance, with x and y in 0..1, edges
  // included.
  static bool IsInView(const engine::Vector3& viewportPoint, float farClipPlane);
  // False without a camera.
  bool IsInView(const engine::Vector3& worldPosition) const;
};

}  // namespace game

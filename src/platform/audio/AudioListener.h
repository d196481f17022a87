#pragma once

#include "platform/object/Component.h"

namespace engine {

// The ears of the scene, usually on the camera: positional sounds are heard from its pose. The most
// recently enabled listener is the one in use; with none, sounds are heard from the origin facing +z.
class AudioListener : public Component {
  GRENADIER_OBJECT(AudioListener, Component)

 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

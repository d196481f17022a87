#pragma once

#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace game {

class AudioData;

// An enemy's gun: where shots leave, what they spawn and sound like, and a cartridge shown while it
// is loaded. The cartridge comes back a second after the weapon was emptied, whatever the enemy's
// own reload time; it is only a display.
class EnemyWeapon : public engine::Component {
  GRENADIER_OBJECT(EnemyWeapon, engine::Component)

 public:
  static constexpr float LOAD_DISPLAY_TIME = 1.f;

  engine::Ref<engine::Transform> muzzle;
  engine::Ref<engine::Transform> bullet;
  engine::Ref<AudioData> audioFire;
  engine::Ref<AudioData> audioFireBass;
  engine::Ref<engine::GameObject> bulletPrefab;
  engine::Ref<engine::GameObject> muzzleFlarePrefab;

  bool Loaded() const { return loaded; }
  void SetLoaded(bool value);

  void Update() override;

 private:
  bool loaded = false;
  float loadTimer = 0.f;
};

}  // namespace game

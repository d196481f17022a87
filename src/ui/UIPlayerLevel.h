#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

// A level number and an experience bar whose fill closes the gap to its target at a rate of 5 per
// second of scaled time (at once for a frame of 0.2 s or more).
class UIPlayerLevel : public engine::Component {
  GRENADIER_OBJECT(UIPlayerLevel, engine::Component)

 public:
  engine::Ref<engine::Text> textLevel;
  engine::Ref<engine::Image> fillExp;

  int Level() const { return level; }
  void SetLevel(int value);
  float ExpPercent() const { return expPercent; }
  void SetExpPercent(float value) { expPercent = value; }
  float CurExpPercent() const { return curExpPercent; }

  void Update() override;

 private:
  int level = 0;
  float expPercent = 0.f;
  float curExpPercent = 0.f;
};

}  // namespace game

#pragma once

#include "audio/AudioData.h"
#include "platform/object/Component.h"
#include "platform/object/EventList.h"

namespace game {

// Shows and hides one full-screen page: a delayed in and out with sounds and designer-wired events,
// and an optional delayed deactivation after going out. The visual transition is whatever designers
// wire to onIn and onOut. In and Out cancel the page's routines first, so at most one transition
// runs and a cancelled one never has its effects. The waits are in scaled time and last at least
// until the next frame.
class UIPage : public engine::Component {
  GRENADIER_OBJECT(UIPage, engine::Component)

 public:
  bool triggerInOnStart = false;
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  float delayDisactive = 1.f;
  float delayIn = 0.f;
  float delayOut = 0.f;
  engine::Ref<AudioData> audioIn;
  engine::Ref<AudioData> audioOut;
  engine::EventList onIn;
  engine::EventList onOut;
  bool state = false;

  void In();
  void Out();
  bool State() const { return state; }
  // Stores the value at once, then calls In or Out.
  void SetState(bool value);

  void Start() override;

 private:
  engine::Routine In_Internal();
  engine::Routine Out_Internal();
  engine::Routine Disactive();
};

}  // namespace game

/*
 * Runs a page's way in and out as routines that wait, set the state, play a sound and raise an
 * event. Going out can start a further routine that deactivates the object.
 */
#include "ui/UIPage.h"

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(UIPage) {
  type.Field("triggerInOnStart", &UIPage::triggerInOnStart)
      .Field("activeWhenIn", &UIPage::activeWhenIn)
      .Field("disactiveWhenOut", &UIPage::disactiveWhenOut)
      .Field("delayDisactive", &UIPage::delayDisactive)
      .Field("delayIn", &UIPage::delayIn)
      .Field("delayOut", &UIPage::delayOut)
      .Field("audioIn", &UIPage::audioIn)
      .Field("audioOut", &UIPage::audioOut)
      .Field("onIn", &UIPage::onIn)
      .Field("onOut", &UIPage::onOut)
      .Field("state", &UIPage::state)
      .Operation("In", &UIPage::In)
      .Operation("Out", &UIPage::Out);
}

void UIPage::In() {
  if (activeWhenIn) gameObject().SetActive(true);
  // This also stops a waiting Disactive, so a page brought back during delayDisactive is not
  // switched off afterwards.
  StopAllRoutines();
  StartRoutine(In_Internal());
}

void UIPage::Out() {
  StopAllRoutines();
  StartRoutine(Out_Internal());
}

void UIPage::SetState(bool value) {
  state = value;
  if (value) In();
  else Out();
}

void UIPage::Start() {
  // Raises the event alone: state, delayIn and audioIn play no part here.
  if (triggerInOnStart) onIn.Invoke();
}

engine::Routine UIPage::In_Internal() {
  co_await engine::WaitForSeconds(delayIn);
  state = true;
  if (AudioData* audio = audioIn.Get()) audio->Play();
  onIn.Invoke();
}

engine::Routine UIPage::Out_Internal() {
  co_await engine::WaitForSeconds(delayOut);
  state = false;
  if (AudioData* audio = audioOut.Get()) audio->Play();
  // Started before onOut is raised, so a listener that calls In cancels it too. With a delayOut of
  // 0.5 and a delayDisactive of 1, the object goes off about 1.5 s after Out.
  if (disactiveWhenOut) StartRoutine(Disactive());
  onOut.Invoke();
}

engine::Routine UIPage::Disactive() {
  co_await engine::WaitForSeconds(delayDisactive);
  gameObject().SetActive(false);
}

}  // namespace game

#pragma once

// A component that writes each lifecycle hook it receives to a journal ("Tag.Hook") and then runs the
// test's script for that hook, so a test can make hooks do hostile things and compare the whole order.

#include <functional>
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

namespace engine::test {

std::vector<std::string>& Journal();
// How many journal entries equal `entry`.
int JournalCount(const std::string& entry);

class Scripted : public Component {
  GRENADIER_OBJECT(Scripted, Component)

 public:
  using Script = std::function<void(Scripted&)>;
  std::string tag;          // the journal's name for it; the object's name when empty
  bool logFrames = false;   // also journal FixedUpdate, Update and LateUpdate
  Script onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable, onDestroy;

  void Awake() override { Hook("Awake", onAwake, true); }
  void OnEnable() override { Hook("OnEnable", onEnable, true); }
  void Start() override { Hook("Start", onStart, true); }
  void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate, logFrames); }
  void Update() override { Hook("Update", onUpdate, logFrames); }
  void LateUpdate() override { Hook("LateUpdate", onLateUpdate, logFrames); }
  void OnDisable() override { Hook("OnDisable", onDisable, true); }
  void OnDestroy() override { Hook("OnDestroy", onDestroy, true); }

 private:
  void Hook(const char* name, const Script& script, bool log);
};

}  // namespace engine::test

#pragma once

// A level scene's UI built in code on the core test content: a screen-space canvas carrying the UI
// root, a main camera with its camera manager, and helpers for rectangles and taps.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioData.h"
#include "audio/AudioManager.h"
#include "audio/AudioUnit.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/services/Analytics.h"

#include "core/CameraManager.h"
#include "core/CoreTestSupport.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIGame.h"

namespace ui_test {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

class UiTest : public core_test::CoreTest {
 protected:
  // The runtime in a level scene, with the canvas (1080 x 1920 on the default screen) and the camera.
  void SetUpScene(const std::string& scene = "SC Level 1") {
    Start();
    EnterScene(scene);
    MakeStage();
  }
  // The camera, the canvas and the event system in the active scene.
  void MakeStage() {
    GameObject& cameraObject = runtime->CreateGameObject("Main Camera");
    camera = &cameraObject.AddComponent<engine::Camera>();
    cameras = &cameraObject.AddComponent<game::CameraManager>();
    cameras->main = camera;
    canvasObject = &runtime->CreateGameObject("Canvas");
    canvasRect = &canvasObject->AddComponent<RectTransform>();
    canvas = &canvasObject->AddComponent<engine::Canvas>();
    events = &runtime->CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  }
  // An audio manager built in code, and a sound of one long clip whose playings can be counted.
  void AddAudio() {
    GameObject& unit = Template("Unit");
    unit.AddComponent<engine::AudioSource>().SetEnabled(false);
    unit.AddComponent<game::AudioUnit>();
    GameObject& root = runtime->CreateGameObject("Audio");
    GameObject& playing = runtime->CreateGameObject("Playing");
    playing.transform().SetParent(&root.transform());
    audio = &root.AddComponent<game::AudioManager>();
    audio->audioUnitPrefab = &unit;
    audio->playingArea = &playing.transform();
    audio->idleArea = &playing.transform();
  }
  game::AudioData& Sound(const std::string& name) {
    clips.push_back(audio_test::Tone(name, 5.f));
    sounds.push_back(std::make_unique<game::AudioData>());
    sounds.back()->SetName(name);
    sounds.back()->clips = {clips.back().get()};
    return *sounds.back();
  }
  // How many units are playing the sound now.
  int Playing(const game::AudioData& sound) const {
    int n = 0;
    for (const auto& unit : audio->audioUnits)
      if (unit && unit->AudioData() == &sound && unit->IsPlaying()) ++n;
    return n;
  }
  // The analytics events so far, as "status scene".
  std::vector<std::string> Progression() const {
    std::vector<std::string> out;
    for (const auto& e : runtime->analytics().Events())
      out.push_back(std::string(engine::Analytics::StatusName(e.status)) + " " + e.progression);
    return out;
  }
  // An image that takes raycasts, with a component of type T, under parent or the canvas.
  template <class T>
  T& Pressable(const std::string& name, Vector2 position = {0.f, 0.f}, GameObject* parent = nullptr) {
    RectTransform& rect = Rect(name, parent, {200.f, 100.f}, position);
    rect.gameObject().AddComponent<engine::Image>();
    return rect.gameObject().AddComponent<T>();
  }
  game::UIGame& AddUIGame() { return canvasObject->AddComponent<game::UIGame>(); }

  // A rectangle under parent (the canvas when null), centre-anchored, of this size.
  RectTransform& Rect(const std::string& name, GameObject* parent = nullptr, Vector2 size = {100.f, 100.f},
                      Vector2 position = {0.f, 0.f}) {
    GameObject& o = runtime->CreateGameObject(name);
    o.transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
  }
  // An object of the template scene: never awake, cloned by Instantiate.
  GameObject& Template(const std::string& name) {
    return runtime->CreateGameObject(name, &runtime->scenes().TemplateScene());
  }
  // The screen pixel at a canvas rectangle's centre.
  Vector2 ScreenCentre(const RectTransform& rect) const {
    Vector2 corners[4];
    rect.GetCanvasCorners(corners);
    return canvas->CanvasToScreen((corners[0] + corners[2]) * 0.5f);
  }
  // A finger down in one frame and up in the next, at a screen point.
  void Tap(Vector2 screen, int finger = 0) {
    runtime->input().QueuePointerDown(finger, screen);
    runtime->input().QueuePointerUp(finger, screen);
    runtime->StepFrames(2);
  }

  engine::Camera* camera = nullptr;
  game::CameraManager* cameras = nullptr;
  GameObject* canvasObject = nullptr;
  RectTransform* canvasRect = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::EventSystem* events = nullptr;
  game::AudioManager* audio = nullptr;
  std::vector<std::unique_ptr<engine::AudioClip>> clips;
  std::vector<std::unique_ptr<game::AudioData>> sounds;
};

}  // namespace ui_test

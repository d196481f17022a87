#pragma once

// A level scene's UI built in code on the core test content: a screen-space canvas carrying the UI
// root, a main camera with its camera manager, and helpers for rectangles and taps.

#include <string>

#include <gtest/gtest.h>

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
    GameObject& cameraObject = runtime->CreateGameObject("Main Camera");
    camera = &cameraObject.AddComponent<engine::Camera>();
    cameras = &cameraObject.AddComponent<game::CameraManager>();
    cameras->main = camera;
    canvasObject = &runtime->CreateGameObject("Canvas");
    canvasRect = &canvasObject->AddComponent<RectTransform>();
    canvas = &canvasObject->AddComponent<engine::Canvas>();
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
};

}  // namespace ui_test

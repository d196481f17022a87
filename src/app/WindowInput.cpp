/*
 * Feeds SDL events into the engine's input queue and plays a virtual thumb for the keyboard.
 * Handle converts positions to drawable pixels with y pointing up, using the sizes SetSizes stored
 * last, so those must be current before events are handled. Mouse, fingers and keyboard share one
 * range of pointer ids: two are fixed, and TouchPointer hands out the rest through fingers_. After
 * the events, BeforeFrame refits the panels and steps the keyboard stick, a small state machine
 * that SetCovered resets together with the finger table.
 */
#include "app/WindowInput.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIPause.h"
#include "ui/UISafeArea.h"

namespace app {

using engine::KeyCode;
using engine::Vector2;

namespace {

// Letters and digits map by offset, so KeyCode must number A..Z and Alpha0..Alpha9 consecutively,
// as SDL does: SDLK_d is SDLK_a + 3 and becomes KeyCode::A + 3. A key outside the table gives
// None, which Handle drops on press and release alike.
KeyCode ToKeyCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  switch (key) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button pauses as Escape does
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    default: return KeyCode::None;
  }
}

}  // namespace

// Sizes are raised to at least 1 because FromWindow divides by the window's.
void WindowInput::SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
  drawableWidth_ = std::max(1, drawableWidth);
  drawableHeight_ = std::max(1, drawableHeight);
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  engine::Screen& screen = runtime_.screen();
  if (screen.Width() != drawableWidth_ || screen.Height() != drawableHeight_) {
    screen.SetSize(drawableWidth_, drawableHeight_);
    screen.SetOrientation(drawableWidth_ > drawableHeight_ ? engine::ScreenOrientation::LandscapeLeft
                                                           : engine::ScreenOrientation::Portrait);
  }
}

// SDL counts y down from the top, the game up from the bottom. With a 540x960 window on a
// 1080x1920 drawable, (100, 200) becomes (200, 1920 - 400) = (200, 1520).
Vector2 WindowInput::FromWindow(float x, float y) const {
  const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
  return {x * sx, static_cast<float>(drawableHeight_) - y * sy};
}

// SDL reports fingers as fractions of the window, so only the drawable's size matters: (0.5, 0.25)
// on 1080x1920 gives (540, 1440).
Vector2 WindowInput::FromTouch(float x, float y) const {
  return {x * static_cast<float>(drawableWidth_), (1.f - y) * static_cast<float>(drawableHeight_)};
}

// Only a finger going down passes `create`. A move or lift from a finger not in the table, such as
// one forgotten by SetCovered, gets -1 and is ignored.
int WindowInput::TouchPointer(long long finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest free id, so ids stay small and are reused like a phone's.
  auto taken = [&](int candidate) {
    for (const auto& entry : fingers_)
      if (entry.second == candidate) return true;
    return candidate == kKeyboardPointer;
  };
  // With fingers on ids 1 and 3, the next one gets 2.
  int id = kFirstTouchPointer;
  while (taken(id)) ++id;
  fingers_.emplace(finger, id);
  return id;
}

// Several window events can report one change, so a repeat is dropped here and the SDK hears of
// each change once.
void WindowInput::SetCovered(bool covered) {
  if (!followFocus_ || covered == covered_) return;
  covered_ = covered;
  if (covered) {
    // The finger table and the stick must be reset along with the release; otherwise later events
    // would move pointers the game already holds as lifted.
    runtime_.input().QueueReleaseAll();
    fingers_.clear();
    stick_ = Stick::Up;
  }
  runtime_.social().SetGameShown(!covered);
  // The uncover resumes the game; a player who had paused it comes back to the pause page, not to a
  // fight that ran on for a frame before the page could hold it again.
  if (!covered && game::UIPause::IsPaused()) runtime_.time().SetTimeScale(0.f);
}

bool WindowInput::Handle(const SDL_Event& event) {
  engine::Input& input = runtime_.input();
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: SetCovered(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: SetCovered(false); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
        input.QueuePointerDown(kMousePointer, FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
        input.QueuePointerUp(kMousePointer, FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID)
        input.QueuePointerMove(kMousePointer, FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_FINGERDOWN:
      input.QueuePointerDown(TouchPointer(event.tfinger.fingerId, true), FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (const int id = TouchPointer(event.tfinger.fingerId, false); id >= 0)
        input.QueuePointerMove(id, FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      // The entry is erased only after the lift is queued; from then on its id is free for another
      // finger.
      if (const int id = TouchPointer(event.tfinger.fingerId, false); id >= 0) {
        input.QueuePointerUp(id, FromTouch(event.tfinger.x, event.tfinger.y));
        fingers_.erase(event.tfinger.fingerId);
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key counts as one press.
      if (!event.key.repeat)
        if (const KeyCode key = ToKeyCode(event.key.keysym.sym); key != KeyCode::None) input.QueueKeyDown(key);
      break;
    case SDL_KEYUP:
      if (const KeyCode key = ToKeyCode(event.key.keysym.sym); key != KeyCode::None) input.QueueKeyUp(key);
      break;
    default:
      break;
  }
  return true;
}

// Without a joystick the finger presses at mid-width, 22% of the way up, and reaches 12% of the
// shorter side: on 1080x1920 that is (540, 422.4) and 129.6 pixels.
void WindowInput::StickGeometry(Vector2& origin, float& radius) const {
  const engine::Screen& screen = runtime_.screen();
  const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
  origin = Vector2(0.5f * w, 0.22f * h);
  radius = 0.12f * std::min(w, h);
  // The first active joystick's area and reach, when the scene has one.
  std::vector<const engine::GameObject*> stack;
  // Only the active scene is searched. The stack pops what was pushed last, so with several
  // joysticks the last root's, and within it the last child's, is found first.
  for (engine::GameObject* root : runtime_.scenes().GetActiveScene().GetRootGameObjects()) stack.push_back(root);
  while (!stack.empty()) {
    const engine::GameObject* object = stack.back();
    stack.pop_back();
    if (!object->ActiveInHierarchy()) continue;
    if (const auto* joystick = object->GetComponent<engine::Joystick>(); joystick && joystick->Enabled()) {
      // On a canvas: the middle of its rectangle, its radius in canvas units.
      const auto* rect = dynamic_cast<const engine::RectTransform*>(&object->transform());
      if (const engine::Canvas* canvas = rect ? rect->RootCanvas() : nullptr) {
        Vector2 corners[4];
        rect->GetCanvasCorners(corners);
        origin = canvas->CanvasToScreen((corners[0] + corners[2]) * 0.5f);
        radius = joystick->radius * canvas->ScaleFactor();
        return;
      }
      // Off a canvas the area is read as fractions of the screen and the radius as pixels: x 0 and
      // width 0.5 on a 1080-pixel screen centre the finger at 270.
      const engine::Rect& area = joystick->activeArea;
      origin = Vector2((area.x + 0.5f * area.width) * w, (area.y + 0.5f * area.height) * h);
      radius = joystick->radius;
      return;
    }
    for (size_t i = 0; i < object->ChildCount(); ++i) stack.push_back(&object->Child(i));
  }
}

// Panels go first, so the stick reads the joystick's geometry after the refit.
void WindowInput::BeforeFrame() {
  RefitSafeAreas();
  UpdateKeyboardStick();
}

void WindowInput::RefitSafeAreas() {
  const engine::Screen& screen = runtime_.screen();
  const engine::Vector2Int size(screen.Width(), screen.Height());
  // The fitted size starts at -1 by -1, which no screen has, so the first call gets past this
  // test.
  if (size == fittedSize_ && screen.SafeArea() == fittedSafeArea_) return;
  fittedSize_ = size;
  fittedSafeArea_ = screen.SafeArea();
  // Kept as Refs rather than pointers: a panel destroyed by an earlier panel's Refresh then tests
  // false and is skipped.
  std::vector<engine::Ref<game::UISafeArea>> panels;
  std::vector<const engine::GameObject*> stack;
  for (engine::Scene* scene : runtime_.scenes().LoadedScenes()) {
    if (!scene || scene->IsDormant()) continue;
    for (engine::GameObject* root : scene->GetRootGameObjects()) stack.push_back(root);
  }
  while (!stack.empty()) {
    const engine::GameObject* object = stack.back();
    stack.pop_back();
    if (!object->ActiveInHierarchy()) continue;
    for (game::UISafeArea* panel : object->GetComponents<game::UISafeArea>()) panels.emplace_back(panel);
    for (size_t i = 0; i < object->ChildCount(); ++i) stack.push_back(&object->Child(i));
  }
  // Collected first: a refit is game code, and game code may change the tree under a walk.
  for (const auto& panel : panels)
    if (panel) panel->Refresh();
}

// Opposite keys cancel: D with A gives x = 1 - 1 = 0. The finger goes from Up to Pressed in one
// call and to Leaning in the next, so a lean starts a frame after its key.
void WindowInput::UpdateKeyboardStick() {
  engine::Input& input = runtime_.input();
  // Held keys as this frame's snapshot sees them.
  const float x = static_cast<float>((input.GetKey(KeyCode::D) || input.GetKey(KeyCode::RightArrow)) -
                                     (input.GetKey(KeyCode::A) || input.GetKey(KeyCode::LeftArrow)));
  const float y = static_cast<float>((input.GetKey(KeyCode::W) || input.GetKey(KeyCode::UpArrow)) -
                                     (input.GetKey(KeyCode::S) || input.GetKey(KeyCode::DownArrow)));
  const Vector2 direction(x, y);
  if (direction == Vector2(0.f)) {
    // Queued only while the finger is down, so idle frames send nothing.
    if (stick_ != Stick::Up) input.QueuePointerUp(kKeyboardPointer, stickOrigin_);
    stick_ = Stick::Up;
    return;
  }
  float radius = 0.f;
  Vector2 origin;
  // Read again on each call, but once the finger is down only the radius is used; the lean stays
  // centred on the point first pressed.
  StickGeometry(origin, radius);
  if (stick_ == Stick::Up) {
    // Down first, alone in its frame, so the joystick takes this point as its origin.
    stickOrigin_ = origin;
    input.QueuePointerDown(kKeyboardPointer, stickOrigin_);
    stick_ = Stick::Pressed;
    return;
  }
  // Normalising keeps diagonals from reaching farther: W with D leans by about (0.707, 0.707)
  // times the radius. A zero direction, which cannot be normalised, has already returned above.
  input.QueuePointerMove(kKeyboardPointer, stickOrigin_ + glm::normalize(direction) * radius);
  stick_ = Stick::Leaning;
}

}  // namespace app

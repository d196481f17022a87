#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/TypeInfo.h"

namespace engine {

class Runtime;

enum class KeyCode {
  None = 0,
  Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
  LeftShift = 304,
};
GRENADIER_ENUM(KeyCode, {"None", 0}, {"Backspace", 8}, {"Tab", 9}, {"Return", 13}, {"Escape", 27}, {"Space", 32},
               {"Alpha0", 48}, {"Alpha1", 49}, {"Alpha2", 50}, {"Alpha3", 51}, {"Alpha4", 52}, {"Alpha5", 53},
               {"Alpha6", 54}, {"Alpha7", 55}, {"Alpha8", 56}, {"Alpha9", 57}, {"A", 97}, {"B", 98}, {"C", 99},
               {"D", 100}, {"E", 101}, {"F", 102}, {"G", 103}, {"H", 104}, {"I", 105}, {"J", 106}, {"K", 107},
               {"L", 108}, {"M", 109}, {"N", 110}, {"O", 111}, {"P", 112}, {"Q", 113}, {"R", 114}, {"S", 115},
               {"T", 116}, {"U", 117}, {"V", 118}, {"W", 119}, {"X", 120}, {"Y", 121}, {"Z", 122},
               {"UpArrow", 273}, {"DownArrow", 274}, {"RightArrow", 275}, {"LeftArrow", 276}, {"LeftShift", 304})

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One pointer as this frame sees it. Positions are screen pixels, origin at the bottom left.
struct Touch {
  int fingerId = 0;
  Vector2 position{0.f};
  Vector2 deltaPosition{0.f};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Pointers (touches and the mouse) and keys. Events are queued as they arrive (from the window, a
// test or the autopilot) and become visible together at the next BeginFrame, so every component of a
// frame sees the same snapshot. A pointer that goes down and up within one batch is seen Began in that
// frame and Ended in the next; likewise a key that is pressed and released.
//
// Pointer 0 is also the mouse: its position is mousePosition and its being down is mouse button 0. A
// pointer moved while up (a hovering mouse) only moves mousePosition.
class Input {
 public:
  explicit Input(Runtime& runtime) : runtime_(runtime) {}
  Input(const Input&) = delete;

  // Latches this frame's pointer and key events.
  void BeginFrame();

  void QueuePointerDown(int id, const Vector2& position);
  void QueuePointerMove(int id, const Vector2& position);
  void QueuePointerUp(int id, const Vector2& position);
  void QueueKeyDown(KeyCode key);
  void QueueKeyUp(KeyCode key);
  // Lifts every pointer and key (the window lost focus).
  void QueueReleaseAll();
  // Counts BeginFrame calls: readers that cache what they derive from a snapshot key it by this.
  long long SnapshotSerial() const { return serial_; }

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // The i-th pointer of this frame, in the order they went down; a copy of an empty touch when out of range.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return touches_; }

  Vector3 MousePosition() const { return {mousePosition_, 0.f}; }
  bool GetMouseButton(int button) const { return button == 0 && mouseHeld_; }
  bool GetMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && mouseUp_; }

  bool GetKey(KeyCode key) const { return Has(held_, key); }
  bool GetKeyDown(KeyCode key) const { return Has(down_, key); }
  bool GetKeyUp(KeyCode key) const { return Has(up_, key); }
  bool AnyKey() const { return !held_.empty(); }

  // "Horizontal" (A/D, left/right arrows) and "Vertical" (S/W, down/up arrows): GetAxisRaw is -1, 0 or
  // 1; GetAxis moves towards it at 3 units per second of real time and snaps to 0 when the keys
  // reverse. Any other name logs an error and reads 0.
  float GetAxis(const std::string& axisName) const;
  float GetAxisRaw(const std::string& axisName) const;

 private:
  enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    int id;
    Vector2 position;
    KeyCode key;
  };
  struct Axis {
    float raw = 0.f;
    float value = 0.f;
  };

  static bool Has(const std::vector<KeyCode>& keys, KeyCode key);
  const Axis* FindAxis(const std::string& name) const;
  // The events of this frame's batch that wait for the next one, and the pointers and keys whose
  // later events must wait behind them.
  struct Deferred {
    std::vector<Event> events;
    std::vector<int> pointers;
    std::vector<KeyCode> keys;
  };

  Touch* FindTouch(int id);
  void ApplyPointerEvent(const Event& e, Deferred& deferred);
  void ApplyKeyEvent(const Event& e, Deferred& deferred);
  void UpdateAxes(float dt);

  Runtime& runtime_;
  std::vector<Event> queue_;
  Deferred deferred_;  // BeginFrame's lists, kept for their storage
  std::vector<Touch> touches_;
  std::vector<KeyCode> held_, down_, up_;
  Vector2 mousePosition_{0.f};
  bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
  Axis horizontal_, vertical_;
  long long serial_ = 0;
};

}  // namespace engine

#include "platform/input/Input.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/runtime/Runtime.h"

namespace engine {

namespace {

constexpr float kAxisSensitivity = 3.f;  // units per second towards the pressed direction
constexpr float kAxisGravity = 3.f;      // units per second back to rest

bool Active(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

template <class T>
bool Contains(const std::vector<T>& items, const T& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

bool Input::Has(const std::vector<KeyCode>& keys, KeyCode key) { return Contains(keys, key); }

Touch* Input::FindTouch(int id) {
  for (Touch& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) return Touch{};
  return touches_[index];
}

void Input::QueuePointerDown(int id, const Vector2& position) { queue_.push_back({EventKind::PointerDown, id, position, KeyCode::None}); }
void Input::QueuePointerMove(int id, const Vector2& position) { queue_.push_back({EventKind::PointerMove, id, position, KeyCode::None}); }
void Input::QueuePointerUp(int id, const Vector2& position) { queue_.push_back({EventKind::PointerUp, id, position, KeyCode::None}); }
void Input::QueueKeyDown(KeyCode key) { queue_.push_back({EventKind::KeyDown, 0, Vector2(0.f), key}); }
void Input::QueueKeyUp(KeyCode key) { queue_.push_back({EventKind::KeyUp, 0, Vector2(0.f), key}); }

void Input::QueueReleaseAll() {
  for (const Touch& t : touches_)
    if (Active(t)) QueuePointerUp(t.fingerId, t.position);
  for (KeyCode key : held_) QueueKeyUp(key);
}

void Input::BeginFrame() {
  ++serial_;
  // Last frame's lifted pointers go; the others stand still until an event says otherwise.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](const Touch& t) { return !Active(t); }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2(0.f);
  }
  down_.clear();
  up_.clear();
  mouseDown_ = mouseUp_ = false;

  // An event that would undo, within this frame, what an earlier one of the batch did waits for the
  // next frame, and so does everything after it for the same pointer or key, to keep their order.
  deferred_.events.clear();
  deferred_.pointers.clear();
  deferred_.keys.clear();
  for (const Event& e : queue_) {
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) ApplyKeyEvent(e, deferred_);
    else ApplyPointerEvent(e, deferred_);
  }
  // Swapped, not moved: both lists keep their storage from frame to frame.
  queue_.swap(deferred_.events);
  UpdateAxes(runtime_.time().unscaledDeltaTime);
}

void Input::ApplyPointerEvent(const Event& e, Deferred& deferred) {
  auto defer = [&] {
    deferred.events.push_back(e);
    if (!Contains(deferred.pointers, e.id)) deferred.pointers.push_back(e.id);
  };
  if (Contains(deferred.pointers, e.id)) {
    deferred.events.push_back(e);
    return;
  }
  Touch* t = FindTouch(e.id);
  if (e.kind == EventKind::PointerDown && !t) {
    touches_.push_back({e.id, e.position, Vector2(0.f), TouchPhase::Began});
    if (e.id == 0) mouseHeld_ = mouseDown_ = true;
  } else if (e.kind == EventKind::PointerDown && !Active(*t)) {
    return defer();  // lifted this frame: it goes down again in the next
  } else if (e.kind == EventKind::PointerUp && t && t->phase == TouchPhase::Began) {
    return defer();  // went down this frame: it is lifted in the next
  } else if (t && Active(*t)) {
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
    if (e.kind == EventKind::PointerUp) {
      t->phase = TouchPhase::Ended;
      if (e.id == 0) {
        mouseHeld_ = false;
        mouseUp_ = true;
      }
    } else if (t->phase == TouchPhase::Stationary) {
      t->phase = TouchPhase::Moved;
    }
  }
  if (e.id == 0) mousePosition_ = e.position;
}

void Input::ApplyKeyEvent(const Event& e, Deferred& deferred) {
  const bool down = e.kind == EventKind::KeyDown;
  if (Contains(deferred.keys, e.key)) {
    deferred.events.push_back(e);
  } else if (Contains(down ? up_ : down_, e.key)) {
    // Undoes this frame's press or release: waits for the next frame.
    deferred.events.push_back(e);
    deferred.keys.push_back(e.key);
  } else if (down && !Contains(held_, e.key)) {
    held_.push_back(e.key);
    down_.push_back(e.key);
  } else if (!down && Contains(held_, e.key)) {
    held_.erase(std::find(held_.begin(), held_.end(), e.key));
    up_.push_back(e.key);
  }
}

void Input::UpdateAxes(float dt) {
  auto pressed = [&](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
  horizontal_.raw = (pressed(KeyCode::D, KeyCode::RightArrow) ? 1.f : 0.f) - (pressed(KeyCode::A, KeyCode::LeftArrow) ? 1.f : 0.f);
  vertical_.raw = (pressed(KeyCode::W, KeyCode::UpArrow) ? 1.f : 0.f) - (pressed(KeyCode::S, KeyCode::DownArrow) ? 1.f : 0.f);
  for (Axis* axis : {&horizontal_, &vertical_}) {
    if (axis->raw == 0.f) {
      axis->value = math::MoveTowards(axis->value, 0.f, kAxisGravity * dt);
    } else {
      if (axis->value * axis->raw < 0.f) axis->value = 0.f;  // reversing snaps through rest
      axis->value = math::MoveTowards(axis->value, axis->raw, kAxisSensitivity * dt);
    }
  }
}

const Input::Axis* Input::FindAxis(const std::string& name) const {
  if (name == "Horizontal") return &horizontal_;
  if (name == "Vertical") return &vertical_;
  runtime_.log().LogError(fmt::format("Input axis \"{}\" is not set up", name));
  return nullptr;
}

float Input::GetAxis(const std::string& axisName) const {
  const Axis* axis = FindAxis(axisName);
  return axis ? axis->value : 0.f;
}

float Input::GetAxisRaw(const std::string& axisName) const {
  const Axis* axis = FindAxis(axisName);
  return axis ? axis->raw : 0.f;
}

}  // namespace engine

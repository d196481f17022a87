#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/memory/SmallBlocks.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

GRENADIER_REFLECT(EventSystem) {
  type.Field("clickInterval", &EventSystem::clickInterval).Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
}

namespace {

std::vector<Ref<EventSystem>>& EnabledSystems() {
  static std::vector<Ref<EventSystem>> systems;
  return systems;
}

template <class Handler>
bool Handles(const GameObject& object) {
  for (const auto& c : object.Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  return false;
}

// The nearest object, from `from` up through its parents, with an enabled handler of that kind.
template <class Handler>
GameObject* HandlerObject(GameObject* from) {
  for (GameObject* o = from; o; o = o->Parent())
    if (Handles<Handler>(*o)) return o;
  return nullptr;
}

// Calls every enabled handler of that kind on the object. The handlers are gathered first and each
// is re-checked before its call, since an earlier one may have destroyed or disabled it.
// The handlers of one call, gathered before any runs: the first few in place, so the drag sent every
// frame allocates nothing.
class Handlers {
 public:
  void Add(Component* c) {
    if (size_ < kInline) inline_[size_] = Ref<Component>(c);
    else spill_.emplace_back(c);
    ++size_;
  }
  size_t Size() const { return size_; }
  const Ref<Component>& At(size_t i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }

 private:
  static constexpr size_t kInline = 8;
  Ref<Component> inline_[kInline];
  size_t size_ = 0;
  std::vector<Ref<Component>> spill_;
};

// Calls every enabled handler of that kind on the object. The handlers are gathered first and each
// is re-checked before its call, since an earlier one may have destroyed or disabled it.
template <class Handler, class Call>
void Execute(const Ref<GameObject>& target, Call call, const char* what) {
  GameObject* object = target.Get();
  if (!object) return;
  Handlers handlers;
  for (const auto& c : object->Components())
    if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) handlers.Add(c.get());
  for (size_t i = 0; i < handlers.Size(); ++i) {
    Component* c = handlers.At(i).Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    GuardedCall(*c, what, [&] { call(*dynamic_cast<Handler*>(c)); });
  }
}

// An object and its ancestors, nearest first. Built twice per hover change; a UI tree is shallow,
// so the chain fits in a recycled small block.
using Chain = std::vector<Ref<GameObject>, small_blocks::Allocator<Ref<GameObject>>>;

Chain Ancestry(GameObject* object) {
  Chain chain;
  for (GameObject* o = object; o; o = o->Parent()) chain.emplace_back(o);
  return chain;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

}  // namespace

EventSystem* EventSystem::current() {
  auto& systems = EnabledSystems();
  systems.erase(std::remove(systems.begin(), systems.end(), nullptr), systems.end());
  for (auto it = systems.rbegin(); it != systems.rend(); ++it)
    if ((*it)->IsActiveAndEnabled()) return it->Get();
  return nullptr;
}

void EventSystem::OnEnable() {
  auto& systems = EnabledSystems();
  const Ref<EventSystem> self(this);
  systems.erase(std::remove(systems.begin(), systems.end(), self), systems.end());
  systems.push_back(self);
}

void EventSystem::OnDisable() {
  auto& systems = EnabledSystems();
  systems.erase(std::remove(systems.begin(), systems.end(), Ref<EventSystem>(this)), systems.end());
  // Pointers held over a disabled system are dropped without events: their targets never hear of them.
  pointers_.clear();
}

void EventSystem::Update() {
  if (current() == this) Process();
}

namespace {
// Where a raycast walk stands: the parent's rectangle as laid out, so the tree is laid out once, top-down.
struct RaycastPlacement {
  const RectTransform* parent = nullptr;
  RectTransform::Geometry parentGeometry;
};

bool IsRaycastTarget(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->Type().IsA(Graphic::StaticType())) continue;
    const auto* g = static_cast<const Graphic*>(c.get());
    if (g->Enabled() && g->RaycastTarget()) return true;
  }
  return false;
}

// Appends the canvas's objects under the point, top-most first.
void CanvasHits(const Canvas& canvas, const Vector2& point, std::vector<GameObject*>& hits) {
  const size_t first = hits.size();
  VisitTree(canvas.gameObject(), RaycastPlacement{}, [&](GameObject& o, RaycastPlacement& placement) {
    if (!o.ActiveInHierarchy()) return TreeStep::SkipChildren;
    const auto* group = o.GetComponent<CanvasGroup>();
    if (group && group->Enabled() && !group->BlocksRaycasts()) return TreeStep::SkipChildren;
    const auto* rect = o.GetComponent<RectTransform>();
    RectTransform::Geometry geometry;
    if (rect) {
      geometry = placement.parent ? rect->ChildGeometry(placement.parentGeometry, placement.parent->Pivot())
                                  : rect->RootGeometry();
      if (IsRaycastTarget(o) && rect->Contains(geometry, point)) hits.push_back(&o);
    }
    placement = {rect, geometry};
    return TreeStep::Descend;
  });
  std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());  // walked in drawing order
}
}  // namespace

void EventSystem::RaycastInto(const Vector2& screenPosition, std::vector<GameObject*>& hits) const {
  hits.clear();
  Canvas::AllCanvases(canvases_);
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    const Canvas& canvas = **it;
    const auto* rootRect = canvas.GetComponent<RectTransform>();
    if (!rootRect || rootRect->ParentRect()) continue;  // a nested canvas is walked with its root
    CanvasHits(canvas, canvas.ScreenToCanvas(screenPosition), hits);
  }
}

std::vector<GameObject*> EventSystem::RaycastAll(const Vector2& screenPosition) const {
  std::vector<GameObject*> hits;
  RaycastInto(screenPosition, hits);
  return hits;
}

GameObject* EventSystem::Raycast(const Vector2& screenPosition) const {
  RaycastInto(screenPosition, hits_);
  return hits_.empty() ? nullptr : hits_.front();
}

Vector2 EventSystem::ScreenCenterOf(const RectTransform& rect) {
  Vector2 corners[4];
  rect.GetCanvasCorners(corners);
  const Vector2 centre = (corners[0] + corners[2]) * 0.5f;
  const Canvas* canvas = rect.RootCanvas();
  return canvas ? canvas->CanvasToScreen(centre) : centre;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const Pointer& p : pointers_)
    if (p.data.pointerId == pointerId) return static_cast<bool>(p.data.pointerEnter);
  return false;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.data.pointerId == id) return p;
  pointers_.emplace_back();
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

void EventSystem::Process() {
  const Input& input = runtime().input();
  if (input.SnapshotSerial() == processedSnapshot_) return;
  processedSnapshot_ = input.SnapshotSerial();

  for (Pointer& p : pointers_) p.seen = false;
  // A copy, since handlers may queue more input; kept in a member that keeps its capacity (taken out
  // while in use, should a handler make the system process again).
  std::vector<Touch> touches;
  touches.swap(touches_);
  touches.assign(input.Touches().begin(), input.Touches().end());
  for (const Touch& touch : touches) {
    // Handlers may add pointers, so the state is found again after every call that reaches them.
    int id = touch.fingerId;
    auto state = [this, id]() -> Pointer& { return PointerFor(id); };
    state().seen = true;
    if (touch.phase == TouchPhase::Began) {
      if (state().down || state().click) Release(state(), false);
      state().data.delta = Vector2(0.f);
      state().data.position = touch.position;
      Press(state());
    } else if (Live(touch)) {
      state().data.delta = touch.position - state().data.position;
      state().data.position = touch.position;
      Hover(state(), Raycast(touch.position));
      if (touch.phase == TouchPhase::Moved && state().drag) {
        const PointerEventData data = state().data;
        Execute<IDragHandler>(state().drag, [&](IDragHandler& h) { h.OnDrag(data); }, "OnDrag");
      }
    } else {
      state().data.delta = touch.position - state().data.position;
      state().data.position = touch.position;
      Release(state(), touch.phase == TouchPhase::Ended);
    }
  }
  // Pointers that vanished without being lifted are cancelled.
  for (size_t i = 0; i < pointers_.size(); ++i)
    if (!pointers_[i].seen) Release(pointers_[i], false);
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return !p.seen; }),
                  pointers_.end());
  for (Touch t : touches)
    if (!Live(t))
      pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                     [&](const Pointer& p) { return p.data.pointerId == t.fingerId; }),
                      pointers_.end());
  touches.clear();
  touches_.swap(touches);

  if (sendNavigationEvents && selected_) {
    const std::pair<KeyCode, MoveDirection> keys[] = {{KeyCode::LeftArrow, MoveDirection::Left},
                                                      {KeyCode::UpArrow, MoveDirection::Up},
                                                      {KeyCode::RightArrow, MoveDirection::Right},
                                                      {KeyCode::DownArrow, MoveDirection::Down}};
    for (const auto& [key, direction] : keys)
      if (input.GetKeyDown(key)) Move(direction);
  }
}

void EventSystem::Move(MoveDirection direction) {
  static const Vector2 vectors[] = {{-1.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {0.f, -1.f}, {0.f, 0.f}};
  const AxisEventData data{direction, vectors[static_cast<int>(direction)]};
  Execute<IMoveHandler>(selected_, [&](IMoveHandler& h) { h.OnMove(data); }, "OnMove");
}

void EventSystem::Hover(Pointer& pointer, GameObject* hit) {
  if (pointer.data.pointerEnter.Get() == hit) return;
  const Chain before = Ancestry(pointer.data.pointerEnter.Get());
  const Chain after = Ancestry(hit);
  pointer.data.pointerEnter = hit;
  const PointerEventData data = pointer.data;
  auto contains = [](const Chain& chain, const Ref<GameObject>& o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
  };
  // Leaving and entering stop at the common ancestor: it was under the pointer and still is.
  for (const Ref<GameObject>& o : before)
    if (o && !contains(after, o))
      Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); }, "OnPointerExit");
  for (const Ref<GameObject>& o : after)
    if (o && !contains(before, o))
      Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); }, "OnPointerEnter");
}

void EventSystem::Press(Pointer& pointer) {
  const int id = pointer.data.pointerId;
  GameObject* hit = Raycast(pointer.data.position);
  Hover(pointer, hit);
  Pointer& p = PointerFor(id);
  hit = p.data.pointerEnter.Get();  // an enter handler may have removed it
  GameObject* down = HandlerObject<IPointerDownHandler>(hit);
  GameObject* click = HandlerObject<IPointerClickHandler>(hit);
  GameObject* pressed = down ? down : click;
  const double now = runtime().time().unscaledTime;
  if (pressed && lastPress_.Get() == pressed && now - lastPressTime_ < clickInterval) ++clickCount_;
  else clickCount_ = 1;
  lastPress_ = pressed;
  lastPressTime_ = now;

  p.data.pressPosition = p.data.position;
  p.data.clickCount = clickCount_;
  p.data.clickTime = now;
  p.data.pointerPress = pressed;
  p.down = down;
  p.click = click;
  p.up = HandlerObject<IPointerUpHandler>(hit);
  p.drag = HandlerObject<IDragHandler>(hit);
  selected_ = pressed;
  const PointerEventData data = p.data;
  const Ref<GameObject> target = p.down;
  Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); }, "OnPointerDown");
}

void EventSystem::Release(Pointer& pointer, bool completed) {
  const int id = pointer.data.pointerId;
  const PointerEventData data = pointer.data;
  const Ref<GameObject> up = pointer.up, click = pointer.click;
  pointer.down = pointer.up = pointer.click = pointer.drag = nullptr;
  Execute<IPointerUpHandler>(up, [&](IPointerUpHandler& h) { h.OnPointerUp(data); }, "OnPointerUp");
  if (completed && click && HandlerObject<IPointerClickHandler>(Raycast(data.position)) == click.Get())
    Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); }, "OnPointerClick");
  Hover(PointerFor(id), nullptr);  // a lifted pointer is over nothing
  PointerFor(id).data.pointerPress = nullptr;
}

}  // namespace engine

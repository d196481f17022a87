/*
 * Turns queued requests into messages that move along a series of poses. Add only stores a
 * request; Update later takes one, gets an item from the pool or the template, fills it, appends
 * it to activeItems and lets MoveAll step the visible items. The front of activeItems is the
 * oldest message, and messages leave for idleItems from that end, here as well as in UIPopTipItem.
 */
#include "ui/UIPopTip.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "ui/UIPopTipItem.h"

namespace game {

GRENADIER_REFLECT_STRUCT_NAMED(UIPopTip::StepInfo, UIPopTip_StepInfo) {
  type.Field("alpha", &UIPopTip::StepInfo::alpha)
      .Field("scale", &UIPopTip::StepInfo::scale)
      .Field("offset", &UIPopTip::StepInfo::offset)
      .Field("stayTime", &UIPopTip::StepInfo::stayTime);
}

GRENADIER_REFLECT(UIPopTip) {
  type.Field("addTime", &UIPopTip::addTime)
      .Field("stayTime", &UIPopTip::stayTime)
      .Field("timeStep", &UIPopTip::timeStep)
      .Field("stepInfos", &UIPopTip::stepInfos)
      .Field("popTipItemPrefab", &UIPopTip::popTipItemPrefab)
      .Operation("Clear", &UIPopTip::Clear);
}

void UIPopTip::Awake() { rectTransform = GetComponent<engine::RectTransform>(); }

void UIPopTip::Add(PopTipType type, std::shared_ptr<const PopTipContent> value) {
  infos.push_back({type, std::move(value)});
}

void UIPopTip::AddPureText(const std::string& text) {
  Add(PopTipType::PureText, std::make_shared<const PopTipContent>(PopTipContent::Text(text)));
}

void UIPopTip::Clear() {
  for (const engine::Ref<UIPopTipItem>& item : activeItems)
    if (UIPopTipItem* i = item.Get()) runtime().Destroy(i->gameObject());
  activeItems.clear();
  infos.clear();
}

UIPopTipItem* UIPopTip::TakeItem() {
  while (!idleItems.empty()) {
    UIPopTipItem* pooled = idleItems.front().Get();
    idleItems.pop_front();
    if (pooled) return pooled;  // a pooled message destroyed from outside is skipped
  }
  const engine::GameObject* original = popTipItemPrefab.Get();
  if (!original) return nullptr;
  // Created directly under this object, because an item looks for its column on its parent.
  return runtime().Instantiate(*original, &transform()).GetComponent<UIPopTipItem>();
}

void UIPopTip::Update() {
  // The timer counts only while a request waits, so quiet time earns nothing towards the next
  // entry.
  if (infos.empty()) return;
  addTimer += runtime().time().deltaTime;
  if (addTimer < addTime) return;
  addTimer = 0.f;
  Info info = std::move(infos.front());
  infos.pop_front();
  // The request is already off the queue, so a column that is not set up drops its requests
  // instead of piling them up. The error is logged once per column.
  if (stepInfos.size() < 2 || !popTipItemPrefab) {
    if (!reportedSetup)
      runtime().log().LogError("UIPopTip \"" + gameObject().Name() +
                               "\" needs two poses or more and a popTipItemPrefab with a UIPopTipItem");
    reportedSetup = true;
    return;
  }
  UIPopTipItem* item = TakeItem();
  if (!item) return;
  const engine::Ref<UIPopTipItem> ref(item);
  if (AudioData* audio = item->audioIn.Get()) audio->Play();
  item->SetValue(std::move(info.value));
  // A reused item still has its former kind when SetValue redraws it; this call redraws it with
  // the right one.
  item->SetType(info.type);
  // Reset puts the item at pose 0 and MoveAll sends it on towards pose 1 in the same frame, which
  // is why a column needs at least two poses.
  item->Reset();
  item->isActive = true;
  activeItems.push_back(ref);
  MoveAll();
}

void UIPopTip::MoveAll() {
  // Step may reach game code (tween events): the queue is walked over a copy of its refs.
  const std::deque<engine::Ref<UIPopTipItem>> visible = activeItems;
  for (const engine::Ref<UIPopTipItem>& item : visible)
    if (UIPopTipItem* i = item.Get()) i->Step();
  if (activeItems.empty()) return;
  UIPopTipItem* oldest = activeItems.front().Get();
  // With 4 poses, a message goes to step 1 on its own entry and to steps 2 and 3 on the next two,
  // then leaves at 3.
  if (oldest && oldest->step == static_cast<int>(stepInfos.size()) - 1) {
    activeItems.pop_front();
    oldest->isActive = false;
    // Pooled while its last move is only starting. Reuse takes from the front, so the item that
    // has been idle longest goes first.
    idleItems.emplace_back(oldest);
  }
}

}  // namespace game

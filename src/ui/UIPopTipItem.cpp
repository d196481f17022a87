/*
 * Draws one message and moves it through its column's poses with up to three tweens. The column
 * sets content and kind, calls Reset, then Step for each entry; between entries, Update counts the
 * time at the current pose and calls Out when it runs over. Poses and move time are read from the
 * column at each call, so changes there take effect from the next move.
 */
#include "ui/UIPopTipItem.h"

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Localization.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenPosition.h"
#include "tween/TweenScale.h"
#include "ui/LocalizedFormat.h"
#include "ui/UIPopTip.h"

namespace game {

GRENADIER_REFLECT(UIPopTipItem) {
  type.Field("text", &UIPopTipItem::text)
      .Field("audioIn", &UIPopTipItem::audioIn)
      .Field("step", &UIPopTipItem::step)
      .Field("isActive", &UIPopTipItem::isActive);
}

namespace {

// "LEVEL n STARTS", or the current language's sentence for it when its table has one.
std::string LevelStarts(int level) {
  const std::string number = std::to_string(level);
  if (!engine::Runtime::Current().localization().HasTerm("Level Starts")) return "LEVEL " + number + " STARTS";
  return LocalizedFormat("Level Starts", number);
}

}  // namespace

void UIPopTipItem::Awake() {
  // The column is looked for on the direct parent only. Without one, Step, Out and Update do
  // nothing.
  if (engine::GameObject* parent = gameObject().Parent()) popTip = parent->GetComponent<UIPopTip>();
  tweenAlpha = GetComponent<TweenAlpha>();
  tweenScale = GetComponent<TweenScale>();
  tweenPosition = GetComponent<TweenPosition>();
}

UIPopTip* UIPopTipItem::Column() { return popTip.Get(); }

void UIPopTipItem::SetValue(std::shared_ptr<const PopTipContent> content) {
  value = std::move(content);
  UpdateContent();
}

void UIPopTipItem::SetType(PopTipType kind) {
  type = kind;
  UpdateContent();
}

// Both setters end here, so the label is right once both have run, in either order. While the kind
// is None the label is left alone.
void UIPopTipItem::UpdateContent() {
  engine::Text* label = text.Get();
  if (!label || type == PopTipType::None) return;
  if (type == PopTipType::Level) {
    const std::optional<int> level = value ? value->Int("level") : std::nullopt;
    // Content that is missing or has no level clears the label, so a reused item does not keep its
    // former text.
    label->SetText(level ? LevelStarts(*level) : "");
  } else if (type == PopTipType::PureText) {
    label->SetText(value ? value->TextOf("text").value_or("") : "");
  }
}

void UIPopTipItem::Reset() {
  const UIPopTip* column = Column();
  if (column && !column->stepInfos.empty()) {
    const UIPopTip::StepInfo& first = column->stepInfos.front();
    if (TweenAlpha* alpha = tweenAlpha.Get()) {
      alpha->valueOut = first.alpha;
      alpha->ForceSetState(false);
    }
    if (TweenPosition* position = tweenPosition.Get()) {
      position->valueOut = engine::Vector3(first.offset, 0.f);
      position->ForceSetState(false);
    }
    if (TweenScale* scale = tweenScale.Get()) {
      // Scale 0 instead of the first pose's own scale: the item has no size until its first Step,
      // whatever the pose's alpha.
      scale->valueOut = engine::Vector3(0.f);
      scale->ForceSetState(false);
    }
  }
  step = 0;
}

void UIPopTipItem::Step() {
  const UIPopTip* column = Column();
  if (!column || step < 0 || step + 1 >= static_cast<int>(column->stepInfos.size())) return;  // at the last pose
  // With 4 poses, step 2 leads from pose 2 to pose 3; at step 3 the check above has already
  // returned, which keeps the second index in range.
  const UIPopTip::StepInfo& a = column->stepInfos[static_cast<size_t>(step)];
  const UIPopTip::StepInfo& b = column->stepInfos[static_cast<size_t>(step) + 1];
  const float time = column->timeStep;
  // Turns empty if game code reached through a tween destroys this item, so it is checked after
  // each tween before members are used again.
  const engine::Ref<UIPopTipItem> self(this);
  if (TweenAlpha* alpha = tweenAlpha.Get()) {
    alpha->valueOut = a.alpha;
    alpha->valueIn = b.alpha;
    alpha->timeIn = time;
    alpha->ForceIn();
  }
  if (!self) return;
  if (TweenPosition* position = tweenPosition.Get()) {
    position->valueOut = engine::Vector3(a.offset, 0.f);
    position->valueIn = engine::Vector3(b.offset, 0.f);
    position->timeIn = time;
    // Put in its out state first, so that In sets off from the offset of pose a and not from where
    // an unfinished move had got to.
    position->ForceSetState(false);
    position->In();
  }
  if (!self) return;
  if (TweenScale* scale = tweenScale.Get()) {
    scale->valueOut = engine::Vector3(a.scale);
    scale->valueIn = engine::Vector3(b.scale);
    scale->timeIn = time;
    scale->ForceIn();
  }
  if (!self) return;
  // The stay time counts from the start of the move: with a timeStep of 0.3 and a stayTime of 1,
  // the message rests in place for about 0.7 s.
  stayTimer = 0.f;
  ++step;
}

void UIPopTipItem::Out() {
  const UIPopTip* column = Column();
  if (!column || step < 0 || step >= static_cast<int>(column->stepInfos.size())) return;
  const UIPopTip::StepInfo& pose = column->stepInfos[static_cast<size_t>(step)];
  const float time = column->timeStep;
  const int poses = static_cast<int>(column->stepInfos.size());
  const engine::Ref<UIPopTipItem> self(this);
  if (TweenAlpha* alpha = tweenAlpha.Get()) {
    alpha->valueIn = pose.alpha;
    alpha->valueOut = 0.f;
    alpha->timeOut = time;
    alpha->ForceOut();
  }
  if (!self) return;
  if (TweenScale* scale = tweenScale.Get()) {
    scale->valueIn = engine::Vector3(pose.scale);
    // Shrinks to half the pose's scale while fading: 1.2 goes to 0.6. The position tween is not
    // touched.
    scale->valueOut = engine::Vector3(pose.scale * 0.5f);
    scale->timeOut = time;
    scale->ForceOut();
  }
  if (!self) return;
  // With 4 poses this gives step 2, from which one more Step leads to the last pose.
  step = poses - 2;
}

void UIPopTipItem::Update() {
  // Pooled items stop here, so they count no time and cannot push another message out of the
  // queue.
  if (!isActive) return;
  UIPopTip* column = Column();
  if (!column || step < 0 || step >= static_cast<int>(column->stepInfos.size())) return;
  stayTimer += runtime().time().deltaTime;
  // The time must exceed stayTime: with a stayTime of 0, the message goes on the first update in
  // which scaled time has passed.
  if (stayTimer <= column->stepInfos[static_cast<size_t>(step)].stayTime) return;
  // Out can reach game code, so the column is looked up again through this ref before its queues
  // are used.
  const engine::Ref<UIPopTip> owner(column);
  Out();
  isActive = false;
  // The oldest visible message leaves the queue: with stay times that do not grow from pose to pose,
  // that is the one timing out first.
  if (UIPopTip* c = owner.Get(); c && !c->activeItems.empty()) {
    engine::Ref<UIPopTipItem> oldest = c->activeItems.front();
    c->activeItems.pop_front();
    if (oldest) {
      oldest->isActive = false;
      c->idleItems.push_back(oldest);
    }
  }
}

}  // namespace game

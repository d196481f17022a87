#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/ui/RectTransform.h"
#include "ui/PopTipContent.h"
#include "ui/PopTipType.h"

namespace game {

class UIPopTipItem;

// A column of short messages: requests wait in a queue and enter at most one per `addTime`
// (scaled time); each entry moves every visible message one pose further along `stepInfos`, and a
// message that reaches the last pose, or rests longer than its pose's stayTime, goes back to a pool
// of message objects for reuse. A column needs two poses or more and a message template.
class UIPopTip : public engine::Component {
  GRENADIER_OBJECT(UIPopTip, engine::Component)

 public:
  struct Info {
    PopTipType type = PopTipType::None;
    std::shared_ptr<const PopTipContent> value;
  };
  struct StepInfo {
    GRENADIER_STRUCT(StepInfo)
    float alpha = 1.f;
    float scale = 1.f;
    engine::Vector2 offset{0.f};
    float stayTime = 0.f;
  };

  float addTime = 0.f;
  float stayTime = 0.f;
  float timeStep = 0.f;
  std::vector<StepInfo> stepInfos;
  engine::Ref<engine::GameObject> popTipItemPrefab;
  std::deque<Info> infos;
  std::deque<engine::Ref<UIPopTipItem>> activeItems;
  std::deque<engine::Ref<UIPopTipItem>> idleItems;

  void Add(PopTipType type, std::shared_ptr<const PopTipContent> value);
  void AddPureText(const std::string& text);
  // Removes the visible messages at once and drops the waiting requests; pooled messages stay.
  void Clear();
  void MoveAll();

  void Awake() override;
  void Update() override;

 private:
  UIPopTipItem* TakeItem();

  float addTimer = 0.f;
  engine::Ref<engine::RectTransform> rectTransform;
  bool reportedSetup = false;
};

}  // namespace game

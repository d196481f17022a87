#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// The standard easing curves. Designers write them by name ("OutCubic").
enum class Ease {
  Linear = 0,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// The eased progress for a normalised time t. Exactly 0 at t <= 0 and exactly 1 at t >= 1; in between
// elastic and back curves may leave [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace engine

#include "platform/object/TypeInfo.h"

namespace engine {
GRENADIER_ENUM(Ease, {"Linear", 0}, {"InSine", 1}, {"OutSine", 2}, {"InOutSine", 3}, {"InQuad", 4},
               {"OutQuad", 5}, {"InOutQuad", 6}, {"InCubic", 7}, {"OutCubic", 8}, {"InOutCubic", 9},
               {"InQuart", 10}, {"OutQuart", 11}, {"InOutQuart", 12}, {"InQuint", 13}, {"OutQuint", 14},
               {"InOutQuint", 15}, {"InExpo", 16}, {"OutExpo", 17}, {"InOutExpo", 18}, {"InCirc", 19},
               {"OutCirc", 20}, {"InOutCirc", 21}, {"InElastic", 22}, {"OutElastic", 23},
               {"InOutElastic", 24}, {"InBack", 25}, {"OutBack", 26}, {"InOutBack", 27}, {"InBounce", 28},
               {"OutBounce", 29}, {"InOutBounce", 30})
}  // namespace engine

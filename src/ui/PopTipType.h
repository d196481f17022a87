#pragma once

#include "platform/object/Codecs.h"

namespace game {

// The kinds of pop-tip message.
enum class PopTipType { None = 0, PureText = 1, Level = 2 };
GRENADIER_ENUM(PopTipType, {"None", 0}, {"PureText", 1}, {"Level", 2})

}  // namespace game

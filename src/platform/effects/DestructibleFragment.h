#pragma once

#include "platform/object/Component.h"

namespace engine {

// Marks a pre-cut piece of a destructible building while it is part of the building. The game removes
// it when the piece breaks loose; `fragmentIndex` names the piece within its building's cut.
class DestructibleFragment : public Component {
  GRENADIER_OBJECT(DestructibleFragment, Component)

 public:
  int fragmentIndex = 0;
};

}  // namespace engine

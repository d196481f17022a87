#pragma once

#include <string>

#include "platform/object/Component.h"

namespace game {

// Shows a localisation term on the UI text of its object, in the current language, each time the
// object is enabled (a page coming in shows the language of the moment). The content check makes
// sure every term written here has an entry in every language the game ships.
class UILocalizedText : public engine::Component {
  GRENADIER_OBJECT(UILocalizedText, engine::Component)

 public:
  std::string term;
  bool upper = false;

  void OnEnable() override;
  void Refresh();
};

}  // namespace game

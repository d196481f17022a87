#pragma once

#include <string>

#include "platform/content/DataAsset.h"

namespace game {

// Designer data kept whole in the save-file store under "Player Data". No gameplay reads it: the
// currency in play is the preference "Coin".
class PlayerData : public engine::DataAsset {
  GRENADIER_OBJECT(PlayerData, engine::DataAsset)

 public:
  static const std::string kSaveKey;  // "Player Data"

  int money = 0;

  void Save();
  // Applies the saved document when there is one; otherwise (or when the store cannot answer, or
  // the document cannot be read) leaves this object as it is. Saved fields this build does not know
  // are reported and skipped. A document not taken whole is set aside before the next Save.
  void Load();
  void Reset();
};

}  // namespace game

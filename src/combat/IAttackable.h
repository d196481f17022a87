#pragma once

namespace game {

class Player;

// Something the soldier can attack. The soldier's attack area collects these; enemies and fragments
// have a health property of the same shape but are addressed by their own types.
class IAttackable {
 public:
  virtual ~IAttackable() = default;
  virtual void GetAttacked(Player& character) = 0;
  virtual int HP() const = 0;
  virtual void SetHP(int value) = 0;
};

}  // namespace game

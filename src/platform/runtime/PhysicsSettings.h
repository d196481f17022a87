#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/TypeInfo.h"

namespace engine {

// What content/physics.json sets: layer names, which layer pairs never collide, and gravity.
// {"layers": {"8": "Enemy", ...}, "ignoreCollisions": [["Debris", "Player"]], "gravity": [0, -9.81, 0]}
class PhysicsSettings {
 public:
  PhysicsSettings();
  // Errors are added to the list; what failed keeps its default.
  void Load(const Json& document, const std::string& file, std::vector<ContentError>& errors);

  int NameToLayer(const std::string& name) const;   // -1 when unknown
  const std::string& LayerToName(int layer) const;  // "" when unnamed
  std::uint32_t GetMask(const std::vector<std::string>& names) const;
  bool Collide(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }
  void SetIgnoreCollision(int a, int b, bool ignore);
  std::uint32_t CollisionMask(int layer) const { return matrix_[layer & 31]; }
  Vector3 Gravity() const { return gravity_; }
  void SetGravity(const Vector3& gravity) { gravity_ = gravity; }

 private:
  std::array<std::string, 32> names_;
  std::array<std::uint32_t, 32> matrix_;
  Vector3 gravity_{0.f, -9.81f, 0.f};
};

}  // namespace engine

#include "combat/CombatTestSupport.h"

#include "platform/physics/BoxCollider.h"

namespace combat_test {

engine::GameObject& CombatTest::Box(const std::string& name, const engine::Vector3& position,
                                    const engine::Vector3& size, const std::string& layer) {
  engine::GameObject& box = runtime->CreateGameObject(name);
  box.SetLayer(Layer(layer));
  box.transform().SetPosition(position);
  box.AddComponent<engine::BoxCollider>().SetSize(size);
  return box;
}

}  // namespace combat_test

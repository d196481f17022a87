#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/LayerMask.h"

namespace engine {
class Collider;
}

namespace game {

// A trigger relay: contacts of colliders on the layers of `layerMask` are forwarded as events that
// the scene binds to handlers such as Player.OnEnemyIn or Enemy.OnPlayerIn.
class ColliderTriggerEventReceiver : public engine::Component {
  GRENADIER_OBJECT(ColliderTriggerEventReceiver, engine::Component)

 public:
  // A designer-wired event with one collider argument, written like an event list:
  // [{"target": "#soldier", "call": "Player.OnEnemyIn"}]. The callable operations are those that
  // classes register with Register (the reflection table names only parameterless ones).
  class TriggerEvent {
   public:
    using Handler = std::function<void(engine::Component&, engine::Collider&)>;
    struct Action {
      engine::Ref<engine::Component> target;
      const Handler* handler = nullptr;
      std::string call;
    };

    template <class C>
    static void Register(const std::string& operation, void (C::*method)(engine::Collider&)) {
      Registry()[C::StaticType().Name() + "." + operation] = {
          &C::StaticType(), [method](engine::Component& self, engine::Collider& c) { (static_cast<C&>(self).*method)(c); }};
    }
    struct Entry {
      const engine::TypeInfo* type = nullptr;
      Handler handler;
    };
    static const Entry* Find(const std::string& call);

    void AddAction(engine::Component& target, const std::string& call);
    void AddListener(std::function<void(engine::Collider&)> listener) { listeners_.push_back(std::move(listener)); }
    const std::vector<Action>& Actions() const { return actions_; }

    // Calls each action whose target still exists, in order, then the code listeners.
    void Invoke(engine::Collider& collider) const;

   private:
    friend struct engine::Codec<TriggerEvent>;
    static std::map<std::string, Entry>& Registry();
    std::vector<Action> actions_;
    std::vector<std::function<void(engine::Collider&)>> listeners_;
  };

  engine::LayerMask layerMask{0xffffffffu};
  TriggerEvent onTriggerEnter;
  TriggerEvent onTriggerExit;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game

namespace engine {

template <>
struct Codec<game::ColliderTriggerEventReceiver::TriggerEvent> {
  using Event = game::ColliderTriggerEventReceiver::TriggerEvent;
  static void Load(const Json& j, Event& event, LoadContext& ctx);
  static Json Save(const Event& event);
  static void Copy(const Event& s, Event& d, const CloneMap& map);
};

}  // namespace engine

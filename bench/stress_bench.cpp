// The worst level the game builds, side by side with the same bodies in a bare Bullet world: 50
// buildings of 5 x 5 x 4 kinematic fragments, 200 enemies (kinematic capsule, detection trigger
// sphere of radius 8, a sight ray every 0.1 s towards the player while it is inside), a player
// circling at 10 units/s, 500 debris cubes dropped on the roofs; 50 Hz, 60 warm-up frames, then 600.
// Each variant runs ours and bare interleaved, three rounds, and reports per-frame medians and means
// of the steady frames, the first 120 frames apart (the load stutter), heap allocations per steady
// frame and the last frame that allocated at all, and the time to make the scene and step its first
// frame (bare Bullet builds its world as the scene is made, ours in the first frame). Allocations are
// counted through a replaced operator new and Bullet's allocator hook: for ours the engine's own,
// which recycles Bullet's small blocks; for bare a counting one. "ours_physics" is our frame without
// the runtime's update passes (scripts called directly, then the physics step).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "support/Allocations.h"

namespace {
// The allocations bare Bullet makes through its allocator hook, which bypasses operator new.
std::atomic<long long> bulletAllocations{0};
// The heap allocations bypassing operator new: bare Bullet's hook's, and the engine's small blocks'
// (Bullet's through the engine's hook, the objects' and components').
long long BulletAllocations() { return bulletAllocations.load() + engine::small_blocks::HeapAllocations(); }
// Every heap allocation: operator new's, the small blocks' (both counted by the support library) and
// bare Bullet's.
long long Allocations() { return bench::Allocations() + bulletAllocations.load(); }
}  // namespace

using namespace engine;

namespace {

// Hook given to bare Bullet. It takes from malloc, not operator new, so a block counts once in
// Allocations(). Relaxed order is enough because only the total is read.
void* CountedAlloc(size_t size) {
  bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
// Pairs with CountedAlloc: both hooks are installed together, so a block from malloc goes back
// through free.
void CountedFree(void* p) { std::free(p); }

constexpr float kStep = 0.02f;
constexpr int kWarmup = 60, kFrames = 600, kRounds = 3;
constexpr float kRadius = 60.f, kSpeed = 10.f;
// Five steps of 0.02 s make one period. Their float sum can end just below 0.1, and kEps keeps the
// timer from slipping to a sixth step.
constexpr float kPeriod = 0.1f, kEps = 1e-4f;
// Offsets from the feet, which stand at y 0: where an enemy's ray starts and where on the player
// it aims.
const Vector3 kHead{0, 1.6f, 0}, kChest{0, 1.f, 0};

// Layers: world (ground, fragments), debris, enemies, player, detection areas.
constexpr int kWorld = 8, kDebris = 9, kEnemy = 10, kPlayer = 11, kArea = 12;

// How the fragments are made: kinematic bodies that may sleep, plain static boxes, or kinematic
// bodies kept awake in each frame.
enum class Variant { Full, StaticFragments, FragmentsAwake };

// Centre of a building on the ground plane.
struct Site {
  float x, z;
};
// Ten columns by five rows, 15 apart and centred on the origin: i = 0 gives (-67.5, -30), i = 49
// gives (67.5, 30). The row relies on i / 10 being an integer division.
std::vector<Site> Sites() {
  std::vector<Site> sites;
  for (int i = 0; i < 50; ++i) sites.push_back({(i % 10 - 4.5f) * 15.f, (i / 10 - 2.f) * 15.f});
  return sites;
}
// Twenty columns by ten rows, 7.5 apart, from (-71.25, -33.75) to (71.25, 33.75). The y of 0 is
// the height of the feet, not of the capsule's centre.
Vector3 EnemySpot(int i) { return {(i % 20 - 9.5f) * 7.5f, 0.f, (i / 20 - 4.5f) * 7.5f}; }
// Draws the site, x, y and z in a fixed order, so two generators with the same seed give both
// scenes the same drops. A side offset of at most 2.25 keeps a cube of half size 0.25 within the
// roof's half width of 2.5, and the lowest height, 5, is above the roof at 4.
template <class Rng>
Vector3 DebrisDrop(Rng& rng, const std::vector<Site>& sites) {
  std::uniform_int_distribution<int> site(0, static_cast<int>(sites.size()) - 1);
  std::uniform_real_distribution<float> side(-2.25f, 2.25f), height(5.f, 15.f);
  const Site& s = sites[static_cast<size_t>(site(rng))];
  const float x = side(rng), y = height(rng), z = side(rng);
  return {s.x + x, y, s.z + z};
}
Vector3 PlayerAt(float angle) { return {kRadius * std::cos(angle), 0.f, kRadius * std::sin(angle)}; }

// What both sides count, to show they did the same work.
struct Tally {
  long long rays = 0, hits = 0, shots = 0;
};

// Sight logic shared by both sides: a timer, a ray while the player is inside, turning while in sight.
struct Sight {
  // The scene sets inside from its trigger contacts. Tick sets sight, which keeps the last ray's
  // answer until the next one is due.
  bool inside = false, sight = false;
  float timer = 0.f, fire = 0.f;
  // Each call casts at most one ray and fires at most one shot. With steps of 0.02 and the player
  // inside from the start, the first ray goes out on call 5. If it hits, fire starts counting in
  // that same call and reaches 0.1 on call 9, the first shot.
  template <class Cast>
  void Tick(float dt, Tally& tally, Cast&& castHitsPlayer) {
    timer += dt;
    if (timer >= kPeriod - kEps) {
      // Subtracting the period instead of zeroing the timer keeps the remainder, so the rate does
      // not drift.
      timer -= kPeriod;
      // Cleared before inside is tested, so an enemy whose player has left loses sight when the
      // next ray would be due, not at once.
      sight = false;
      if (inside) {
        ++tally.rays;
        sight = castHitsPlayer();
        tally.hits += sight;
      }
    }
    if (sight) {
      // The fire timer is not reset when sight is lost; it resumes from where it stopped.
      fire += dt;
      if (fire >= kPeriod - kEps) {
        fire -= kPeriod;
        ++tally.shots;
      }
    }
  }
};

// Turns the fraction t of the way towards the target about the vertical axis only. Closer than
// 0.001 units on the ground there is no usable direction, so the rotation is kept. Callers pass 3
// * 0.02 = 0.06, which is 6% of the remaining turn per step.
Quaternion TurnTowards(const Quaternion& now, const Vector3& from, const Vector3& to, float t) {
  Vector3 dir = to - from;
  dir.y = 0.f;
  if (glm::dot(dir, dir) <= 1e-6f) return now;
  return glm::slerp(now, math::LookRotation(dir), t);
}

// ---------------------------------------------------------------- ours

Tally oursTally;

// Advances by the constant step, not by the runtime's clock, so it follows the same path as
// BareScene::Frame: 10 / 60 * 0.02 = 0.0033 radians per call, added before the move.
class StressPlayer : public Component {
  GRENADIER_OBJECT(StressPlayer, Component)
 public:
  float angle = 0.f;
  void FixedUpdate() override {
    angle += kSpeed / kRadius * kStep;
    transform().SetPosition(PlayerAt(angle));
  }
};
GRENADIER_REFLECT(StressPlayer) {}

// Trigger events keep sight.inside current, and FixedUpdate spends it on rays and turning. The
// trigger sphere sits on a child object, so this relies on its events reaching the enemy that
// carries the body.
class StressEnemy : public Component {
  GRENADIER_OBJECT(StressEnemy, Component)
 public:
  // Assigned by AddEnemies. While it is empty no collider matches it, so inside stays false and
  // the code that dereferences it is not reached.
  Ref<GameObject> player;
  Sight sight;
  void OnTriggerEnter(Collider& other) override {
    if (&other.gameObject() == player.Get()) sight.inside = true;
  }
  void OnTriggerExit(Collider& other) override {
    if (&other.gameObject() == player.Get()) sight.inside = false;
  }
  // Takes its step from kStep, so it gives the same result whether the runtime calls it or
  // OursScene::Frame does so directly.
  void FixedUpdate() override {
    const float dt = kStep;
    const Vector3 at = transform().Position();
    sight.Tick(dt, oursTally, [&] {
      const Vector3 from = at + kHead, to = player->transform().Position() + kChest;
      // Only the world and player layers are tested, so the enemy's own capsule and the debris
      // cannot block the view, while a fragment in between becomes the closest hit and hides the
      // player. The ray ends on the axis of the player's capsule and so has to cross its surface.
      const auto hit = runtime().physics().Raycast(from, to - from, glm::length(to - from),
                                                   (1u << kWorld) | (1u << kPlayer));
      return hit && &hit->collider->gameObject() == player.Get();
    });
    if (sight.sight)
      transform().SetRotation(TurnTowards(transform().Rotation(), at, player->transform().Position(), 3.f * dt));
  }
};
GRENADIER_REFLECT(StressEnemy) {}

// With physicsOnly the frame is the scripts' FixedUpdate called directly and the physics step, without
// the runtime's update passes: the engine's physics cost alone.
struct OursScene {
  // Holds the scene's objects. The pointers below refer to them, and nothing in the scene destroys
  // an object while it runs.
  Runtime runtime;
  // Set by Measure after construction and before the first frame.
  bool physicsOnly = false;
  StressPlayer* playerScript = nullptr;
  std::vector<StressEnemy*> enemyScripts;
  std::vector<Rigidbody*> fragments;
  std::vector<Transform*> debris;
  std::vector<Rigidbody*> debrisBodies;
  Variant variant;

  // Layers come first, then the ground, buildings, player, enemies and debris. The player has to
  // exist before AddEnemies, which stores a reference to it in each enemy.
  explicit OursScene(Variant v) : variant(v) {
    PhysicsSettings& settings = runtime.physicsSettings();
    // Closes all 32 x 32 layer pairs, then opens three: debris with world, debris with debris, and
    // area with player. The filter masks in BareScene describe the same pairs, so a change here
    // needs one there.
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b) settings.SetIgnoreCollision(a, b, true);
    settings.SetIgnoreCollision(kDebris, kWorld, false);
    settings.SetIgnoreCollision(kDebris, kDebris, false);
    settings.SetIgnoreCollision(kArea, kPlayer, false);

    GameObject& ground = runtime.CreateGameObject("Ground");
    ground.SetLayer(kWorld);
    // The box is 1 thick, so a centre at -0.5 puts its top at y 0.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});

    const std::vector<Site> sites = Sites();
    AddBuildings(sites);
    GameObject& player = runtime.CreateGameObject("Player");
    player.SetLayer(kPlayer);
    player.transform().SetPosition(PlayerAt(0.f));
    Capsule(player);
    player.AddComponent<Rigidbody>().SetIsKinematic(true);
    playerScript = &player.AddComponent<StressPlayer>();
    AddEnemies(player);
    AddDebris(sites);
  }
  // Makes 50 x 5 x 5 x 4 = 5000 fragments. Offsets of -2 to 2 centre a building on its site, and
  // centres at heights 0.5 to 3.5 put the roof at 4.
  void AddBuildings(const std::vector<Site>& sites) {
    for (const Site& s : sites)
      for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
          for (int h = 0; h < 4; ++h) {
            GameObject& f = runtime.CreateGameObject("Fragment");
            f.SetLayer(kWorld);
            f.transform().SetPosition({s.x + a - 2.f, h + 0.5f, s.z + b - 2.f});
            f.AddComponent<BoxCollider>();
            // Without a Rigidbody the collider is static, and fragments stays empty.
            if (variant != Variant::StaticFragments) {
              Rigidbody& rb = f.AddComponent<Rigidbody>();
              rb.SetIsKinematic(true);
              fragments.push_back(&rb);
            }
          }
  }
  void AddEnemies(GameObject& player) {
    for (int i = 0; i < 200; ++i) {
      GameObject& e = runtime.CreateGameObject("Enemy");
      e.SetLayer(kEnemy);
      e.transform().SetPosition(EnemySpot(i));
      Capsule(e);
      e.AddComponent<Rigidbody>().SetIsKinematic(true);
      // The area is a child object because the layer belongs to the object: the capsule stays on
      // the enemy layer while the sphere gets one that meets the player.
      GameObject& area = runtime.CreateGameObject("Area");
      area.SetLayer(kArea);
      area.transform().SetParent(&e.transform());
      area.transform().SetLocalPosition({0, 1, 0});
      auto& sphere = area.AddComponent<SphereCollider>();
      sphere.SetRadius(8.f);
      sphere.SetIsTrigger(true);
      enemyScripts.push_back(&e.AddComponent<StressEnemy>());
      enemyScripts.back()->player = Ref<GameObject>(player);
    }
  }
  void AddDebris(const std::vector<Site>& sites) {
    // The seed must equal the one in BareScene, or the two sides would drop different debris.
    std::mt19937 rng(12345);
    for (int k = 0; k < 500; ++k) {
      GameObject& d = runtime.CreateGameObject("Debris");
      d.SetLayer(kDebris);
      d.transform().SetPosition(DebrisDrop(rng, sites));
      d.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
      debrisBodies.push_back(&d.AddComponent<Rigidbody>());
      debris.push_back(&d.transform());
    }
  }
  // Gives the player and the enemies a capsule reaching from the feet at y 0 to y 2. Bullet's own
  // shape leaves out the round caps: 2 - 2 * 0.4 = 1.2, the height BareScene uses.
  static void Capsule(GameObject& o) {
    auto& c = o.AddComponent<CapsuleCollider>();
    c.SetRadius(0.4f);
    c.SetHeight(2.f);
    c.SetCenter({0, 1, 0});
  }
  // Runs one frame, either through the whole runtime or as scripts and physics alone.
  void Frame() {
    // Repeated every frame, as a body woken once could fall asleep again.
    if (variant == Variant::FragmentsAwake)
      for (Rigidbody* f : fragments) f->WakeUp();
    if (!physicsOnly) {
      runtime.Step(kStep);
      return;
    }
    // Movement comes before the physics step, so the step sees the player's new place. A trigger
    // event raised by the step can affect a ray only in the next frame.
    playerScript->FixedUpdate();
    for (StressEnemy* e : enemyScripts) e->FixedUpdate();
    runtime.physics().FixedStep(kStep);
  }
  // The sum of all debris heights, a cheap figure to compare with the bare side's after the same
  // number of frames.
  double DebrisHeight() const {
    double sum = 0;
    for (const Transform* t : debris) sum += t->Position().y;
    return sum;
  }
  int DebrisAsleep() const {
    int n = 0;
    for (const Rigidbody* rb : debrisBodies) n += rb->IsSleeping();
    return n;
  }
};

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
  // The order of these members matters: the dispatcher is built from the configuration, and the
  // world from all four objects above it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  // Bullet takes half extents, so this is the 200 x 1 x 200 ground. The shapes are shared by all
  // bodies of a kind.
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btBoxShape cube{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape small{btVector3(0.25f, 0.25f, 0.25f)};
  // Bullet's height is the distance between the cap centres. The origin lies in the middle of the
  // capsule, so bodies using it are placed at y 1 to stand on the ground.
  btCapsuleShape capsule{0.4f, 1.2f};
  btSphereShape area{8.f};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btRigidBody*> debris;
  btRigidBody* player = nullptr;
  // The body and the area are borrowed from objects.
  struct Enemy {
    btRigidBody* body;
    btCollisionObject* area;
    Sight sight;
  };
  std::vector<Enemy> enemies;
  float angle = 0.f;
  Tally tally;

  // Turns a layer number into a Bullet filter bit.
  static int Bit(int layer) { return 1 << layer; }

  // Adds one body to the world and keeps it in objects. Bullet treats mass 0 as immovable, so its
  // inertia stays zero; kinematic adds a flag to that. There is no motion state, so the pose lives
  // in the world transform, which Frame reads and writes directly.
  btRigidBody* Body(btCollisionShape* shape, float mass, const btVector3& at, int group, int mask, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Two objects pair up only if each one's group is in the other's mask, so both sides have to
    // name each other.
    world.addRigidBody(body.get(), group, mask);
    // Taken before the move, which leaves body empty.
    btRigidBody* raw = body.get();
    objects.push_back(std::move(body));
    return raw;
  }

  explicit BareScene(Variant variant) {
    // As a careful Bullet user sets it up: boxes of still objects are not recomputed every step, and
    // triggers sleep until moved.
    world.setForceUpdateAllAabbs(false);
    const int world_ = Bit(kWorld), debrisBit = Bit(kDebris), player_ = Bit(kPlayer);
    Body(&groundShape, 0.f, btVector3(0, -0.5f, 0), world_, debrisBit, false);
    const std::vector<Site> sites = Sites();
    for (const Site& s : sites)
      for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
          for (int h = 0; h < 4; ++h) {
            btRigidBody* f = Body(&cube, 0.f, btVector3(s.x + a - 2.f, h + 0.5f, s.z + b - 2.f), world_, debrisBit,
                                  variant != Variant::StaticFragments);
            // Done after Body, because adding a body of mass 0 to the world puts it to sleep.
            if (variant == Variant::FragmentsAwake) f->forceActivationState(DISABLE_DEACTIVATION);
          }
    player = Body(&capsule, 0.f, btVector3(kRadius, 1.f, 0), player_, Bit(kArea), true);
    // The player has to stay active: Bullet skips a pair whose two objects are both inactive, and
    // the trigger areas sleep.
    player->forceActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 200; ++i) {
      const Vector3 at = EnemySpot(i);
      // Mask 0 pairs the enemy's capsule with nothing, as its layer does in OursScene.
      btRigidBody* body = Body(&capsule, 0.f, btVector3(at.x, 1.f, at.z), Bit(kEnemy), 0, true);
      auto trigger = std::make_unique<btCollisionObject>();
      trigger->setCollisionShape(&area);
      // Contacts with the area are found but push nothing.
      trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
      trigger->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, 1.f, at.z)));
      // The tag is the enemy's index plus one, so the null pointer of an untagged object cannot
      // mean enemy 0. It is read before the push_back below, so the first enemy gets tag 1 and
      // index 0.
      trigger->setUserPointer(reinterpret_cast<void*>(static_cast<std::intptr_t>(enemies.size() + 1)));
      world.addCollisionObject(trigger.get(), Bit(kArea), player_);
      trigger->setActivationState(ISLAND_SLEEPING);
      enemies.push_back({body, trigger.get(), {}});
      objects.push_back(std::move(trigger));
    }
    std::mt19937 rng(12345);
    for (int k = 0; k < 500; ++k) {
      const Vector3 at = DebrisDrop(rng, sites);
      debris.push_back(Body(&small, 1.f, btVector3(at.x, at.y, at.z), debrisBit, world_ | debrisBit, false));
    }
  }

  // Moves the player, steps the world, derives inside from the contacts and only then ticks the
  // enemies, so a ray uses the contacts of the same frame.
  void Frame() {
    angle += kSpeed / kRadius * kStep;
    const Vector3 p = PlayerAt(angle);
    player->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, 1.f, p.z)));
    world.updateSingleAabb(player);
    // With zero substeps Bullet takes exactly one step of the given length, without its time
    // accumulator or interpolation.
    world.stepSimulation(kStep, 0, kStep);
    // Inside: a trigger manifold with the player that has points.
    for (Enemy& e : enemies) e.sight.inside = false;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      // A manifold can exist while only the bounding boxes overlap; without contact points the
      // player is not yet in the sphere.
      if (manifold->getNumContacts() == 0) continue;
      // The trigger may be either of the two bodies, so both are checked. Its mask admits only the
      // player, so a tagged body in contact means that the player is inside.
      for (const btCollisionObject* o : {manifold->getBody0(), manifold->getBody1()})
        if (const auto tag = reinterpret_cast<std::intptr_t>(o->getUserPointer()); tag > 0)
          enemies[static_cast<size_t>(tag - 1)].sight.inside = true;
    }
    for (Enemy& e : enemies) {
      btTransform t = e.body->getWorldTransform();
      const Vector3 at = {t.getOrigin().x(), 0.f, t.getOrigin().z()};
      e.sight.Tick(kStep, tally, [&] {
        // The body's origin is at y 1, so 0.6 more gives the 1.6 of kHead, and the target's y of 1
        // is kChest.
        const btVector3 from = t.getOrigin() + btVector3(0, 0.6f, 0), to(p.x, 1.f, p.z);
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        // The callback's default group is not in the masks of the fragments or the player, so the
        // rays would pass through them. All bits set matches any mask that is not 0.
        ray.m_collisionFilterGroup = -1;
        ray.m_collisionFilterMask = Bit(kWorld) | Bit(kPlayer);
        world.rayTest(from, to, ray);
        return ray.m_collisionObject == player;
      });
      if (e.sight.sight) {
        const btQuaternion r = t.getRotation();
        // The glm quaternion is built with w first, Bullet's with w last, hence the reordering
        // here and on the way back.
        const Quaternion q = TurnTowards({r.w(), r.x(), r.y(), r.z()}, at, p, 3.f * kStep);
        t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
        e.body->setWorldTransform(t);
        // Activation has to be forced, since Bullet ignores a plain request on static and
        // kinematic objects.
        e.body->activate(true);
        e.area->setWorldTransform(t);
        // The area is asleep and the world refreshes boxes of active objects only, so its box is
        // updated by hand.
        world.updateSingleAabb(e.area);
      }
    }
  }
  double DebrisHeight() const {
    double sum = 0;
    for (const btRigidBody* d : debris) sum += d->getWorldTransform().getOrigin().y();
    return sum;
  }
  // Counts only bodies fully asleep, not those merely waiting to be deactivated.
  int DebrisAsleep() const {
    int n = 0;
    for (const btRigidBody* d : debris) n += d->getActivationState() == ISLAND_SLEEPING;
    return n;
  }
};

// ---------------------------------------------------------------- measuring

struct Run {
  std::vector<double> ms;  // every frame, warm-up included
  double buildMs = 0;      // making the scene's objects, before the first frame
  // The second figure is the part that bypasses operator new, and it is included in the first.
  // Both cover the steady frames only.
  long long steadyAllocations = 0, steadyBulletAllocations = 0;
  int maxFrameAllocations = 0;
  // Stays -1 if no frame allocated.
  int lastAllocatingFrame = -1;  // warm-up included
  double debrisHeight = 0;
  int debrisAsleep = 0;
  Tally tally;
};

// Builds a scene, runs all its frames and returns the figures. The hook is chosen before the scene
// exists, so its first Bullet allocation already goes through it.
template <class Scene>
Run Measure(Variant variant, bool physicsOnly = false) {
  Run run;
  // Our scripts count into one shared tally, so it has to be cleared before each run.
  oursTally = {};
  // Each side's Bullet objects are all gone before the other side's hook takes over.
  if constexpr (std::is_same_v<Scene, BareScene>) btAlignedAllocSetCustom(CountedAlloc, CountedFree);
  else engine::UseBulletMemory();
  const auto built0 = std::chrono::steady_clock::now();
  Scene scene(variant);
  run.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built0).count();
  if constexpr (std::is_same_v<Scene, OursScene>) scene.physicsOnly = physicsOnly;
  for (int f = 0; f < kWarmup + kFrames; ++f) {
    // The counters are read outside the two clock readings, so reading them adds nothing to the
    // frame's time.
    const long long before = Allocations(), bulletBefore = BulletAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frame();
    const auto t1 = std::chrono::steady_clock::now();
    const long long made = Allocations() - before;
    // Comes after made is computed, so the growth of this vector is not charged to the frame.
    run.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (made > 0) run.lastAllocatingFrame = f;
    if (f >= kWarmup) {
      run.steadyAllocations += made;
      run.steadyBulletAllocations += BulletAllocations() - bulletBefore;
      run.maxFrameAllocations = std::max(run.maxFrameAllocations, static_cast<int>(made));
    }
  }
  run.debrisHeight = scene.DebrisHeight();
  run.debrisAsleep = scene.DebrisAsleep();
  if constexpr (std::is_same_v<Scene, BareScene>) run.tally = scene.tally;
  else run.tally = oursTally;
  return run;
}

// Sorts its own copy. For an even count it takes the upper of the two middle values: 1, 2, 3, 4
// gives 3. An empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}
double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}
// Takes the range from from up to but not including to, with the end cut to the vector's size. The
// start is not cut, so it must not exceed that size.
std::vector<double> Slice(const std::vector<double>& v, int from, int to) {
  return {v.begin() + from, v.begin() + std::min<int>(to, static_cast<int>(v.size()))};
}

// Pools frame times over the rounds: 3 x 600 = 1800 steady samples for each of the three kinds of
// run. Allocations, tallies and debris figures come from the last round alone, as ours and bare
// are overwritten.
void BM_Stress(benchmark::State& state, Variant variant) {
  std::vector<double> oursSteady, bareSteady, oursFirst, bareFirst, physicsSteady, oursLoad, bareLoad;
  Run ours, bare;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      ours = Measure<OursScene>(variant);
      bare = Measure<BareScene>(variant);
      const Run physics = Measure<OursScene>(variant, true);
      const auto p = Slice(physics.ms, kWarmup, kWarmup + kFrames);
      physicsSteady.insert(physicsSteady.end(), p.begin(), p.end());
      // Bare Bullet builds its world as the scene is made; ours builds it in the first frame.
      oursLoad.push_back(ours.buildMs + ours.ms[0]);
      bareLoad.push_back(bare.buildMs + bare.ms[0]);
      for (const Run* r : {&ours, &bare}) {
        auto& steady = r == &ours ? oursSteady : bareSteady;
        auto& first = r == &ours ? oursFirst : bareFirst;
        // The two ranges overlap: frames 60 to 119 count both as steady and among the first 120.
        const auto s = Slice(r->ms, kWarmup, kWarmup + kFrames), f = Slice(r->ms, 0, 120);
        steady.insert(steady.end(), s.begin(), s.end());
        first.insert(first.end(), f.begin(), f.end());
      }
    }
    // Manual time is given in seconds, so the median in milliseconds is divided by 1000.
    state.SetIterationTime(Median(oursSteady) / 1000.0);
  }
  state.counters["ours_median_ms"] = Median(oursSteady);
  state.counters["ours_mean_ms"] = Mean(oursSteady);
  state.counters["bare_median_ms"] = Median(bareSteady);
  state.counters["bare_mean_ms"] = Mean(bareSteady);
  state.counters["ours_physics_median_ms"] = Median(physicsSteady);
  state.counters["ours_physics_mean_ms"] = Mean(physicsSteady);
  // The lower bound on the divisor avoids a division by zero.
  state.counters["ratio_physics_median"] = Median(physicsSteady) / std::max(Median(bareSteady), 1e-9);
  state.counters["ratio_median"] = Median(oursSteady) / std::max(Median(bareSteady), 1e-9);
  state.counters["ratio_mean"] = Mean(oursSteady) / std::max(Mean(bareSteady), 1e-9);
  state.counters["ours_first120_mean_ms"] = Mean(oursFirst);
  state.counters["bare_first120_mean_ms"] = Mean(bareFirst);
  // Dereferencing the maximum needs at least one sample, which the single iteration set at
  // registration provides.
  state.counters["ours_first120_max_ms"] = *std::max_element(oursFirst.begin(), oursFirst.end());
  state.counters["bare_first120_max_ms"] = *std::max_element(bareFirst.begin(), bareFirst.end());
  state.counters["ours_build_and_first_frame_ms"] = Median(oursLoad);
  state.counters["bare_build_and_first_frame_ms"] = Median(bareLoad);
  state.counters["ours_allocs/frame"] = static_cast<double>(ours.steadyAllocations) / kFrames;
  state.counters["ours_allocs_max"] = ours.maxFrameAllocations;
  state.counters["ours_allocs_in_bullet/frame"] = static_cast<double>(ours.steadyBulletAllocations) / kFrames;
  state.counters["ours_last_allocating_frame"] = ours.lastAllocatingFrame;
  state.counters["bare_allocs/frame"] = static_cast<double>(bare.steadyAllocations) / kFrames;
  state.counters["bare_last_allocating_frame"] = bare.lastAllocatingFrame;
  // Rays, shots and debris figures are there to compare the work of the two sides; a time ratio
  // means little if these differ widely.
  state.counters["ours_rays"] = static_cast<double>(ours.tally.rays);
  state.counters["bare_rays"] = static_cast<double>(bare.tally.rays);
  state.counters["ours_shots"] = static_cast<double>(ours.tally.shots);
  state.counters["bare_shots"] = static_cast<double>(bare.tally.shots);
  state.counters["ours_debris_y"] = ours.debrisHeight;
  state.counters["bare_debris_y"] = bare.debrisHeight;
  state.counters["ours_debris_asleep"] = ours.debrisAsleep;
  state.counters["bare_debris_asleep"] = bare.debrisAsleep;
}
// One iteration already holds all the rounds, so the library must not repeat it, and the reported
// time is the one set by hand.
BENCHMARK_CAPTURE(BM_Stress, full, Variant::Full)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stress, static_fragments, Variant::StaticFragments)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stress, fragments_awake, Variant::FragmentsAwake)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

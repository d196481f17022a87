// Destruction while hooks fight back: objects joining or leaving a dying tree, spawning during a scene
// unload, clones into themselves, trees too deep for recursion, templates and data assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripted.h"
#include "TestSupport.h"
#include "platform/content/DataAsset.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using test::Journal;
using test::JournalCount;
using test::Scripted;

// Each test gets its own runtime and starts with an emptied journal. The journal is reached
// through a free function and does not belong to the fixture, so entries left by an earlier test
// would otherwise upset the exact comparisons below.
class TeardownTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  // Builds an object that carries a Scripted and hangs it under `parent` with its local pose
  // unchanged. The tag stays empty, so journal entries use the object's name, including a name
  // given later.
  Scripted& Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = runtime.CreateGameObject(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    return o.AddComponent<Scripted>();
  }
  Runtime runtime;
};

// Runs each case through the same steps: a script on the dying object tries to bring something
// under it, then the test checks that the newcomer is a root, still updates and never received
// OnDestroy.
TEST_F(TeardownTest, NothingJoinsATreeWhoseDestructionHasBegun) {
  // Whoever tries to join a dying tree from its OnDisable or OnDestroy is refused: a clone asked for
  // under it goes to the scene root, a live object stays where it was. Both go on living whole.
  struct Case {
    const char* name;
    bool inOnDestroy;
    bool clone;
  };
  const Case cases[] = {{"clone under it in OnDisable", false, true},
                        {"clone under it in OnDestroy", true, true},
                        {"reparent under it in OnDisable", false, false},
                        {"reparent under it in OnDestroy", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    Scripted& proto = Make("Proto");
    proto.SetEnabled(false);
    Scripted& outside = Make("Outside");
    Scripted& dying = Make("Dying");
    Make("DyingChild", &dying.gameObject());
    Ref<GameObject> newcomer;
    // The checks and the cleanup go through Refs, which turn false once their object is destroyed,
    // so the test can ask whether something survived without touching a dead object.
    const Ref<GameObject> protoRef(proto.gameObject()), outsideRef(outside.gameObject());
    // Locals are captured by reference, which holds because the script runs inside the Step that
    // carries out the destruction, in this same iteration.
    Scripted::Script join = [&, c](Scripted& self) {
      if (c.clone) {
        GameObject& copy = self.runtime().Instantiate(*protoRef, &self.transform());
        // The clone's journal entries follow its object's name, so renaming it keeps them apart
        // from those of Proto.
        copy.SetName("Newcomer");
        newcomer = Ref<GameObject>(copy);
      } else {
        outsideRef->transform().SetParent(&self.transform());
        newcomer = outsideRef;
      }
    };
    (c.inOnDestroy ? dying.onDestroy : dying.onDisable) = join;
    runtime.Step();
    // Destroy only marks the tree; the hooks and the removal come with the following Step.
    runtime.Destroy(dying.gameObject());
    runtime.Step();
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(newcomer->Parent(), nullptr);
    Scripted* joined = newcomer->GetComponent<Scripted>();
    ASSERT_NE(joined, nullptr);
    // A clone is copied from the disabled Proto, so its component is enabled before the frames
    // that must show an Update. For Outside, which was never disabled, the call changes nothing.
    joined->SetEnabled(true);
    joined->logFrames = true;
    runtime.StepFrames(2);
    EXPECT_GE(JournalCount(newcomer->Name() + ".Update"), 1);
    EXPECT_EQ(JournalCount(newcomer->Name() + ".OnDestroy"), 0);
    EXPECT_TRUE(runtime.log().Contains("is being destroyed"));
    // In the reparent cases `newcomer` and `outsideRef` are the same object, so it is destroyed
    // twice in one frame and the second request must do no harm. The root count of zero then also
    // shows that the dying tree is gone.
    runtime.Destroy(*newcomer);
    runtime.Destroy(*outsideRef);
    runtime.Destroy(*protoRef);
    runtime.Step();
    EXPECT_EQ(runtime.scenes().GetActiveScene().RootCount(), 0u);
  }
}

// The dying parent's script tries to move its child to the scene root. The child must still die
// with the parent and receive OnDisable and OnDestroy exactly once each, neither skipped nor
// repeated.
TEST_F(TeardownTest, AChildDetachedByItsDyingParentDiesWhole) {
  // The tree is fixed once its destruction begins, so the child is never left half-destroyed.
  for (const bool inOnDestroy : {false, true}) {
    SCOPED_TRACE(inOnDestroy ? "detached in OnDestroy" : "detached in OnDisable");
    Journal().clear();
    Scripted& parent = Make("Parent");
    Scripted& child = Make("Child", &parent.gameObject());
    const Ref<GameObject> childRef(child.gameObject());
    (inOnDestroy ? parent.onDestroy : parent.onDisable) = [childRef](Scripted&) {
      childRef->transform().SetParent(nullptr);
    };
    runtime.Destroy(parent.gameObject());
    runtime.Step();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(JournalCount("Child.OnDisable"), 1);
    EXPECT_EQ(JournalCount("Child.OnDestroy"), 1);
    EXPECT_EQ(runtime.scenes().GetActiveScene().RootCount(), 0u);
  }
}

// What an object spawned from OnDestroy during an unload went through.
struct Spawned {
  Ref<GameObject> object;
  // Stays at 1 when the bomb's OnDestroy ran once.
  int count = 0;
};

// Arms `bomb` to create one object, by cloning or in code, when it is destroyed. `spawned` is held
// by reference and must outlive that moment, while `proto` is copied into the script.
void SpawnOnDestroy(Scripted& bomb, Spawned& spawned, bool clone, const Ref<GameObject>& proto) {
  bomb.onDestroy = [&spawned, clone, proto](Scripted& self) {
    Runtime& runtime = self.runtime();
    GameObject& created = clone ? runtime.Instantiate(*proto) : runtime.CreateGameObject("Explosion", &self.gameObject().scene());
    // A clone already brings the Scripted of its prototype; an object made in code needs one
    // added.
    if (!clone) created.AddComponent<Scripted>();
    created.GetComponent<Scripted>()->tag = "Explosion";
    // With frame hooks journaled, a single Update of the spawned object would show up in the
    // journal and break the exact comparison in the test.
    created.GetComponent<Scripted>()->logFrames = true;
    spawned.object = Ref<GameObject>(created);
    ++spawned.count;
  };
}

// Covers both ways a scene ends, replaced by a load or unloaded by itself. An object born while
// the scene is dying must still get a complete, paired set of hooks and must not outlive the
// scene.
TEST(TeardownSceneTest, ObjectsSpawnedFromOnDestroyDuringAnUnloadAreDestroyedWithTheScene) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["One", "Two"]})");
  dir.Write("scenes/One.json", R"({"objects": [{"name": "Bomb", "components": [{"type": "Scripted"}]}]})");
  dir.Write("scenes/Two.json", R"({"objects": []})");
  struct Case {
    const char* name;
    bool loadReplaces;  // else an extra scene is unloaded
    bool clone;         // else created in code in the dying scene
  };
  const Case cases[] = {{"scene load, created", true, false},
                        {"scene load, cloned", true, true},
                        {"unload, created", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    RuntimeOptions options;
    options.contentDir = dir.str();
    // Each case builds its own runtime on the temporary content folder, so no scene or object
    // carries over to the next.
    Runtime local(options);
    GameObject& proto = local.CreateGameObject("Proto");
    // The tag is set on the prototype so that clones already carry it, and hooks that run before
    // Instantiate returns are journaled as "Explosion" too.
    proto.AddComponent<Scripted>().tag = "Explosion";
    // The prototype has to survive the load of "One" and still exist when the bomb clones it
    // during the load of "Two". It also leaves the active scene, which is why the root count below
    // is 1.
    local.DontDestroyOnLoad(proto);
    Spawned spawned;
    Scene* extra = nullptr;
    if (c.loadReplaces) {
      local.scenes().LoadScene("One");
      local.Step();
      ASSERT_EQ(local.scenes().GetActiveScene().RootCount(), 1u);
      SpawnOnDestroy(*local.scenes().GetActiveScene().GetRootGameObjects()[0]->GetComponent<Scripted>(), spawned,
                     c.clone, Ref<GameObject>(proto));
      // The load takes effect in a later Step, so the bomb's hooks still land in the journal after
      // it is cleared below.
      local.scenes().LoadScene("Two");
    } else {
      extra = &local.scenes().CreateScene("Extra");
      GameObject& bomb = local.CreateGameObject("Bomb", extra);
      SpawnOnDestroy(bomb.AddComponent<Scripted>(), spawned, c.clone, Ref<GameObject>(proto));
      local.Step();
    }
    Journal().clear();
    if (extra) local.scenes().UnloadScene(*extra);
    local.StepFrames(2);
    EXPECT_EQ(spawned.count, 1);
    EXPECT_FALSE(spawned.object);
    // The bomb's OnDestroy stands before "Explosion.Awake" because a hook is journaled before its
    // script runs. There is no Start or Update: the spawned object is destroyed before it sees a
    // frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Bomb.OnDisable", "Bomb.OnDestroy", "Explosion.Awake",
                                                   "Explosion.OnEnable", "Explosion.OnDisable",
                                                   "Explosion.OnDestroy"}));
  }
}

// Every destroyed object leaves a successor with the same script in the same scene, so the unload
// would never finish by itself. The count must pass 1, showing that successors are destroyed too,
// and stay bounded, with the log telling that the runtime gave up.
TEST_F(TeardownTest, AChainOfSpawnsFromOnDestroyCannotKeepAnUnloadingSceneAlive) {
  Scene& extra = runtime.scenes().CreateScene("Extra");
  int spawned = 0;
  // The script hands a copy of itself to each successor and refers to the local `respawn` and
  // `spawned`, so both must exist while the chain runs.
  Scripted::Script respawn = [&](Scripted& self) {
    ++spawned;
    GameObject& next = runtime.CreateGameObject("Next", &self.gameObject().scene());
    next.AddComponent<Scripted>().onDestroy = respawn;
  };
  runtime.CreateGameObject("First", &extra).AddComponent<Scripted>().onDestroy = respawn;
  runtime.scenes().UnloadScene(extra);
  runtime.StepFrames(2);
  EXPECT_GT(spawned, 1);
  EXPECT_LT(spawned, 1000);
  EXPECT_TRUE(runtime.log().Contains("kept spawning"));
}

// The clone is hung under the root, the middle object and the leaf of its own source in turn. It
// must copy only Root, A and B: at depth 2 it becomes a child of B, yet the B inside the clone has
// no children.
TEST_F(TeardownTest, CloningATreeIntoItselfCopiesTheTreeAsItWas) {
  for (int depth = 0; depth < 3; ++depth) {
    SCOPED_TRACE(depth);
    GameObject& root = runtime.CreateGameObject("Root");
    GameObject& a = runtime.CreateGameObject("A");
    GameObject& b = runtime.CreateGameObject("B");
    a.transform().SetParent(&root.transform());
    b.transform().SetParent(&a.transform());
    GameObject* under[] = {&root, &a, &b};
    GameObject& clone = runtime.Instantiate(root, &under[depth]->transform());
    EXPECT_EQ(clone.Parent(), under[depth]);
    ASSERT_EQ(clone.ChildCount(), 1u);
    ASSERT_EQ(clone.Child(0).ChildCount(), 1u);
    EXPECT_EQ(clone.Child(0).Child(0).ChildCount(), 0u);
    EXPECT_EQ(clone.Child(0).Child(0).Name(), "B");
    // The clone is a descendant of the root, so this removes both before the next round.
    runtime.Destroy(root);
    runtime.Step();
  }
}

// Puts a chain of 100000 links above one leaf and takes it through pose reading, component search,
// activation, cloning and destruction. An implementation that used one call frame per level could
// exhaust the stack in any of these.
TEST_F(TeardownTest, TreesTooDeepForRecursionCloneActivateMeasureAndDie) {
  constexpr int kDepth = 100000;
  GameObject& leaf = runtime.CreateGameObject("Leaf");
  leaf.AddComponent<Scripted>();
  leaf.transform().SetLocalPosition({0, 1, 0});
  GameObject* top = &leaf;
  for (int i = 0; i < kDepth; ++i) {  // built upwards, so each step is cheap
    GameObject& above = runtime.CreateGameObject("Link");
    above.transform().SetLocalPosition({0, 1, 0});
    top->transform().SetParent(&above.transform(), false);
    top = &above;
  }
  // Every link and the leaf add 1 to the height, so the leaf stands at 100000 + 1 = 100001, a
  // value a float holds exactly.
  EXPECT_FLOAT_EQ(leaf.transform().Position().y, kDepth + 1.f);
  EXPECT_EQ(top->GetComponentInChildren<Scripted>(), leaf.GetComponent<Scripted>());
  EXPECT_EQ(top->GetComponentsInChildren<Scripted>().size(), 1u);
  Journal().clear();
  top->SetActive(false);
  top->SetActive(true);
  // Only the leaf carries a Scripted, so toggling the top yields one OnDisable and one OnEnable
  // from the far end of the chain.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Leaf.OnDisable", "Leaf.OnEnable"}));
  GameObject& clone = runtime.Instantiate(*top);
  Scripted* clonedLeaf = clone.GetComponentInChildren<Scripted>();
  ASSERT_NE(clonedLeaf, nullptr);
  EXPECT_FLOAT_EQ(clonedLeaf->transform().Position().y, kDepth + 1.f);
  runtime.Step();
  runtime.Destroy(*top);
  runtime.Step();
  // The cloned leaf has the same name and would be counted here as well, so 1 also shows that the
  // clone was left alone.
  EXPECT_EQ(JournalCount("Leaf.OnDestroy"), 1);
  EXPECT_EQ(runtime.scenes().GetActiveScene().RootCount(), 1u);  // the clone, freed with the runtime
}

// Parenting is refused in both directions between a template and a live object. The live one keeps
// updating, and a later clone of the template has no children, so the refused attempt left nothing
// behind.
TEST_F(TeardownTest, TemplatesStayDormantAndApartFromLiveObjects) {
  GameObject& templ = runtime.CreateGameObject("Template", &runtime.scenes().TemplateScene());
  templ.AddComponent<Scripted>();
  Scripted& live = Make("Live");
  live.logFrames = true;
  live.transform().SetParent(&templ.transform());
  EXPECT_EQ(live.transform().Parent(), nullptr);
  templ.transform().SetParent(&live.transform());
  EXPECT_EQ(templ.transform().Parent(), nullptr);
  EXPECT_TRUE(runtime.log().Contains("template"));
  runtime.Step();
  EXPECT_EQ(JournalCount("Live.Update"), 1);
  EXPECT_EQ(runtime.Instantiate(templ).ChildCount(), 0u);
}

// Adds nothing to DataAsset; the test only needs an asset to pass to Destroy.
class SpentAsset : public DataAsset {};

// Destroy must refuse each target with a single error naming the reason. The Step after it gives a
// wrongly queued destruction the chance to happen, and the last check finds the template's
// component still in place.
TEST_F(TeardownTest, DestroyingATemplateOrADataAssetIsAnErrorThatSaysSo) {
  GameObject& templ = runtime.CreateGameObject("Template", &runtime.scenes().TemplateScene());
  Scripted& part = templ.AddComponent<Scripted>();
  SpentAsset asset;
  asset.SetName("Settings");
  struct Case {
    const char* name;
    Object* target;
    const char* says;
  };
  const Case cases[] = {{"template", &templ, "template"},
                        {"component of a template", &part, "template"},
                        {"data asset", &asset, "data asset"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the log for each case lets the test demand exactly one line.
    runtime.log().Clear();
    runtime.Destroy(*c.target);
    runtime.Step();
    ASSERT_EQ(runtime.log().Lines().size(), 1u);
    EXPECT_EQ(runtime.log().Lines()[0].level, LogLevel::Error);
    EXPECT_NE(runtime.log().Lines()[0].text.find(c.says), std::string::npos) << runtime.log().Lines()[0].text;
  }
  EXPECT_EQ(templ.GetComponent<Scripted>(), &part);
}

// Journals its own hooks under `tag`, because a Transform cannot also derive from Scripted's
// Component branch here. Without a tag the entries begin with the dot.
class RecordingTransform : public Transform {
  GRENADIER_OBJECT(RecordingTransform, Transform)

 public:
  std::string tag;
  void Awake() override { Journal().push_back(tag + ".Awake"); }
  void OnEnable() override { Journal().push_back(tag + ".OnEnable"); }
  void OnDisable() override { Journal().push_back(tag + ".OnDisable"); }
  void OnDestroy() override { Journal().push_back(tag + ".OnDestroy"); }
};
GRENADIER_REFLECT(RecordingTransform) {}

TEST_F(TeardownTest, AReplacedTransformIsDestroyedLikeAnyComponent) {
  GameObject& a = runtime.CreateGameObject("A");
  // The component wakes inside AddComponent, before the tag is assigned, so its first entries lack
  // the name and are cleared away.
  a.AddComponent<RecordingTransform>().tag = "First";
  Journal().clear();
  // Built and tagged before it is handed over, so that even its Awake is journaled as "Second".
  auto second = std::make_unique<RecordingTransform>();
  second->tag = "Second";
  a.AddComponent(std::move(second));
  // The old transform is disabled and destroyed before the new one wakes, so the two are never
  // enabled together.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"First.OnDisable", "First.OnDestroy", "Second.Awake",
                                                 "Second.OnEnable"}));
  runtime.StepFrames(2);
}

// A request for a child is refused and leaves scene and parent as they were. The same request for
// the root moves the whole tree, which the untouched sibling confirms.
TEST_F(TeardownTest, DontDestroyOnLoadTakesRootObjectsOnly) {
  GameObject& root = runtime.CreateGameObject("Root");
  GameObject& child = runtime.CreateGameObject("Child");
  GameObject& sibling = runtime.CreateGameObject("Sibling");
  child.transform().SetParent(&root.transform());
  sibling.transform().SetParent(&root.transform());
  runtime.DontDestroyOnLoad(child);
  EXPECT_EQ(&root.scene(), &runtime.scenes().GetActiveScene());
  EXPECT_EQ(&child.scene(), &runtime.scenes().GetActiveScene());
  EXPECT_EQ(child.Parent(), &root);
  EXPECT_TRUE(runtime.log().Contains("root"));
  runtime.DontDestroyOnLoad(root);
  EXPECT_EQ(&root.scene(), &runtime.scenes().PersistentScene());
  EXPECT_EQ(&sibling.scene(), &runtime.scenes().PersistentScene());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

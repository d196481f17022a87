/*
 * Checks when component hooks run and what references see as objects are activated, destroyed and
 * cloned. A recording component appends each hook it receives to one shared journal, as object
 * name plus hook name. Tests that read the journal compare the whole list, so an extra or
 * misplaced call fails just as a missing one does. The journal is emptied before each test, and in
 * several tests again after setup. Clone tests compare pointers as well, because cloned objects
 * keep the names of their originals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

std::vector<std::string> journal;

// Writes every hook it receives to the journal, tagged with its object's name.
class Recorder : public Component {
  GRENADIER_OBJECT(Recorder, Component)

 public:
  Ref<Recorder> peer;
  int value = 0;
  std::string peerAtAwake;

  void Awake() override {
    Log("Awake");
    // Stores the name as it is during Awake, because reading peer after the clone returns could
    // not show whether it was remapped in time. Without a peer it stays empty.
    peerAtAwake = peer ? peer->gameObject().Name() : "";
  }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* hook) { journal.push_back(gameObject().Name() + "." + hook); }
};

// The clone tests expect both registered fields to carry over, value unchanged and peer remapped
// when it points inside the tree. peerAtAwake is left out, as each instance fills it in its own
// Awake.
GRENADIER_REFLECT(Recorder) { type.Field("peer", &Recorder::peer).Field("value", &Recorder::value); }

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  Runtime runtime;
};

TEST_F(LifecycleTest, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  GameObject& a = runtime.CreateGameObject("A");
  a.AddComponent<Recorder>();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  runtime.Step();
  runtime.Step();
  // Start comes once, in the first frame; the second step adds only the two update hooks.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                               "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesAtFirstActivation) {
  GameObject& a = runtime.CreateGameObject("A");
  a.SetActive(false);
  a.AddComponent<Recorder>();
  runtime.Step();
  EXPECT_TRUE(journal.empty());
  a.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  a.SetActive(false);
  a.SetActive(true);
  // Awake is not repeated: the second activation brings only OnEnable.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndStopsTheirUpdates) {
  GameObject& parent = runtime.CreateGameObject("P");
  GameObject& child = runtime.CreateGameObject("C");
  child.transform().SetParent(&parent.transform());
  child.AddComponent<Recorder>();
  runtime.Step();
  journal.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  // The child's own flag is untouched; only its effective state follows the parent.
  EXPECT_TRUE(child.ActiveSelf());
  runtime.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"C.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefGoesMissing) {
  GameObject& a = runtime.CreateGameObject("A");
  Recorder& recorder = a.AddComponent<Recorder>();
  Ref<Recorder> ref(recorder);
  Ref<GameObject> objectRef(a);
  runtime.Step();
  journal.clear();
  runtime.Destroy(a);
  EXPECT_TRUE(ref);  // still present until the frame ends
  runtime.Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objectRef);
  // The object marked for destruction still gets its full frame, and the closing hooks come after
  // LateUpdate.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
  // Using a missing Ref throws instead of writing to freed memory.
  EXPECT_THROW(ref->value = 1, MissingReferenceError);
}

TEST_F(LifecycleTest, RefNeverAliasesAnObjectCreatedLater) {
  Ref<GameObject> old;
  {
    GameObject& a = runtime.CreateGameObject("A");
    old = Ref<GameObject>(a);
    runtime.Destroy(a);
    // Destroy only marks the object; the step is what frees it, so the objects created below can
    // take over its memory.
    runtime.Step();
  }
  // Fresh objects may reuse the freed memory; the old Ref must not see them.
  for (int i = 0; i < 100; ++i) runtime.CreateGameObject("B" + std::to_string(i));
  EXPECT_FALSE(old);
  EXPECT_EQ(old.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForGameTime) {
  GameObject& a = runtime.CreateGameObject("A");
  Ref<GameObject> ref(a);
  runtime.Destroy(a, 0.5f);
  // Stops at 0.45 s, short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and
  // passes it.
  runtime.StepSeconds(0.45f);
  EXPECT_TRUE(ref);
  runtime.StepSeconds(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentsCreatedDuringUpdateJoinNextFrame) {
  class Spawner : public Component {
   public:
    void Update() override {
      // Adds the recorder once only; a second one in the next frame would put more Awake and
      // OnEnable entries in the journal.
      if (!spawned) gameObject().AddComponent<Recorder>();
      spawned = true;
    }
    bool spawned = false;
  };
  GameObject& a = runtime.CreateGameObject("A");
  a.AddComponent(std::make_unique<Spawner>());
  runtime.Step();  // Spawner spawns the recorder during Update: awake at once, nothing more this frame
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  runtime.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
  GameObject& a = runtime.CreateGameObject("A");
  Recorder& recorder = a.AddComponent<Recorder>();
  runtime.Destroy(recorder);
  runtime.Step();
  EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
  EXPECT_NE(a.GetComponent<Transform>(), nullptr);
}

// Adds nothing to Transform; a distinct derived type is enough to test replacement through
// AddComponent.
class WideTransform : public Transform {
  GRENADIER_OBJECT(WideTransform, Transform)
};
GRENADIER_REFLECT(WideTransform) {}

TEST_F(LifecycleTest, ReplacingTheTransformOfALiveObjectKeepsPoseAndFreesTheOldOne) {
  GameObject& a = runtime.CreateGameObject("A");
  GameObject& child = runtime.CreateGameObject("Child");
  child.transform().SetParent(&a.transform());
  a.transform().SetPosition({1, 2, 3});
  Ref<Transform> old(a.transform());
  runtime.Step();
  WideTransform& wide = a.AddComponent<WideTransform>();
  // The old Transform is gone as soon as AddComponent returns, with no step in between, unlike an
  // object passed to Destroy.
  EXPECT_FALSE(old);
  EXPECT_EQ(&a.transform(), &wide);
  EXPECT_EQ(wide.Position(), Vector3(1, 2, 3));
  // The child was parented to the old Transform, so its parent link must have moved to the
  // replacement.
  EXPECT_EQ(&child.transform().Parent()->gameObject(), &a);
  runtime.StepFrames(2);  // the frame's lists must not reach the freed Transform
}

TEST_F(LifecycleTest, CloneRemapsReferencesInsideTheTreeOnly) {
  GameObject& outside = runtime.CreateGameObject("Outside");
  Recorder& outsideRecorder = outside.AddComponent<Recorder>();
  GameObject& root = runtime.CreateGameObject("Root");
  GameObject& child = runtime.CreateGameObject("Child");
  child.transform().SetParent(&root.transform());
  Recorder& rootRecorder = root.AddComponent<Recorder>();
  Recorder& childRecorder = child.AddComponent<Recorder>();
  // One peer points inside the tree and the other outside it: the first must be redirected to the
  // clone's child, the second must stay as it is.
  rootRecorder.peer = Ref<Recorder>(childRecorder);
  rootRecorder.value = 7;
  childRecorder.peer = Ref<Recorder>(outsideRecorder);
  journal.clear();

  GameObject& clone = runtime.Instantiate(root);
  auto* cloneRoot = clone.GetComponent<Recorder>();
  auto* cloneChild = clone.transform().GetChild(0).gameObject().GetComponent<Recorder>();
  ASSERT_NE(cloneRoot, nullptr);
  ASSERT_NE(cloneChild, nullptr);
  EXPECT_EQ(cloneRoot->value, 7);
  EXPECT_EQ(cloneRoot->peer.Get(), cloneChild);
  EXPECT_EQ(cloneChild->peer.Get(), &outsideRecorder);
  // Awake sees the finished tree: the peer is already remapped.
  EXPECT_EQ(cloneRoot->peerAtAwake, "Child");
  EXPECT_NE(cloneRoot->peer.Get(), &childRecorder);
}

// Clones a tree of its own from Awake, while the runtime is still waking the tree it belongs to.
class Spawner : public Component {
  GRENADIER_OBJECT(Spawner, Component)

 public:
  Ref<GameObject> spawn;
  Ref<Recorder> spawned;

  void Awake() override {
    // The original wakes inside AddComponent, before the test sets spawn, so it clones nothing.
    // Only its copy, which has spawn filled in before Awake, gets past this check.
    if (GameObject* original = spawn.Get())
      spawned = Ref<Recorder>(runtime().Instantiate(*original->GetComponent<Recorder>()));
  }
};

GRENADIER_REFLECT(Spawner) { type.Field("spawn", &Spawner::spawn); }

TEST_F(LifecycleTest, ACloneMadeWhileAnotherWakesLeavesTheOuterCloneWhole) {
  // Inner: a two-object tree whose child points at its root.
  GameObject& inner = runtime.CreateGameObject("Inner");
  Recorder& innerRoot = inner.AddComponent<Recorder>();
  GameObject& innerChild = runtime.CreateGameObject("InnerChild");
  innerChild.transform().SetParent(&inner.transform());
  innerChild.AddComponent<Recorder>().peer = Ref<Recorder>(innerRoot);
  // Outer: the spawner first, then objects that wake after it and point inside the outer tree.
  GameObject& outer = runtime.CreateGameObject("Outer");
  outer.AddComponent<Spawner>().spawn = Ref<GameObject>(inner);
  Recorder& outerRoot = outer.AddComponent<Recorder>();
  for (const char* name : {"A", "B"}) {
    GameObject& child = runtime.CreateGameObject(name);
    child.transform().SetParent(&outer.transform());
    child.AddComponent<Recorder>().peer = Ref<Recorder>(outerRoot);
  }
  journal.clear();

  // Passing a component clones its whole object tree and returns the matching component of the
  // copy.
  Recorder& clone = runtime.Instantiate(outerRoot);
  const auto childRecorder = [](const Recorder& root, size_t index) {
    return root.transform().GetChild(index).gameObject().GetComponent<Recorder>();
  };
  // The outer clone was remapped and woke whole after the inner one.
  EXPECT_NE(&clone, &outerRoot);
  // Index 1 is "B", which wakes last, well after the nested clone was made, so its peer would show
  // any damage to the outer remapping.
  EXPECT_EQ(childRecorder(clone, 1)->peer.Get(), &clone);
  // The spawner logs nothing itself. Its Awake runs before the recorder's on the same object, so
  // all four inner entries precede "Outer.Awake".
  EXPECT_EQ(journal, (std::vector<std::string>{"Inner.Awake", "Inner.OnEnable", "InnerChild.Awake",
                                               "InnerChild.OnEnable", "Outer.Awake", "Outer.OnEnable",
                                               "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  Recorder* innerClone = clone.gameObject().GetComponent<Spawner>()->spawned.Get();
  ASSERT_NE(innerClone, nullptr);
  EXPECT_NE(innerClone, &innerRoot);
  // The nested clone's child points at its own new root, neither at the original nor into the
  // outer tree.
  EXPECT_EQ(childRecorder(*innerClone, 0)->peer.Get(), innerClone);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

/*
 * Builds a small jointed character in a physics scene and switches its ragdoll on and off.
 * Switching on must turn the bones over to physics, silence the animation and main capsule, and
 * replace loose props with free copies at the scene root; switching off must bring the living
 * state back. Most effects are checked straight after the call, and steps are run where physics or
 * a deferred removal has to take effect. Other tests cover writing settings to the bodies,
 * collecting them from the skeleton and stripping them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/FXRagdoll.h"
#include "fx/FXUtils.h"
#include "platform/animation/Animator.h"
#include "platform/animation/RigBuilder.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Ref;
using engine::Rigidbody;
using engine::Vector3;

// A character standing on the ground: main capsule, two bones (hips, spine jointed to the hips) and
// three props on the spine, the middle one hidden. Alive: bones kinematic with trigger colliders.
struct Character {
  // The ragdoll is added before its lists are filled, which works because no frame runs inside the
  // constructor. The ground box is 1 high and centred at -0.5, so its top lies at height 0.
  explicit Character(engine::Runtime& runtime, bool withAnimation = true) : rt(runtime) {
    GameObject& ground = rt.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});

    root = &rt.CreateGameObject("Enemy");
    root->AddComponent<engine::CapsuleCollider>();
    if (withAnimation) {
      animator = &root->AddComponent<engine::Animator>();
      rig = &root->AddComponent<engine::RigBuilder>();
    }
    // Local offsets add up along the chain: hips at height 1, spine at 1.6 and props at 1.7. That
    // leaves room for the falls measured later.
    hips = &Bone("Hips", *root, {0, 1, 0});
    spine = &Bone("Spine", *hips, {0, 0.6f, 0});
    // The joint needs the body that Bone has already put on the hips.
    spine->AddComponent<engine::CharacterJoint>().SetConnectedBody(hips->GetComponent<Rigidbody>());
    ragdoll = &root->AddComponent<game::FXRagdoll>();
    // Without animation both references stay null, which is the case the ragdoll has to tolerate.
    if (withAnimation) {
      ragdoll->animator = Ref<engine::Animator>(animator);
      ragdoll->rigBuilder = Ref<engine::RigBuilder>(rig);
    }
    // The props have bodies too but are left out here. They belong to detachableObjects, so
    // switching on does not free the originals.
    ragdoll->rigidbodies = {Ref<Rigidbody>(hips->GetComponent<Rigidbody>()),
                            Ref<Rigidbody>(spine->GetComponent<Rigidbody>())};
    for (const char* name : {"A", "B", "C"}) {
      GameObject& prop = Bone(name, *spine, {0.4f, 0.1f, 0});
      // No ancestor is scaled, so this 0.5 is also the world scale that a detached copy must show.
      prop.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
      props.push_back(&prop);
      ragdoll->detachableObjects.emplace_back(&prop);
    }
    // Only prop A carries this component, so the test can check that the copy loses it.
    props[0]->AddComponent<game::FXUtils>();
    props[1]->SetActive(false);
  }

  // Builds a body in its living state. Passing false to SetParent keeps the local values as they
  // are, and the position is then set relative to the parent.
  GameObject& Bone(const std::string& name, GameObject& parent, const Vector3& localPosition) {
    GameObject& o = rt.CreateGameObject(name);
    o.transform().SetParent(&parent.transform(), false);
    o.transform().SetLocalPosition(localPosition);
    o.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    o.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    o.AddComponent<Rigidbody>().SetIsKinematic(true);
    return o;
  }

  // Separates copies from originals that share their name: the original props hang below the
  // spine, so they cannot turn up among the roots.
  std::vector<GameObject*> RootsNamed(const std::string& name) const {
    std::vector<GameObject*> found;
    for (GameObject* o : rt.scenes().GetActiveScene().GetRootGameObjects())
      if (o->Name() == name) found.push_back(o);
    return found;
  }

  // The runtime owns all the objects; these are plain references and pointers, so a Character must
  // not be used after its runtime is gone.
  engine::Runtime& rt;
  GameObject* root = nullptr;
  engine::Animator* animator = nullptr;
  engine::RigBuilder* rig = nullptr;
  GameObject* hips = nullptr;
  GameObject* spine = nullptr;
  std::vector<GameObject*> props;
  game::FXRagdoll* ragdoll = nullptr;
};

// One flag covers two properties because they change together: a living bone is kinematic with a
// trigger collider, a ragdoll bone is neither.
void ExpectBones(const Character& c, bool kinematic) {
  for (GameObject* bone : {c.hips, c.spine}) {
    SCOPED_TRACE(bone->Name());
    EXPECT_EQ(bone->GetComponent<Rigidbody>()->IsKinematic(), kinematic);
    EXPECT_EQ(bone->GetComponent<engine::BoxCollider>()->IsTrigger(), kinematic);
  }
}

TEST(FXRagdollTest, SwitchingOnHandsTheBonesToPhysicsAndDropsPropsUpToTheFirstHiddenOne) {
  engine::Runtime runtime;
  Character c(runtime);
  runtime.Step();
  // Both positions are taken before the switch, as the drop is measured against them afterwards.
  const Vector3 propPosition = c.props[0]->transform().Position();
  const Vector3 hipsBefore = c.hips->transform().Position();

  c.ragdoll->SetEnableRagdoll(true);
  EXPECT_TRUE(c.ragdoll->EnableRagdoll());
  ExpectBones(c, false);
  EXPECT_FALSE(c.animator->Enabled());
  EXPECT_FALSE(c.rig->Enabled());
  EXPECT_FALSE(c.root->GetComponent<engine::CapsuleCollider>()->Enabled());

  // [A active, B hidden, C active]: A alone comes off; B stops the walk, C stays on as it was.
  EXPECT_FALSE(c.props[0]->ActiveSelf());
  EXPECT_FALSE(c.props[1]->ActiveSelf());
  EXPECT_TRUE(c.props[2]->ActiveSelf());
  ASSERT_EQ(c.RootsNamed("A").size(), 1u);
  EXPECT_TRUE(c.RootsNamed("B").empty());
  EXPECT_TRUE(c.RootsNamed("C").empty());
  GameObject& copy = *c.RootsNamed("A")[0];
  EXPECT_EQ(copy.transform().Parent(), nullptr);
  EXPECT_NEAR(glm::distance(copy.transform().Position(), propPosition), 0.f, 1e-5f);
  EXPECT_EQ(copy.transform().LocalScale(), Vector3(0.5f)) << "the prop's world scale";
  EXPECT_FALSE(copy.GetComponent<Rigidbody>()->IsKinematic());
  // Held so that the later part of the test can tell whether the copy survived the fall before
  // reading it.
  Ref<GameObject> copyRef(copy);

  // One frame is given for the component's removal from the copy to take effect.
  runtime.Step();
  EXPECT_EQ(copy.GetComponent<game::FXUtils>(), nullptr);
  // Physics has them now: the bones and the free copy fall to the ground.
  runtime.StepSeconds(1.5f);
  // Hips start at 1 and must get below 0.7, the copy starts at 1.7 and must get below 1.2. The
  // ground's top at 0 leaves space for both.
  EXPECT_LT(c.hips->transform().Position().y, hipsBefore.y - 0.3f);
  ASSERT_TRUE(copyRef);
  EXPECT_LT(copy.transform().Position().y, propPosition.y - 0.5f);

  // A second switch finds A hidden already and detaches nothing more.
  c.ragdoll->SetEnableRagdoll(true);
  EXPECT_EQ(c.RootsNamed("A").size(), 1u);
  EXPECT_TRUE(c.RootsNamed("C").empty());
}

TEST(FXRagdollTest, SwitchingOffRestoresTheLivingStateAndShowsEveryProp) {
  engine::Runtime runtime;
  Character c(runtime);
  c.ragdoll->SetEnableRagdoll(true);
  c.ragdoll->SetEnableRagdoll(false);
  ExpectBones(c, true);
  EXPECT_TRUE(c.animator->Enabled());
  EXPECT_TRUE(c.rig->Enabled());
  EXPECT_TRUE(c.root->GetComponent<engine::CapsuleCollider>()->Enabled());
  // Prop B was hidden before the ragdoll was ever switched on, yet it is shown as well: switching
  // off does not remember which props were visible.
  for (GameObject* prop : c.props) EXPECT_TRUE(prop->ActiveSelf()) << prop->Name();
  EXPECT_EQ(c.RootsNamed("A").size(), 1u) << "the copy made before stays";
}

TEST(FXRagdollTest, ACharacterWithoutAnimatorOrRigStillSwitches) {
  engine::Runtime runtime;
  Character c(runtime, false);
  c.ragdoll->SetEnableRagdoll(true);
  ExpectBones(c, false);
  EXPECT_FALSE(c.root->GetComponent<engine::CapsuleCollider>()->Enabled());
}

TEST(FXRagdollTest, APropWithoutABodyStaysOnAndTheRestStillDetach) {
  engine::Runtime runtime;
  Character c(runtime);
  c.props[1]->SetActive(true);
  // B is made visible so that it cannot end the walk, and the step lets the body's destruction
  // take effect. A prop without a body is passed over, whereas a hidden one stops the walk.
  runtime.Destroy(*c.props[0]->GetComponent<Rigidbody>());
  runtime.Step();
  c.ragdoll->SetEnableRagdoll(true);
  EXPECT_TRUE(c.props[0]->ActiveSelf());
  EXPECT_TRUE(c.RootsNamed("A").empty());
  EXPECT_EQ(c.RootsNamed("B").size(), 1u);
  EXPECT_EQ(c.RootsNamed("C").size(), 1u);
}

TEST(FXRagdollTest, PropertyWritesReachEveryBody) {
  engine::Runtime runtime;
  std::vector<engine::ContentError> errors;
  // Gives layer 13 a name first, since SetLayerName has to find an index by that name.
  runtime.physicsSettings().Load({{"layers", {{"13", "Ragdoll"}}}}, "physics.json", errors);
  ASSERT_TRUE(errors.empty());
  Character c(runtime);
  c.ragdoll->SetLayerName("Ragdoll");
  EXPECT_EQ(c.hips->Layer(), 13);
  EXPECT_EQ(c.spine->Layer(), 13);
  // The property keeps the unknown name although no layer matches, so the stored name and the
  // bodies' layer can differ.
  c.ragdoll->SetLayerName("No Such Layer");
  EXPECT_EQ(c.ragdoll->LayerName(), "No Such Layer");
  EXPECT_EQ(c.spine->Layer(), 13) << "an unknown name moves no body";
  c.ragdoll->SetCollisionDetecionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  EXPECT_EQ(c.spine->GetComponent<Rigidbody>()->GetCollisionDetectionMode(),
            engine::CollisionDetectionMode::ContinuousDynamic);
  c.ragdoll->SetIsTrigger(false);
  EXPECT_FALSE(c.hips->GetComponent<engine::BoxCollider>()->IsTrigger());
}

TEST(FXRagdollTest, FindObjectsCollectsTheActiveSkeletonInHierarchyOrder) {
  engine::Runtime runtime;
  Character c(runtime);
  c.ragdoll->rigidbodies.clear();
  c.ragdoll->FindObjects();
  EXPECT_TRUE(c.ragdoll->rigidbodies.empty()) << "no rigRoot: unchanged";

  // The empty list above could not tell "unchanged" from "cleared". With one entry in it, a stray
  // clear would show.
  c.ragdoll->rigidbodies.emplace_back(c.spine->GetComponent<Rigidbody>());
  c.ragdoll->FindObjects();
  ASSERT_EQ(c.ragdoll->rigidbodies.size(), 1u) << "still no rigRoot: unchanged";

  c.ragdoll->rigRoot = Ref<engine::Transform>(&c.hips->transform());
  // Emptied on purpose: FindObjects must fill in the animator as well as the bodies.
  c.ragdoll->animator.Reset();
  c.ragdoll->FindObjects();
  std::vector<std::string> names;
  for (const auto& body : c.ragdoll->rigidbodies) names.push_back(body->gameObject().Name());
  // Parents come before children and siblings keep their order. B is missing because inactive
  // objects are not collected.
  EXPECT_EQ(names, (std::vector<std::string>{"Hips", "Spine", "A", "C"}));
  EXPECT_EQ(c.ragdoll->animator.Get(), c.animator);
}

TEST(FXRagdollTest, RemoveAllStripsEveryBoneAtOnce) {
  engine::Runtime runtime;
  Character c(runtime);
  // The spine's joint ties it to the hips' body, so joint, collider and body all have to be gone
  // after the same frame.
  c.ragdoll->RemoveAll();
  runtime.Step();
  for (GameObject* bone : {c.hips, c.spine}) {
    EXPECT_EQ(bone->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(bone->GetComponent<engine::CharacterJoint>(), nullptr);
    EXPECT_EQ(bone->GetComponent<Rigidbody>(), nullptr);
  }
  EXPECT_EQ(c.ragdoll->rigidbodies.size(), 2u) << "the list is not cleared";
  // The list still holds two references to destroyed bodies, and a further frame must run with
  // them in place.
  runtime.Step();
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace

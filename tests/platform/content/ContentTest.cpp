/*
 * Loads scenes, templates and data documents through a Runtime and checks both the objects built
 * from them and the errors reported for broken ones. Probe has one reflected field for each kind
 * of value under test, and plain fields that record what happened to it at run time. Most tests
 * point the runtime at a folder, either the fixtures or a temporary one written first, then call
 * LoadScene and Step, since a load takes effect in the next step. CheckAll is the other way in: it
 * returns its findings as a list, each with a file, a JSON pointer and a message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/content/Content.h"
#include "platform/content/DataAsset.h"
#include "platform/object/Component.h"
#include "platform/object/EventList.h"
#include "platform/object/GameObject.h"
#include "platform/object/LayerMask.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class ProbeSettings : public DataAsset {
  GRENADIER_OBJECT(ProbeSettings, DataAsset)
 public:
  float speed = 0;
  std::vector<std::string> names;
};
// The strings are the keys a document must use. A key that is not registered here is an error, not
// something to skip.
GRENADIER_REFLECT(ProbeSettings) { type.Field("speed", &ProbeSettings::speed).Field("names", &ProbeSettings::names); }

enum class Mood { Calm = 0, Angry = 1 };
// Documents write the names. Their order here is also the order in which the error for a bad value
// lists them, and a row below expects "Calm, Angry".
GRENADIER_ENUM(Mood, {"Calm", 0}, {"Angry", 1})

struct Step {
  GRENADIER_STRUCT(Step)
  float time = 0;
  Vector3 offset{0};
};
// Lets a record sit inside a list field, so an error pointer can run through it, as in
// /steps/0/offset.
GRENADIER_REFLECT_STRUCT(Step) { type.Field("time", &Step::time).Field("offset", &Step::offset); }

class Probe : public Component {
  GRENADIER_OBJECT(Probe, Component)
 public:
  int value = 0;
  Ref<GameObject> target;
  Ref<Probe> child;
  Ref<ProbeSettings> settings;
  Mood mood = Mood::Calm;
  std::vector<Step> steps;
  LayerMask mask;
  EventList onPoke;
  // This and the other two plain fields are left out of the reflection below, so a document cannot
  // set them and they show only what the code did.
  bool awoke = false;
  std::string targetAtAwake;
  int pokes = 0;

  // Keeps the target's name as seen at this moment. If references were resolved after Awake it
  // would stay empty, even though target looks right later on.
  void Awake() override {
    awoke = true;
    targetAtAwake = target ? target->Name() : "";
  }
  void Poke() { ++pokes; }
};
// Fields are set from the document's keys. Operation registers a method for event lists, which
// name it with its type, as in "Probe.Poke".
GRENADIER_REFLECT(Probe) {
  type.Field("value", &Probe::value)
      .Field("target", &Probe::target)
      .Field("child", &Probe::child)
      .Field("settings", &Probe::settings)
      .Field("mood", &Probe::mood)
      .Field("steps", &Probe::steps)
      .Field("mask", &Probe::mask)
      .Field("onPoke", &Probe::onPoke)
      .Operation("Poke", &Probe::Poke);
}

const std::string kFixtures = std::string(GRENADIER_FIXTURES_DIR) + "/content";

RuntimeOptions FixtureOptions(const std::string& dir = kFixtures) {
  RuntimeOptions options;
  options.contentDir = dir;
  return options;
}

// Looks at root objects only, not their children, and returns the first with that name, or null
// when there is none.
GameObject* FindRoot(Scene& scene, const std::string& name) {
  for (GameObject* root : scene.GetRootGameObjects())
    if (root->Name() == name) return root;
  return nullptr;
}

TEST(SceneLoadTest, LoadTakesEffectAtNextFrameWithFieldsAndReferencesSetBeforeAwake) {
  Runtime runtime(FixtureOptions());
  runtime.scenes().LoadScene("First");
  // The request alone changes nothing: the scene the runtime began with is still active until the
  // step.
  EXPECT_EQ(runtime.scenes().GetActiveScene().Name(), "Untitled");
  runtime.Step();
  Scene& scene = runtime.scenes().GetActiveScene();
  ASSERT_EQ(scene.Name(), "First");
  // The index is the scene's place in the build list, counted from 0. The next test loads index 1
  // and gets "Second".
  EXPECT_EQ(scene.BuildIndex(), 0);

  GameObject* alpha = FindRoot(scene, "Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->Layer(), 8);
  EXPECT_EQ(alpha->transform().Position(), Vector3(1, 2, 3));
  auto* probe = alpha->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->value, 5);
  EXPECT_TRUE(probe->awoke);
  // Beta's name was already readable in Awake, so the reference was set by then.
  EXPECT_EQ(probe->targetAtAwake, "Beta");
  ASSERT_TRUE(probe->child);
  EXPECT_EQ(probe->child->value, 9);
  // The inactive object's component is loaded but not awake.
  EXPECT_FALSE(probe->child->awoke);

  GameObject* crate = FindRoot(scene, "Crate");
  ASSERT_NE(crate, nullptr);
  auto* crateProbe = crate->GetComponent<Probe>();
  ASSERT_NE(crateProbe, nullptr);
  // The template's own reference points into this copy, and the override reached the child.
  ASSERT_TRUE(crateProbe->target);
  // Compared by address, because a reference left pointing at the template's own Lid would have
  // the same name and pass a check by name.
  EXPECT_EQ(crateProbe->target.Get(), &crate->transform().Find("Lid")->gameObject());
  EXPECT_EQ(crate->transform().Find("Lid")->gameObject().GetComponent<Probe>()->value, 42);
  EXPECT_EQ(crate->transform().Position(), Vector3(0, 0, 4));
}

TEST(SceneLoadTest, LoadingBuildIndexReplacesTheSceneAndSharesDataAssets) {
  Runtime runtime(FixtureOptions());
  runtime.scenes().LoadScene("First");
  runtime.Step();
  // A Ref turns false once its object is destroyed, which a raw pointer could not tell after the
  // scene is replaced.
  Ref<GameObject> alpha(FindRoot(runtime.scenes().GetActiveScene(), "Alpha"));
  runtime.scenes().LoadScene(1);
  runtime.Step();
  EXPECT_EQ(runtime.scenes().GetActiveScene().Name(), "Second");
  EXPECT_FALSE(alpha);
  auto* probe = FindRoot(runtime.scenes().GetActiveScene(), "Only")->GetComponent<Probe>();
  ASSERT_TRUE(probe->settings);
  EXPECT_FLOAT_EQ(probe->settings->speed, 2.5f);
  std::vector<ContentError> errors;
  // Asking for the asset by name gives the very object the scene's component holds, so a change
  // made through one is seen through the other.
  EXPECT_EQ(runtime.content().LoadAsset("data/ProbeSettings", errors), probe->settings.Get());
}

TEST(SceneLoadTest, ObjectsMarkedToSurviveOutliveTheLoad) {
  Runtime runtime(FixtureOptions());
  runtime.scenes().LoadScene("First");
  runtime.Step();
  GameObject& kept = runtime.CreateGameObject("Kept");
  Ref<GameObject> keptRef(kept);
  Ref<GameObject> alpha(FindRoot(runtime.scenes().GetActiveScene(), "Alpha"));
  // Has to come before the step that performs the load, or the object goes with its scene. alpha,
  // left unmarked, is the control.
  runtime.DontDestroyOnLoad(kept);
  runtime.scenes().LoadScene("Second");
  runtime.Step();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(alpha);
  // Surviving means a change of owner: the object now belongs to the persistent scene, which the
  // load does not replace.
  EXPECT_EQ(&kept.scene(), &runtime.scenes().PersistentScene());
}

TEST(SceneLoadTest, UnknownSceneKeepsTheCurrentOneAndLogs) {
  Runtime runtime(FixtureOptions());
  runtime.scenes().LoadScene("Nowhere");
  runtime.Step();
  EXPECT_EQ(runtime.scenes().GetActiveScene().Name(), "Untitled");
  EXPECT_TRUE(runtime.log().Contains("Nowhere"));
}

TEST(ResourcesTest, NamesThatLeaveTheContentFolderAreNeverOpened) {
  test_support::TempDir dir;
  // A well-formed object, so that if it were opened it could load. The null results below then
  // come from the refusal and not from bad content.
  dir.Write("secret.json", R"({"name": "Secret"})");
  dir.Write("content/build.json", R"({"scenes": []})");
  std::filesystem::create_directories(dir.path() / "content" / "templates");
  // The link's own name stays inside the folder and only its target lies outside, so checking the
  // name for ".." would not catch it.
  std::filesystem::create_symlink(dir.path() / "secret.json", dir.path() / "content" / "templates" / "Link.json");
  Runtime runtime(FixtureOptions(dir.File("content")));
  // Resources are looked up under templates, so "../../secret" leads from content/templates to the
  // secret beside the content folder.
  for (const std::string name : {"../../secret", "/etc/passwd", "a/../../secret", "..", "Link"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(runtime.content().LoadResource(name), nullptr);
  }
  EXPECT_TRUE(runtime.log().Contains("refused"));
}

// One broken document per row: where the error points and what it says.
struct BrokenCase {
  // The label becomes part of the test's name. The pointer must match exactly, with "" for the
  // document as a whole, while the message need only contain the given text.
  const char* label;
  const char* scene;
  const char* pointer;
  const char* message;
};

class BrokenDocumentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDocumentTest, ErrorNamesFilePointerAndExpectation) {
  test_support::TempDir dir;
  // The files around the broken scene are valid: a build list that names it, a layer called Enemy
  // and a template with no child named Lid. Rows about layers and overrides lean on these.
  dir.Write("build.json", R"({"scenes": ["Broken"]})");
  dir.Write("physics.json", R"({"layers": {"8": "Enemy"}})");
  dir.Write("templates/Box.json", R"({"components": [{"type": "Probe"}]})");
  dir.Write("scenes/Broken.json", GetParam().scene);

  Runtime runtime(FixtureOptions(dir.str()));
  const auto errors = runtime.content().CheckAll();
  ASSERT_FALSE(errors.empty());
  // One mistake may lead to several errors, so it is enough that one of them has the right file,
  // pointer and text together.
  bool found = false;
  for (const ContentError& e : errors)
    found |= e.file == "scenes/Broken.json" && e.pointer == GetParam().pointer &&
             e.message.find(GetParam().message) != std::string::npos;
  EXPECT_TRUE(found) << errors.front().ToString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDocumentTest,
    ::testing::Values(
        BrokenCase{"syntax", R"({"objects": [)", "", "not valid JSON (at byte"},
        BrokenCase{"no objects", R"({"things": []})", "", "expected {\"objects\""},
        BrokenCase{"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                   "/objects/0/components/0/type", "unknown component type \"Nope\""},
        BrokenCase{"unknown field", R"({"objects": [{"components": [{"type": "Probe", "valeu": 1}]}]})",
                   "/objects/0/components/0/valeu", "unknown field \"valeu\" of Probe"},
        BrokenCase{"wrong kind", R"({"objects": [{"components": [{"type": "Probe", "value": "five"}]}]})",
                   "/objects/0/components/0/value", "expected an integer in range, got the string \"five\""},
        BrokenCase{"dangling reference", R"({"objects": [{"components": [{"type": "Probe", "target": "#ghost"}]}]})",
                   "/objects/0/components/0/target", "no object has the id \"ghost\""},
        BrokenCase{"bad enum", R"({"objects": [{"components": [{"type": "Probe", "mood": "Sleepy"}]}]})",
                   "/objects/0/components/0/mood", "expected one of Calm, Angry"},
        BrokenCase{"nested record", R"({"objects": [{"components": [{"type": "Probe", "steps": [{"time": 1, "offset": [1, 2]}]}]}]})",
                   "/objects/0/components/0/steps/0/offset", "expected a list of 3 numbers"},
        BrokenCase{"unknown layer", R"({"objects": [{"layer": "Lava"}]})", "/objects/0/layer", "expected a layer name"},
        BrokenCase{"mask layer", R"({"objects": [{"components": [{"type": "Probe", "mask": ["Enemy", "Lava"]}]}]})",
                   "/objects/0/components/0/mask/1", "expected a layer name"},
        BrokenCase{"missing template", R"({"objects": [{"template": "Ghost"}]})", "/objects/0/template",
                   "expected the name of a template"},
        BrokenCase{"override target", R"({"objects": [{"template": "Box", "overrides": {"Lid:Probe": {"value": 1}}}]})",
                   "/objects/0/overrides/Lid:Probe", "no child at \"Lid\""},
        BrokenCase{"asset outside", R"({"objects": [{"components": [{"type": "Probe", "settings": "../x"}]}]})",
                   "/objects/0/components/0/settings", "expected the name of a data document"},
        BrokenCase{"event operation", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onPoke": [{"target": "#a", "call": "Probe.Jump"}]}]}]})",
                   "/objects/0/components/0/onPoke/0/call", "Probe has no operation \"Jump\" (it has: Poke)"},
        BrokenCase{"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id", "used twice"}),
    [](const auto& testCase) {
      // GoogleTest allows only letters, digits and underscores here, so "no objects" becomes
      // "no_objects". Two labels that differ only in punctuation would collide.
      std::string name = testCase.param.label;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(EventListTest, RaisesActionsInOrderAndSkipsDestroyedTargets) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["E"]})");
  // The source calls a, then b, then a again. One target appears twice so that the count shows
  // repeated entries are kept, and b sits in the middle so that there is an entry after it to run.
  dir.Write("scenes/E.json", R"({"objects": [
    {"id": "src", "name": "Source", "components": [{"type": "Probe", "onPoke": [
      {"target": "#a", "call": "Probe.Poke"}, {"target": "#b", "call": "Probe.Poke"}, {"target": "#a", "call": "Probe.Poke"}]}]},
    {"id": "a", "name": "A", "components": [{"type": "Probe"}]},
    {"id": "b", "name": "B", "components": [{"type": "Probe"}]}]})");
  Runtime runtime(FixtureOptions(dir.str()));
  runtime.scenes().LoadScene("E");
  runtime.Step();
  Scene& scene = runtime.scenes().GetActiveScene();
  Probe* source = FindRoot(scene, "Source")->GetComponent<Probe>();
  Probe* a = FindRoot(scene, "A")->GetComponent<Probe>();
  GameObject* b = FindRoot(scene, "B");
  source->onPoke.Invoke();
  EXPECT_EQ(a->pokes, 2);
  EXPECT_EQ(b->GetComponent<Probe>()->pokes, 1);
  // The step lets the destruction take effect. b must not be used after it.
  runtime.Destroy(*b);
  runtime.Step();
  source->onPoke.Invoke();  // the destroyed target is skipped, the rest still run
  // Two more pokes on top of the first two. Stopping at the dead target would give 3.
  EXPECT_EQ(a->pokes, 4);
}

TEST(ContentCheckTest, ShippedContentIsValid) {
  Runtime runtime(FixtureOptions(GRENADIER_CONTENT_DIR));
  const auto errors = runtime.content().CheckAll();
  // Reports every error as its own failure, so one run shows all that is wrong with the shipped
  // files.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

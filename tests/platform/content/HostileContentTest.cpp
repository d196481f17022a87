// Content a careless designer or a hostile file system produces: each is refused with an error that
// names the file and the pointer, and none crashes, hangs or loads as something else.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/content/Content.h"
#include "platform/content/DataAsset.h"
#include "platform/content/JsonDocument.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/LayerMask.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;

// A concrete data asset with a single number, enough to ask for a value that overflows or has the
// wrong kind. DataAsset itself is used in a row below as a type that cannot be made.
class HostileSettings : public DataAsset {
  GRENADIER_OBJECT(HostileSettings, DataAsset)
 public:
  float speed = 0;
};
GRENADIER_REFLECT(HostileSettings) { type.Field("speed", &HostileSettings::speed); }

// The rows try -1, 99, -2^31 and 2^32, none of which is a value here. 2^32 is the sly one: cut to
// 32 bits it becomes 0 and would pass as PositionX.
enum class Channel { PositionX = 0, PositionY = 1 };
GRENADIER_ENUM(Channel, {"PositionX", 0}, {"PositionY", 1})

class HostileProbe : public Component {
  GRENADIER_OBJECT(HostileProbe, Component)
 public:
  // Rows give it 1e39, which a double holds but a float, with a maximum of about 3.4e38, does not.
  // A plain conversion would overflow, so the range has to be checked while the value is still a
  // double.
  float speed = 0;
  Vector3 offset{0};
  // The first argument is w, so this is no rotation. Documents give a list of three numbers
  // instead, and an error points at the one out of range, as in turn/0.
  Quaternion turn{1, 0, 0, 0};
  Channel channel = Channel::PositionX;
  // Takes layer names or a 32-bit number. The row with 2^40 + 1 would be cut to 1 by a narrowing
  // conversion and quietly select layer 0.
  LayerMask mask;
  // May name a template, also one whose own drop leads back here. That is a reference and not a
  // placement, so the cycle is allowed.
  Ref<GameObject> drop;
  // Accepts a data document and nothing else; a row below names a template here and must get an
  // error.
  Ref<HostileSettings> settings;
};
// The keys are part of the error pointers the rows expect, so renaming one here means changing the
// rows as well.
GRENADIER_REFLECT(HostileProbe) {
  type.Field("speed", &HostileProbe::speed)
      .Field("offset", &HostileProbe::offset)
      .Field("turn", &HostileProbe::turn)
      .Field("channel", &HostileProbe::channel)
      .Field("mask", &HostileProbe::mask)
      .Field("drop", &HostileProbe::drop)
      .Field("settings", &HostileProbe::settings);
}

// The options name the folder, so dir has to outlive the runtime: content is read from it on
// request, well after construction.
RuntimeOptions At(const test_support::TempDir& dir) {
  RuntimeOptions options;
  options.contentDir = dir.str();
  return options;
}

// A null pointer matches any.
bool HasError(const std::vector<ContentError>& errors, const std::string& file, const char* pointer,
              const std::string& message) {
  // File, pointer and text must all fit the same error. The file and a given pointer are compared
  // whole, the message by a part of it. An empty pointer is not a wildcard: it stands for the
  // document as a whole.
  for (const ContentError& e : errors)
    if (e.file == file && (pointer == nullptr || e.pointer == pointer) && e.message.find(message) != std::string::npos)
      return true;
  return false;
}

// Text for a failed check. The fallback makes it plain that nothing was reported, where an empty
// string would look like a missing message.
std::string All(const std::vector<ContentError>& errors) {
  std::string text;
  for (const ContentError& e : errors) text += e.ToString() + "\n";
  return text.empty() ? "no errors" : text;
}

// Built front and back in one pass: the table below is made when every test process starts, and
// wrapping the object 10,000 times over copied most of a gigabyte each time.
std::string Nested(int depth) {
  // Nested(1) is {"objects": [{"children": [{"name": "leaf"}]}]}. Each step of depth adds an
  // object and a list, so the text is 2 + 2 * depth + 1 containers deep, counting the root object,
  // its list and the leaf.
  std::string text = "{\"objects\": [";
  for (int i = 0; i < depth; ++i) text += "{\"children\": [";
  text += "{\"name\": \"leaf\"}";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// One bad document per row, in the file it names; the error must sit at the pointer given.
struct HostileCase {
  const char* label;
  const char* file;
  // A string of its own and not a pointer, because some rows build their text, such as
  // Nested(10000), and the temporary would be gone by the time the test runs.
  std::string text;
  // Kept apart from file, so that a row can expect the error in another document than the one it
  // writes.
  const char* errorFile;
  const char* pointer;  // null: anywhere
  const char* message;
};

class HostileDocumentTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDocumentTest, IsRefusedAtItsPointer) {
  test_support::TempDir dir;
  // A small valid project. With a row's document as the one bad part, an error that matches can be
  // traced to it. Box has a HostileProbe but is a template, which the row on wrong assets needs.
  dir.Write("build.json", R"({"scenes": ["Start"]})");
  dir.Write("physics.json", R"({"layers": {"8": "Enemy"}})");
  dir.Write("scenes/Start.json", R"({"objects": []})");
  dir.Write("templates/Box.json", R"({"components": [{"type": "HostileProbe"}]})");
  // Must follow the writes above, or the valid version would replace the bad one.
  dir.Write(GetParam().file, GetParam().text);
  Runtime runtime(At(dir));
  const auto errors = runtime.content().CheckAll();
  // Other errors may come along with the expected one. On failure the whole list is printed, which
  // shows whether the pointer or the wording moved.
  EXPECT_TRUE(HasError(errors, GetParam().errorFile, GetParam().pointer, GetParam().message)) << All(errors);
}

// Most numbers sit where a careless conversion would turn them into something valid. Layer
// 4294967302 is 2^32 + 6 and would wrap to layer 6. 1e999 is beyond even a double, whose limit is
// about 1.8e308, so it fails while the text is parsed, whereas 1e39 parses and fails when it is
// stored as a float. The name of 300 characters is longer than the 255 bytes that common file
// systems allow, so looking it up fails in another way than for a file that is merely absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDocumentTest,
    ::testing::Values(
        HostileCase{"number beyond double in a data asset", "data/S.json", R"({"type": "HostileSettings", "speed": 1e999})",
                    "data/S.json", "/speed", "number overflow"},
        HostileCase{"number beyond double in a scene", "scenes/Start.json", R"({"objects": [{"position": [1e999, 0, 0]}]})",
                    "scenes/Start.json", "/objects/0/position/0", "number overflow"},
        HostileCase{"duplicate key", "scenes/Start.json", R"({"objects": [{"name": "a", "active": true, "name": "b"}]})",
                    "scenes/Start.json", "/objects/0/name", "the key \"name\" appears twice"},
        HostileCase{"duplicate key in a data asset", "data/S.json", R"({"type": "HostileSettings", "speed": 1, "speed": 2})",
                    "data/S.json", "/speed", "appears twice"},
        HostileCase{"children 10000 deep", "scenes/Start.json", Nested(10000), "scenes/Start.json", nullptr,
                    "nest deeper than 100 levels"},
        HostileCase{"position beyond float", "scenes/Start.json", R"({"objects": [{"position": [1e39, -0.5, 0]}]})",
                    "scenes/Start.json", "/objects/0/position/0", "within float range"},
        HostileCase{"rotation beyond float", "scenes/Start.json", R"({"objects": [{"rotation": [0, -1e39, 0]}]})",
                    "scenes/Start.json", "/objects/0/rotation/1", "within float range"},
        HostileCase{"float field beyond float", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "speed": 1e39}]}]})", "scenes/Start.json",
                    "/objects/0/components/0/speed", "within float range"},
        HostileCase{"vector field beyond float", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "offset": [0, 0, -3.5e38]}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/offset/2", "within float range"},
        HostileCase{"quaternion field beyond float", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "turn": [1e40, 0, 0]}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/turn/0", "within float range"},
        HostileCase{"layer that wraps to 6", "scenes/Start.json", R"({"objects": [{"layer": 4294967302}]})",
                    "scenes/Start.json", "/objects/0/layer", "a number from 0 to 31"},
        HostileCase{"layer 32", "scenes/Start.json", R"({"objects": [{"layer": 32}]})", "scenes/Start.json",
                    "/objects/0/layer", "a number from 0 to 31"},
        HostileCase{"mask of 2^40+1", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "mask": 1099511627777}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/mask", "a 32-bit layer mask"},
        HostileCase{"enum -1", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "channel": -1}]}]})", "scenes/Start.json",
                    "/objects/0/components/0/channel", "one of the value names"},
        HostileCase{"enum 99", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "channel": 99}]}]})", "scenes/Start.json",
                    "/objects/0/components/0/channel", "one of the value names"},
        HostileCase{"enum -2^31", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "channel": -2147483648}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/channel", "one of the value names"},
        HostileCase{"enum 2^32", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "channel": 4294967296}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/channel", "one of the value names"},
        HostileCase{"abstract data asset", "data/Base.json", R"({"type": "DataAsset"})", "data/Base.json", "/type",
                    "expected the type of a data asset"},
        HostileCase{"template where an asset is expected", "scenes/Start.json",
                    R"({"objects": [{"components": [{"type": "HostileProbe", "settings": "templates/Box"}]}]})",
                    "scenes/Start.json", "/objects/0/components/0/settings", "is not a data document"},
        HostileCase{"empty scene list", "build.json", R"({"scenes": []})", "build.json", "/scenes", "lists no scenes"},
        HostileCase{"scene entry that climbs out", "build.json", R"({"scenes": ["../scenes/Start"]})", "build.json",
                    "/scenes/0", "without folders"},
        HostileCase{"scene listed twice", "build.json", R"({"scenes": ["Start", "Start"]})", "build.json",
                    "/scenes/1", "listed twice"},
        HostileCase{"scene entry longer than a file name", "build.json",
                    "{\"scenes\": [\"Start\", \"" + std::string(300, 'x') + "\"]}", "build.json", "/scenes",
                    "has no file"},
        HostileCase{"clip layer with a negative pitch", "audio/Bad.json",
                    R"({"type": "AudioClip", "length": 0.1, "layers": [{"pitch": [-5, 100]}]})", "audio/Bad.json", "",
                    "negative pitch or cutoff"},
        HostileCase{"clip layer with a negative cutoff", "audio/Bad.json",
                    R"({"type": "AudioClip", "length": 0.1, "layers": [{"lowpass": [800, -1]}]})", "audio/Bad.json", "",
                    "negative pitch or cutoff"},
        HostileCase{"clip layer starting after the clip", "audio/Bad.json",
                    R"({"type": "AudioClip", "length": 0.1, "layers": [{"start": 0.5}]})", "audio/Bad.json", "",
                    "outside the clip"},
        HostileCase{"clip of no length", "audio/Bad.json", R"({"type": "AudioClip", "length": 0})", "audio/Bad.json", "",
                    "is not above 0"},
        HostileCase{"clip of a day", "audio/Bad.json", R"({"type": "AudioClip", "length": 86400})", "audio/Bad.json", "",
                    "at most 600"},
        HostileCase{"template that places itself", "templates/Loop.json", R"({"children": [{"template": "Loop"}]})",
                    "templates/Loop.json", "/children/0/template", "places itself"}),
    [](const auto& testCase) {
      // Labels become test names, in which "enum 2^32" turns into "enum_2_32". "enum -1" keeps two
      // underscores in a row, one for each replaced character.
      std::string name = testCase.param.label;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(HostileContentTest, DepthUpToTheDocumentedLimitLoads) {
  // 100 levels: the scene's object and list, then 49 levels of children (two each).
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["Deep"]})");
  // 2 + 2 * 48 + 1 = 99 levels with the leaf, which is within the limit of 100.
  dir.Write("scenes/Deep.json", Nested(48));
  {
    // The inner block ends this runtime before the file is rewritten, so the second check starts
    // with a new one that has nothing left over from the first.
    Runtime runtime(At(dir));
    const auto errors = runtime.content().CheckAll();
    EXPECT_TRUE(errors.empty()) << All(errors);
  }
  // One more step of children adds two levels and makes 101, the first depth of this shape beyond
  // the limit.
  dir.Write("scenes/Deep.json", Nested(49));
  Runtime runtime(At(dir));
  EXPECT_TRUE(HasError(runtime.content().CheckAll(), "scenes/Deep.json", nullptr, "deeper than"));
}

TEST(HostileContentTest, NonRegularFilesLinkLoopsAndLongNamesAreErrorsNotHangsOrThrows) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["Start"]})");
  dir.Write("scenes/Start.json", R"({"objects": []})");
  // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. The
  // kind of file therefore has to be looked at before it is opened, or the test would hang.
  ASSERT_EQ(::mkfifo(dir.File("scenes/Pipe.json").c_str(), 0600), 0);
  fs::create_directories(dir.path() / "data");
  // A link to itself: following it fails with an error from the system, which must end up in the
  // list and not as an exception.
  fs::create_symlink("Loop.json", dir.path() / "data" / "Loop.json");
  // This one leads back to its own folder. A search that followed it would find data/again/again
  // and so on without gaining anything new.
  fs::create_symlink(".", dir.path() / "data" / "again");
  Runtime runtime(At(dir));
  const auto errors = runtime.content().CheckAll();
  EXPECT_TRUE(HasError(errors, "scenes/Pipe.json", "", "is not a regular file")) << All(errors);
  EXPECT_TRUE(HasError(errors, "data/Loop.json", "", "cannot be read")) << All(errors);
  // Read by name as well, the pipe is refused at once.
  std::vector<ContentError> direct;
  // A scene to build into, made directly and not through the scene manager, so the active scene is
  // left alone.
  Scene scratch(runtime, "x", -1, Scene::Kind::Templates, LocalPhysicsMode::None);
  // CheckAll finds files by walking the folder, while this goes by name. Both ways need the check
  // of the file's kind.
  EXPECT_FALSE(runtime.content().BuildScene("Pipe", scratch, direct));
  EXPECT_TRUE(HasError(direct, "scenes/Pipe.json", "", "is not a regular file")) << All(direct);
  // Too long for a file name, so even asking whether it exists is an error. The answer has to be
  // null and not an exception.
  EXPECT_EQ(runtime.content().LoadAsset(std::string(300, 'y'), direct), nullptr);
}

TEST(HostileContentTest, AContentFolderWithAnOverLongNameIsAContentError) {
  // The folder is never created, and its middle part is too long for common file systems, so even
  // the first look at it fails.
  const std::string folder = "/tmp/" + std::string(300, 'c') + "/content";
  RuntimeOptions options;
  options.contentDir = folder;
  Runtime runtime(options);
  const auto errors = runtime.content().CheckAll();
  // Exactly one error: a folder that cannot be read is reported once, with no further complaints
  // about the build list or scenes that could not be found in it.
  ASSERT_EQ(errors.size(), 1u) << All(errors);
  EXPECT_NE(errors[0].message.find("cannot be read"), std::string::npos) << All(errors);
}

TEST(HostileContentTest, AWrongKindReferenceDoesNotSpoilTheTemplateAndAFailedAssetIsNeverServed) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["Start"]})");
  dir.Write("scenes/Start.json",
            R"({"objects": [{"components": [{"type": "HostileProbe", "settings": "templates/Box"}]}]})");
  dir.Write("templates/Box.json", R"({"components": [{"type": "HostileProbe"}]})");
  // A good type with a bad field, so the asset is refused only after its type has been accepted.
  dir.Write("data/Half.json", R"({"type": "HostileSettings", "speed": "fast"})");
  Runtime runtime(At(dir));
  // Runs first on purpose. It meets the scene's wrong reference to Box, and the next line shows
  // that Box can still be loaded as a template afterwards.
  EXPECT_FALSE(runtime.content().CheckAll().empty());
  EXPECT_NE(runtime.content().LoadResource("Box"), nullptr);
  // Asked twice because the first failure could leave a half-filled object behind under that name,
  // and the second request would then be given it.
  for (int request = 0; request < 2; ++request) {
    std::vector<ContentError> errors;
    EXPECT_EQ(runtime.content().LoadAsset("data/Half", errors), nullptr) << request;
  }
}

TEST(HostileContentTest, TemplatesMayReferToThemselvesAndEachOtherButNotPlaceThemselves) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["Start"]})");
  dir.Write("scenes/Start.json", R"({"objects": [{"template": "Enemy"}]})");
  // An enemy drops a pickup that spawns enemies; a turret names itself.
  dir.Write("templates/Enemy.json", R"({"components": [{"type": "HostileProbe", "drop": "templates/Pickup"}]})");
  dir.Write("templates/Pickup.json", R"({"components": [{"type": "HostileProbe", "drop": "templates/Enemy"}]})");
  dir.Write("templates/Turret.json", R"({"components": [{"type": "HostileProbe", "drop": "templates/Turret"}]})");
  Runtime runtime(At(dir));
  const auto errors = runtime.content().CheckAll();
  EXPECT_TRUE(errors.empty()) << All(errors);
  GameObject* enemy = runtime.content().LoadResource("Enemy");
  GameObject* pickup = runtime.content().LoadResource("Pickup");
  GameObject* turret = runtime.content().LoadResource("Turret");
  // Checked before the components are read, since any of the three would be null if its load had
  // failed.
  ASSERT_TRUE(enemy && pickup && turret);
  // Addresses are compared: the reference and the request by name must lead to the same template
  // object, not to two copies of it.
  EXPECT_EQ(enemy->GetComponent<HostileProbe>()->drop.Get(), pickup);
  EXPECT_EQ(pickup->GetComponent<HostileProbe>()->drop.Get(), enemy);
  // The shortest cycle, one template that refers to itself.
  EXPECT_EQ(turret->GetComponent<HostileProbe>()->drop.Get(), turret);

  runtime.scenes().LoadScene("Start");
  runtime.Step();
  // One placement in the scene makes one root. The pickup it refers to must not be placed along
  // with it.
  ASSERT_EQ(runtime.scenes().GetActiveScene().GetRootGameObjects().size(), 1u);
  // The placed copy still names the template, not itself.
  EXPECT_EQ(runtime.scenes().GetActiveScene().GetRootGameObjects()[0]->GetComponent<HostileProbe>()->drop.Get(), pickup);
}

TEST(HostileContentTest, PlacementsThatRunPastTheChainLimitAreRefusedNotOverflowed) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["Start"]})");
  dir.Write("scenes/Start.json", R"({"objects": [{"template": "T0"}]})");
  // Six more than the limit, so the chain runs well past it and not just up to its edge.
  constexpr int kLength = Content::kMaxChain + 6;
  // T0 places T1, T1 places T2 and so on, and the last one is empty. No name comes twice, so the
  // refusal has to come from the length of the chain and not from the check for templates that
  // place themselves.
  for (int i = 0; i < kLength; ++i)
    dir.Write("templates/T" + std::to_string(i) + ".json",
              i + 1 < kLength ? "{\"children\": [{\"template\": \"T" + std::to_string(i + 1) + "\"}]}" : "{}");
  Runtime runtime(At(dir));
  std::vector<ContentError> errors;
  Scene scratch(runtime, "x", -1, Scene::Kind::Templates, LocalPhysicsMode::None);
  // Building has to report failure and return. With no bound on the chain, each placement would go
  // one level deeper into the call stack.
  EXPECT_FALSE(runtime.content().BuildScene("Start", scratch, errors));
  bool limit = false;
  // The expected text spells the limit out as 24, while the chain above is sized from kMaxChain.
  // If that message changes, this string has to follow.
  for (const ContentError& e : errors) limit |= e.message.find("more than 24 documents") != std::string::npos;
  EXPECT_TRUE(limit) << All(errors);
}

TEST(HostileContentTest, NavigationGeometryWhoseBoundsAreNotFiniteOrTooWideIsAContentErrorAndSurvivedAtLoad) {
  // Every number here fits a float, whose maximum is about 3.4e38, so reading the values raises no
  // range error. Trouble starts in the arithmetic: from -3e38 to 3e38 is 6e38, and 3e38 times 3e38
  // is far beyond the range, so both overflow to infinity.
  for (const char* objects : {
           // Finite positions a float can hold, far too wide for a grid.
           R"([{"position": [3e38, 0, 0], "components": [{"type": "BoxCollider"}]},
               {"position": [-3e38, 0, 0], "components": [{"type": "BoxCollider"}]}])",
           // A huge box on a huge scale: its corners are infinite.
           R"([{"scale": [3e38, 1, 1], "components": [{"type": "BoxCollider", "size": [3e38, 1, 1]}]}])"}) {
    SCOPED_TRACE(objects);
    test_support::TempDir dir;
    dir.Write("build.json", R"({"scenes": ["Wide"]})");
    dir.Write("scenes/Wide.json", std::string("{\"objects\": ") + objects + "}");
    Runtime runtime(At(dir));
    const auto errors = runtime.content().CheckAll();
    // The pointer names the whole list of objects, since the bounds come from all of them together
    // and not from one.
    EXPECT_TRUE(HasError(errors, "scenes/Wide.json", "/objects", "no navigation mesh is built")) << All(errors);
    // Has to be asked before the scene is loaded, because the load writes the same message to the
    // log. A check returns its findings and leaves the log alone.
    EXPECT_FALSE(runtime.log().Contains("no navigation mesh is built")) << "the check's own build reached the log";
    runtime.scenes().LoadScene("Wide");
    runtime.Step();
    // The scene still becomes active: going without a navigation mesh is logged and does not stop
    // the load.
    EXPECT_EQ(runtime.scenes().GetActiveScene().Name(), "Wide");
    EXPECT_TRUE(runtime.log().Contains("no navigation mesh is built"));
  }
}

TEST(JsonDocumentTest, RefusesWhatTheParserWouldAcceptAndPointsAtIt) {
  // Pointer and message work as in the tables above, but the pointer is compared exactly in every
  // row.
  struct Case {
    const char* text;
    const char* pointer;
    const char* message;
  };
  // In a JSON pointer a slash inside a key is written ~1, so the key "a/b" gives /a~1b and not two
  // steps. The last row has two complete documents in one text, which must not be read as just the
  // first.
  for (const Case& c : {Case{R"({"a": {"b": [1, 2, {"c": 1, "c": 2}]}})", "/a/b/2/c", "appears twice"},
                        Case{R"({"a/b": [0, 1e400]})", "/a~1b/1", "number overflow"},
                        Case{R"([1, 2)", "", "not valid JSON (at byte"},
                        Case{"{\"k\": 1}\n{\"k\": 2}", "", "not valid JSON"}}) {
    SCOPED_TRACE(c.text);
    // New for each row, so a pointer or message from an earlier one cannot make this one pass.
    JsonDocument::Problem problem;
    EXPECT_FALSE(JsonDocument::Parse(c.text, problem).has_value());
    EXPECT_EQ(problem.pointer, c.pointer);
    EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;
  }
  JsonDocument::Problem problem;
  // One byte over the limit. Blanks alone are not valid JSON either, so the message is checked as
  // well, to show that the size was the reason.
  EXPECT_FALSE(JsonDocument::Parse(std::string(JsonDocument::kMaxBytes + 1, ' '), problem).has_value());
  EXPECT_NE(problem.message.find("more than"), std::string::npos);
  const auto same = JsonDocument::Parse(R"({"a": [1, {"b": 2}], "c": "x"})", problem);
  ASSERT_TRUE(same.has_value());
  // Compared with the library's own parse: the added checks may refuse a text, but they must not
  // change what an accepted one means.
  EXPECT_EQ(*same, nlohmann::json::parse(R"({"a": [1, {"b": 2}], "c": "x"})"));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

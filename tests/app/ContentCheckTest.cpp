// `grenadier check-content` on the shipped content with one field changed the way a careless edit
// would: each change is something the game cannot survive, so the check must name its file and
// field, and the unchanged content must pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/ContentCheck.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ContentMutant {
  const char* name;
  const char* file;   // under content/
  const char* patch;  // a JSON Patch applied to that file
  const char* error;  // the start of the error line it must produce
};

// ASSERT_TRUE needs a void function and returns from this helper only: if the file cannot be
// opened, the failure is recorded and the calling test carries on with unpatched content.
void PatchShippedFile(const fs::path& root, const ContentMutant& mutant) {
  const fs::path file = root / mutant.file;
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  // patch() returns a changed copy and throws when a path to replace or remove does not exist, so
  // a mutant that no longer fits the shipped file fails its test instead of quietly changing
  // nothing.
  const json patched = json::parse(in).patch(json::parse(mutant.patch));
  // The same file is opened again for writing, which empties it, so reading has to be finished by
  // now.
  in.close();
  std::ofstream(file) << patched.dump(1);
}

// In the paths, ~1 is JSON Pointer's escape for a slash inside a key, so "Model~1Hips~1Spine" is
// part of one key and not three levels. Indexes count from 0 and follow the shipped files: moving
// the object at /objects/7 means changing the patch and the expected error together. "/objects/-"
// appends to the array. In the last mutant 3e38 and -3e38 each fit a float, whose limit is about
// 3.4e38, but the 6e38 between them does not.
const ContentMutant kMutants[] = {
    {"GrenadierShootingGrenadiers", "templates/Enemy Grenadier.json",
     R"([{"op": "replace", "path": "/overrides/Model~1Hips~1Spine~1Arm.R~1Hand.R~1Weapon Slot~1Rifle:EnemyWeapon/bulletPrefab",
          "value": "templates/Enemy Grenadier"}])",
     "error: templates/Enemy Grenadier.json: /overrides/Model~1Hips~1Spine~1Arm.R~1Hand.R~1Weapon Slot~1Rifle:EnemyWeapon/"
     "bulletPrefab: \"templates/Enemy Grenadier\" has no EnemyBullet"},
    {"RiflemanDropping65535Tags", "templates/Enemy Rifleman.json",
     R"([{"op": "replace", "path": "/components/2/itemCount", "value": 65535}])",
     "error: templates/Enemy Rifleman.json: /components/2/itemCount: 65535 is not 0..32"},
    {"SoundUnitsThatAreDogTags", "templates/SYS Audio Manager.json",
     R"([{"op": "replace", "path": "/components/0/audioUnitPrefab", "value": "templates/Dog Tag"}])",
     "error: templates/SYS Audio Manager.json: /components/0/audioUnitPrefab: \"templates/Dog Tag\" has no AudioUnit"},
    {"DropsUnderATemplate", "scenes/SC Level 1.json",
     R"([{"op": "replace", "path": "/objects/7/components/0/itemArea", "value": "templates/Portal"}])",
     "error: scenes/SC Level 1.json: /objects/7/components/0/itemArea: the game places clones under it"},
    {"LevelWithoutItsManager", "scenes/SC Level 1.json", R"([{"op": "remove", "path": "/objects/7/components/0"}])",
     "error: scenes/SC Level 1.json: /objects: a level scene needs a GameManager"},
    {"ClipWithANegativePitch", "audio/clips/BulletImpact.json",
     R"([{"op": "replace", "path": "/layers/1/pitch", "value": [-2000, 600]}])",
     "error: audio/clips/BulletImpact.json: /: audio clip \"audio/clips/BulletImpact\": layer 1 has a negative pitch"},
    {"ClipLayerAfterItsEnd", "audio/clips/BulletImpact.json",
     R"([{"op": "replace", "path": "/layers/1/start", "value": 30}])",
     "error: audio/clips/BulletImpact.json: /: audio clip \"audio/clips/BulletImpact\": layer 1 starts at 30 s"},
    {"LevelWiderThanItsNavigationGrid", "scenes/SC Level 2.json",
     R"([{"op": "add", "path": "/objects/-", "value": {"position": [3e38, 0, 0], "components": [{"type": "BoxCollider"}]}},
         {"op": "add", "path": "/objects/-", "value": {"position": [-3e38, 0, 0], "components": [{"type": "BoxCollider"}]}}])",
     "error: scenes/SC Level 2.json: /objects: navigation mesh of \"SC Level 2\""},
};

class ContentCheckMutantTest : public ::testing::TestWithParam<ContentMutant> {};

// Each mutant gets its own full copy of the content, so the shipped files stay as they are and no
// mutation meets another. The exit code alone would accept an unrelated error, so the expected
// text must appear too; further errors beside it are allowed.
TEST_P(ContentCheckMutantTest, IsListedWithItsFileAndField) {
  test_support::TempDir dir;
  const fs::path root = dir.path() / "content";
  fs::copy(GRENADIER_CONTENT_DIR, root, fs::copy_options::recursive);
  PatchShippedFile(root, GetParam());
  std::ostringstream out, err;
  EXPECT_EQ(CheckContent(root.string(), out, err), 1) << err.str();
  EXPECT_NE(err.str().find(GetParam().error), std::string::npos) << err.str();
}

// The mutant's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ShippedContent, ContentCheckMutantTest, ::testing::ValuesIn(kMutants),
                         [](const ::testing::TestParamInfo<ContentMutant>& param) { return std::string(param.param.name); });

// The baseline for the mutants: if the unchanged content failed, their exit code of 1 would prove
// nothing. The empty error stream also rules out messages that leave the exit code at 0.
TEST(ContentCheckCommandTest, TheShippedContentPassesAndItsChecksPrintNothing) {
  std::ostringstream out, err;
  EXPECT_EQ(CheckContent(GRENADIER_CONTENT_DIR, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace app

/*
 * Builds navigation meshes from box colliders and checks them with position queries, paths and
 * walking agents. Most tests place obstacles on a common floor, call Build and then query, since a
 * mesh reflects the colliders present when it was built. The load and content tests write a small
 * content directory instead and let loading the scene make the mesh. The cache tests build the
 * same geometry repeatedly against one directory, to tell a mesh read from disk from one built
 * anew.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;

// The position is the box's centre and the size its full extent: a floor centred at y = -0.5 with
// height 1 has its top at 0. The runtime owns the object.
GameObject& Block(Runtime& runtime, const std::string& name, const Vector3& position, const Vector3& size) {
  GameObject& o = runtime.CreateGameObject(name);
  o.transform().SetPosition(position);
  o.AddComponent<BoxCollider>().SetSize(size);
  return o;
}

// A 20 x 20 floor whose top is at y = 0.
class NavigationTest : public ::testing::Test {
 protected:
  // No mesh is built here, so that a test can add its obstacles before it calls Build.
  void SetUp() override { Block(runtime, "Floor", {0, -0.5f, 0}, {20, 1, 20}); }
  NavigationSystem& nav() { return runtime.navigation(); }
  Scene& scene() { return runtime.scenes().GetActiveScene(); }
  Runtime runtime;
};

TEST_F(NavigationTest, SamplePositionFindsTheMeshOnlyWithinTheDistance) {
  ASSERT_TRUE(nav().Build(scene()));
  struct Case {
    Vector3 point;
    float maxDistance;
    bool found;
  };
  const Case cases[] = {
      {{2, 0.5f, 3}, 1.f, true},   // just above the floor
      {{2, 3.f, 3}, 1.f, false},   // too high for the distance
      {{2, 3.f, 3}, 4.f, true},
      {{14, 0, 0}, 1.f, false},    // off the edge
      {{14, 0, 0}, 6.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.y + c.point.x * 10);
    const auto hit = nav().SamplePosition(c.point, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.found);
    // The cases that expect no hit end here, before the empty result would be read.
    if (!hit) continue;
    EXPECT_LE(hit->distance, c.maxDistance);
    EXPECT_NEAR(hit->distance, glm::length(hit->position - c.point), 1e-4f);
    EXPECT_NEAR(hit->position.y, 0.f, 0.05f);  // on the floor
  }
  // From beyond the edge the nearest point is on the edge, one agent radius in.
  const auto edge = nav().SamplePosition({14, 0, 0}, 6.f);
  // The edge is at x = 10 and the radius takes 0.5, leaving 9.5. From x = 14 that is 4.5 away,
  // which is why a reach of 6 finds it and a reach of 1 does not.
  EXPECT_NEAR(edge->position.x, 9.5f, 0.3f);
  EXPECT_NEAR(edge->position.z, 0.f, 0.3f);
}

TEST_F(NavigationTest, OnlyStaticSolidCollidersOfWalkableLayersShapeTheMesh) {
  struct Case {
    const char* what;
    // Changes the finished obstacle just before the build. A plain function pointer is enough, as
    // the lambdas capture nothing.
    void (*make)(GameObject&);
    bool blocks;
  };
  const Case cases[] = {
      {"plain obstacle", [](GameObject&) {}, true},
      {"kinematic body", [](GameObject& o) { o.AddComponent<Rigidbody>().SetIsKinematic(true); }, true},
      {"dynamic body", [](GameObject& o) { o.AddComponent<Rigidbody>(); }, false},
      {"trigger", [](GameObject& o) { o.GetComponent<Collider>()->SetIsTrigger(true); }, false},
      {"excluded layer", [](GameObject& o) { o.SetLayer(8); }, false},
      {"inactive", [](GameObject& o) { o.SetActive(false); }, false},
  };
  NavMeshBuildSettings settings;
  // Clears bit 8 alone, so the other layers still count, among them the one the unchanged obstacle
  // is on.
  settings.layerMask = ~(1u << 8);
  nav().SetBuildSettings(settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box stands on the floor and covers -1 to 1. With the agent radius of 0.5 the nearest
    // mesh is about 1.5 from its middle, out of the query's reach of 0.5.
    GameObject& obstacle = Block(runtime, "Obstacle", {0, 1, 0}, {2, 2, 2});
    c.make(obstacle);
    ASSERT_TRUE(nav().Build(scene()));
    // Under the obstacle's middle the floor is either free or the nearest floor is beyond its side.
    EXPECT_EQ(!nav().SamplePosition({0, 0.1f, 0}, 0.5f).has_value(), c.blocks);
    runtime.Destroy(obstacle);
    // The destroyed obstacle has to be gone before the next case builds, or it would cut its hole
    // there too.
    runtime.Step();
  }
}

TEST_F(NavigationTest, PathGoesAroundAWall) {
  // The wall spans z from -7 to 7 on a floor that ends at 10, which leaves a gap of 3 at each end.
  Block(runtime, "Wall", {0, 1, 0}, {1, 2, 14});
  ASSERT_TRUE(nav().Build(scene()));
  const NavMeshPath path = nav().FindPath({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // Start and end alone would be a straight line through the wall; a third corner means that the
  // path turns.
  ASSERT_GE(path.corners.size(), 3u);
  float length = 0.f;
  for (size_t i = 1; i < path.corners.size(); ++i) length += glm::length(path.corners[i] - path.corners[i - 1]);
  // By way of (0, 7) each half is at least sqrt(25 + 49), about 8.6, so any way round is over 17.
  EXPECT_GT(length, 15.f);  // the straight line is 10; around the 14-long wall it is much more
  EXPECT_NEAR(path.corners.back().x, 5.f, 0.1f);
  // The target lies 40 beyond the floor's edge. The result is invalid, not a path to the nearest
  // reachable point.
  EXPECT_EQ(nav().FindPath({-5, 0, 0}, {50, 0, 0}).status, NavMeshPathStatus::PathInvalid);
}

TEST_F(NavigationTest, AgentReachesADestinationBehindAnObstacleWithoutCrossingIt) {
  Block(runtime, "Wall", {0, 1, 0}, {1, 2, 10});
  ASSERT_TRUE(nav().Build(scene()));
  GameObject& walker = runtime.CreateGameObject("Walker");
  walker.transform().SetPosition({-5, 0, 0});
  NavMeshAgent& agent = walker.AddComponent<NavMeshAgent>();
  agent.SetSpeed(4.f);
  runtime.Step();
  // The offset of 0.5 in z makes the way round the +z end the shorter one, so the two routes do
  // not tie.
  ASSERT_TRUE(agent.SetDestination({5, 0, 0.5f}));
  // Measured along the path: the straight distance is only about 10.
  EXPECT_GT(agent.RemainingDistance(), 12.f);
  float seconds = 0.f;
  Vector3 heading(0.f);
  // Ends on arrival or after 20 s; running out of time then fails the distance check below the
  // loop.
  while (seconds < 20.f && glm::length(walker.transform().Position() - Vector3(5, 0, 0.5f)) > 0.15f) {
    runtime.Step();
    seconds += runtime.time().deltaTime;
    const Vector3 p = walker.transform().Position();
    // Only a clear speed updates the heading. Near rest the direction means little and a zero
    // vector can't be normalised, and the last real heading is needed after the agent has stopped.
    if (glm::length(agent.Velocity()) > 0.5f) heading = glm::normalize(agent.Velocity());
    // The wall's half thickness is 0.5. The agent's centre should stay a further 0.5 away, of
    // which 0.4 is required here, leaving 0.1 of slack.
    ASSERT_FALSE(std::abs(p.x) < 0.5f + 0.4f && std::abs(p.z) < 5.f) << "inside the wall at " << p.x << ", " << p.z;
    ASSERT_TRUE(nav().SamplePosition(p, 0.3f)) << "off the mesh at " << p.x << ", " << p.z;
  }
  EXPECT_LT(glm::length(walker.transform().Position() - Vector3(5, 0, 0.5f)), 0.15f);
  // 12 units at a speed of 4 take 3 s, while the straight 10 would take 2.5 s.
  EXPECT_GT(seconds, 12.f / 4.f);  // the way round, not the straight 10 units
  runtime.StepFrames(30);
  EXPECT_LT(glm::length(agent.Velocity()), 0.01f);  // it stops there
  // Turned to face its direction of travel.
  EXPECT_GT(glm::dot(walker.transform().Forward(), heading), 0.9f);
}

TEST_F(NavigationTest, VelocitySetByCodeMovesTheAgentAndTheMeshHoldsItIn) {
  ASSERT_TRUE(nav().Build(scene()));
  GameObject& walker = runtime.CreateGameObject("Walker");
  walker.transform().SetPosition({7, 0, 0});
  NavMeshAgent& agent = walker.AddComponent<NavMeshAgent>();
  runtime.Step();
  for (int i = 0; i < 60; ++i) {
    // Set again before each step, as code that steers an agent by itself would do. 60 steps at 1
    // unit per second carry it from 7 to 8, so a step is about 1/60 s.
    agent.SetVelocity({1, 0, 0});
    runtime.Step();
  }
  EXPECT_NEAR(walker.transform().Position().x, 8.f, 0.1f);
  // Another 180 steps ask for 3 more units, to x = 11, which is past the floor.
  for (int i = 0; i < 180; ++i) {
    agent.SetVelocity({1, 0, 0});
    runtime.Step();
  }
  // The floor's mesh ends an agent radius before the edge at x = 10.
  EXPECT_NEAR(walker.transform().Position().x, 9.5f, 0.3f);
}

TEST_F(NavigationTest, AgentMovedOffTheMeshIsPutBackAndWarpPlacesIt) {
  ASSERT_TRUE(nav().Build(scene()));
  GameObject& walker = runtime.CreateGameObject("Walker");
  walker.transform().SetPosition({1, 0.6f, 1});
  NavMeshAgent& agent = walker.AddComponent<NavMeshAgent>();
  runtime.Step();
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_NEAR(walker.transform().Position().y, 0.f, 0.05f);
  // Moved behind the agent's back, 1.2 above the floor. The next step must drop it onto the mesh
  // and keep x, rather than return it to where it was.
  walker.transform().SetPosition({3, 1.2f, -2});
  runtime.Step();
  EXPECT_NEAR(walker.transform().Position().x, 3.f, 0.05f);
  EXPECT_NEAR(walker.transform().Position().y, 0.f, 0.05f);
  // The nearest mesh is some 30 units away, so the warp is refused. The next one starts only 0.5
  // above the floor and is accepted.
  EXPECT_FALSE(agent.Warp({40, 0, 0}));
  EXPECT_TRUE(agent.Warp({-4, 0.5f, 4}));
  EXPECT_NEAR(walker.transform().Position().x, -4.f, 0.05f);
  EXPECT_NEAR(walker.transform().Position().y, 0.f, 0.05f);
}

TEST(NavigationLoadTest, LoadedSceneGetsItsMeshAndLosesItWhenReplaced) {
  test_support::TempDir root;
  root.Write("build.json", R"({"scenes": ["Yard", "Empty"]})");
  root.Write("scenes/Yard.json",
             R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]}]})");
  root.Write("scenes/Empty.json", R"({"objects": []})");
  {
    RuntimeOptions options;
    options.contentDir = root.str();
    Runtime runtime(options);
    // Nothing here calls Build: the mesh comes with the load, which is checked after a step.
    runtime.scenes().LoadScene("Yard");
    runtime.Step();
    EXPECT_TRUE(runtime.navigation().HasNavMesh(runtime.scenes().GetActiveScene()));
    EXPECT_TRUE(runtime.navigation().SamplePosition({1, 0, 1}, 0.5f));
    runtime.scenes().LoadScene("Empty");
    runtime.Step();
    // The same query succeeded in the first scene, so the old mesh must no longer answer.
    EXPECT_FALSE(runtime.navigation().SamplePosition({1, 0, 1}, 0.5f));
  }
}

// A floor with a crate on the layer "Crate"; whether the crate cuts a hole is the content's word.
void WriteCrateYard(const test_support::TempDir& root, const char* navSettings) {
  root.Write("build.json", R"({"scenes": ["Yard"]})");
  // Gives layer 8 the name that the settings use to exclude it; a name not listed here can't be
  // resolved.
  root.Write("physics.json", R"({"layers": {"8": "Crate"}})");
  root.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Crate", "layer": 8, "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]})");
  // Null leaves the file out altogether, which is the case without settings.
  if (navSettings) root.Write("data/NavMeshSettings.json", navSettings);
}

TEST(NavigationContentTest, TheContentSaysWhichLayersShapeNoMesh) {
  struct Case {
    const char* what;
    const char* settings;  // data/NavMeshSettings.json, or none
    bool crateBlocks;
    const char* error;  // logged, or empty
  };
  // As a number, excludedLayers is a mask and not an index: 8 is 1 << 3 and excludes layer 3, so
  // the crate on layer 8 still blocks.
  const Case cases[] = {
      {"no settings: every layer counts", nullptr, true, ""},
      {"the crate's layer excluded", R"({"type": "NavMeshSettings", "excludedLayers": ["Crate"]})", false, ""},
      {"another layer excluded, as a mask", R"({"type": "NavMeshSettings", "excludedLayers": 8})", true, ""},
      {"an unknown layer name", R"({"type": "NavMeshSettings", "excludedLayers": ["Enemy"]})", true,
       "data/NavMeshSettings.json: /excludedLayers/0: expected a layer name"},
      {"not the settings", R"({"type": "Material", "shader": "Standard"})", true,
       "data/NavMeshSettings.json: /type: expected \"NavMeshSettings\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir root;
    WriteCrateYard(root, c.settings);
    RuntimeOptions options;
    options.contentDir = root.str();
    Runtime runtime(options);
    runtime.scenes().LoadScene("Yard");
    runtime.Step();
    ASSERT_TRUE(runtime.navigation().HasNavMesh(runtime.scenes().GetActiveScene()));
    // Bad settings exclude nothing, so in both error cases the crate still cuts its hole.
    EXPECT_EQ(!runtime.navigation().SamplePosition({0, 0.1f, 0}, 0.5f).has_value(), c.crateBlocks);
    // An error must be logged with its file and place; without one the log may not mention the
    // settings at all.
    if (*c.error) EXPECT_TRUE(runtime.log().Contains(c.error)) << c.error;
    else EXPECT_FALSE(runtime.log().Contains("NavMeshSettings"));
  }
}

// Tells a replaced file from one left alone: a new file put in its place has another inode, even
// with equal content. Gives 0 when the file can't be read.
ino_t NavFileInode(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::vector<fs::path> NavCacheFiles(const test_support::TempDir& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code a missing directory yields an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(dir.path(), ec)) files.push_back(entry.path());
  // Directory order is unspecified; sorting lets two listings be compared directly.
  std::sort(files.begin(), files.end());
  return files;
}

// Builds the 20 x 20 floor with a wall at wallX through a fresh process-wide cache, keeping meshes
// in dir, and returns the path around the wall.
NavMeshPath NavCachedPath(const test_support::TempDir& dir, float wallX) {
  // The cache directory is process-wide, so it is reset on leaving the function. Being declared
  // before the runtime, the guard is destroyed after it.
  struct UsingDirectory {
    explicit UsingDirectory(const fs::path& d) { NavMeshCache::SetDirectory(d); }
    ~UsingDirectory() { NavMeshCache::SetDirectory({}); }
  } using_(dir.path());
  // Without this a second call in the same process could be served from memory and never touch the
  // file.
  NavMeshCache::ClearMemory();
  Runtime runtime;
  Block(runtime, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  Block(runtime, "Wall", {wallX, 1, 0}, {1, 2, 14});
  EXPECT_TRUE(runtime.navigation().Build(runtime.scenes().GetActiveScene()));
  return runtime.navigation().FindPath({-5, 0, 0}, {5, 0, 0});
}

TEST(NavigationCacheTest, AMeshFromTheDiskIsTheMeshABuildGives) {
  test_support::TempDir dir;
  const NavMeshPath built = NavCachedPath(dir, 0.f);
  ASSERT_EQ(built.status, NavMeshPathStatus::PathComplete);
  const std::vector<fs::path> files = NavCacheFiles(dir);
  ASSERT_EQ(files.size(), 1u);
  const auto size = fs::file_size(files[0]);

  // Damaged in three ways, each is built over; the mesh and its path stay what they were.
  const std::function<void(const fs::path&)> damages[] = {
      [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
      [](const fs::path& f) {
        // Opened for both reading and writing, so the content is kept. One byte changes 7 from the
        // end and the length stays the same, so a size check alone would not notice.
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(-7, std::ios::end);
        io.put('\x5a');
      },
      [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "not a mesh"; },
  };
  // One round more than there are damages: round 0 reads the sound file, and rounds 1 to 3 apply
  // damages 0 to 2.
  for (size_t i = 0; i <= std::size(damages); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) damages[i - 1](files[0]);
    // Taken after the damage, which edits the file in place, so a different inode later is the
    // cache's doing.
    const ino_t written = NavFileInode(files[0]);
    const NavMeshPath again = NavCachedPath(dir, 0.f);
    // A sound file is only read; a damaged one is replaced by a new one.
    EXPECT_EQ(NavFileInode(files[0]) == written, i == 0);
    ASSERT_EQ(again.status, NavMeshPathStatus::PathComplete);
    ASSERT_EQ(again.corners.size(), built.corners.size());
    // Compared exactly, without a tolerance: a mesh from the disk must give the very same corners.
    for (size_t k = 0; k < built.corners.size(); ++k) EXPECT_EQ(again.corners[k], built.corners[k]);
    // The same single name again: a rebuild may leave no second file beside it.
    EXPECT_EQ(NavCacheFiles(dir), files);
    EXPECT_EQ(fs::file_size(files[0]), size);
  }
}

TEST(NavigationCacheTest, OtherGeometryIsAnotherMesh) {
  // Both calls share this directory, so two files mean that moving the wall alone selects another
  // cache entry.
  test_support::TempDir dir;
  const NavMeshPath near = NavCachedPath(dir, 0.f);
  const NavMeshPath far = NavCachedPath(dir, 3.f);
  EXPECT_EQ(NavCacheFiles(dir).size(), 2u);
  // Corner 0 is the start; with at least three, corner 1 is a turn at the wall and not the end.
  ASSERT_GE(near.corners.size(), 3u);
  ASSERT_GE(far.corners.size(), 3u);
  // Each goes round its own wall.
  EXPECT_NEAR(near.corners[1].x, 0.f, 1.f);
  EXPECT_NEAR(far.corners[1].x, 3.f, 1.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

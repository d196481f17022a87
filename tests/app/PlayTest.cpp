/*
 * Runs the play command until it writes a screenshot, then checks pixels of the PNG against
 * positions worked out separately. The expected positions come from a second, headless runtime
 * that loads the same content at the picture's size and is stepped there, so the tests hold no
 * hand-measured coordinates. Screen points and laid-out rectangles go to the picture's lookup
 * unchanged, with y growing upwards. The remaining tests cover refused arguments, failed writes
 * and the simulated phone layout, by exit code, message and whether a file exists.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TestSupport.h"
#include "app/AppTestSupport.h"
#include "app/Autopilot.h"
#include "app/Play.h"
#include "platform/render/CanvasTestSupport.h"
#include "platform/render/GlTestSupport.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasCollector.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "ui/UISafeArea.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

const std::string kFixtures = std::string(GRENADIER_FIXTURES_DIR) + "/render";

// GoogleTest builds a new fixture for each test, but within one test the options persist from run
// to run. Play() overwrites the content, data directory, scene, frames and screenshot; width,
// height, autopilot and safe area stay as the test last set them.
class PlayTest : public ::testing::Test {
 protected:
  // Returns the exit code of one run on the fixture scenes. Both streams are emptied first, so a
  // message found afterwards belongs to this run and not to an earlier one.
  int Play(const std::string& scene, long long frames, const std::string& shot) {
    options.content = kFixtures;
    options.dataDir = dir.str();
    options.scene = scene;
    options.frames = frames;
    options.screenshot = shot.empty() ? "" : dir.File(shot);
    out.str("");
    err.str("");
    const render_test::DriverLeaksIgnored driver;  // the whole run talks to the driver
    return RunPlay(options, out, err);
  }
  // The fixture's scene as a headless runtime sees it at the screenshot's size, for where things are.
  void Load(engine::Runtime& runtime, const std::string& scene, int width, int height) {
    // The size is set before the scene loads and steps, so positions read afterwards are in the
    // screenshot's own pixels.
    runtime.screen().SetSize(width, height);
    runtime.scenes().LoadScene(scene);
    runtime.Step();
  }

  test_support::TempDir dir;
  PlayOptions options;
  std::ostringstream out, err;
};

TEST_F(PlayTest, MenuScreenshotShowsTheStartButtonWhereTheCanvasPutsIt) {
  ASSERT_EQ(Play("Menu", 3, "menu.png"), 0) << err.str();
  EXPECT_NE(out.str().find("menu.png (540x960, frame 3, scene \"Menu\""), std::string::npos) << out.str();
  const render_test::Picture png = render_test::ReadPng(dir.File("menu.png"));
  ASSERT_EQ(png.width, 540);
  ASSERT_EQ(png.height, 960);

  engine::Runtime runtime(engine::RuntimeOptions{.contentDir = kFixtures});
  Load(runtime, "Menu", png.width, png.height);
  const engine::Rect button = render_test::LaidOutRect("Start Button");
  // A button without width would leave the scan for the label below with nothing to walk over.
  ASSERT_GT(button.width, 0.f);

  const engine::Color clear = engine::Camera::main()->BackgroundColor();
  const engine::Color inside = png.At(button.x + 8.f, button.Center().y);  // left of the label
  // The three channel differences are summed, so the button must stand out clearly from the
  // camera's background before its own colour is checked.
  EXPECT_GT(std::abs(inside.r - clear.r) + std::abs(inside.g - clear.g) + std::abs(inside.b - clear.b), 0.5f);
  EXPECT_NEAR(inside.r, 0.95f, 0.05f);
  EXPECT_NEAR(inside.g, 0.55f, 0.05f);
  // The label: white pixels in the button's middle.
  int white = 0;
  // Walks the button's middle row one pixel at a time. Blue tells the white label from the orange
  // around it, which is bright in red too.
  for (float x = button.x; x < button.XMax(); x += 1.f)
    if (png.At(x, button.Center().y).b > 0.9f) ++white;
  EXPECT_GT(white, 20);
  const engine::Color below = png.At(button.Center().x, button.y - 20.f);
  EXPECT_LT(below.r, 0.5f) << "nothing orange under the button";
}

TEST_F(PlayTest, BoxScreenshotShowsTheBoxColourAtItsProjectedPosition) {
  ASSERT_EQ(Play("Box", 2, "box.png"), 0) << err.str();
  const render_test::Picture png = render_test::ReadPng(dir.File("box.png"));
  engine::Runtime runtime(engine::RuntimeOptions{.contentDir = kFixtures});
  Load(runtime, "Box", png.width, png.height);
  engine::GameObject* box = nullptr;
  for (engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects())
    if (root->Name() == "Red Box") box = root;
  ASSERT_NE(box, nullptr);
  // The box's centre is projected by the scene's own camera, so moving the box or the camera in
  // the fixture moves the sampled pixel with it.
  const engine::Vector3 centre = engine::Camera::main()->WorldToScreenPoint(box->transform().Position());
  const engine::Color at = png.At(centre.x, centre.y);
  EXPECT_GT(at.r, 0.45f);
  EXPECT_LT(at.g, 0.25f);
  EXPECT_LT(at.b, 0.25f);
  const engine::Vector3 beside = engine::Camera::main()->WorldToScreenPoint({-2.5f, 0.f, 0.f});
  EXPECT_LT(png.At(beside.x, beside.y).r, 0.7f) << "the ground beside it is not red";
}

TEST_F(PlayTest, FailuresAreReportedAndNothingIsWritten) {
  // Exit code 1 stands for a run that could not be carried out, such as a missing scene or an
  // unwritable file; 2 stands for options refused as meaningless.
  EXPECT_EQ(Play("Nowhere", 1, "x.png"), 1);
  EXPECT_NE(err.str().find("no scene \"Nowhere\" in the build"), std::string::npos) << err.str();
  options.width = 0;
  EXPECT_EQ(Play("Menu", 1, "x.png"), 2);
  // Play() does not touch the width, so it has to be restored here; otherwise the next 2 could
  // still come from the zero width rather than the negative frame count.
  options.width = 540;
  options.frames = -1;
  EXPECT_EQ(Play("Menu", -1, "x.png"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.png")));
  EXPECT_EQ(Play("Menu", 1, "missing-folder/shot.png"), 1);
  EXPECT_NE(err.str().find("cannot write the screenshot"), std::string::npos) << err.str();
  // A device that takes the file and then fails the write (a full disk) is a failure too.
  if (std::filesystem::exists("/dev/full")) {
    // RunPlay is called directly because Play() would look for the screenshot path inside the
    // temporary directory. The frame count and data directory carry over from the last Play()
    // call.
    options.content = kFixtures;
    options.scene = "Menu";
    options.screenshot = "/dev/full";
    out.str("");
    err.str("");
    const render_test::DriverLeaksIgnored fullDriver;
    EXPECT_EQ(RunPlay(options, out, err), 1);
    EXPECT_NE(err.str().find("cannot write the screenshot to \"/dev/full\""), std::string::npos) << err.str();
    // The success line must not appear either: the run may report a screenshot only once the write
    // has gone through.
    EXPECT_EQ(out.str().find("screenshot:"), std::string::npos) << out.str();
  }

  test_support::TempDir broken;
  // The build list names scene A, but nothing else is put in the folder, so the content can't be
  // started.
  broken.Write("build.json", R"({"scenes": ["A"]})");
  options.content = broken.str();
  std::ostringstream o, e;
  options.scene = "";
  options.screenshot = dir.File("y.png");
  const render_test::DriverLeaksIgnored driver;
  EXPECT_EQ(RunPlay(options, o, e), 1);
  EXPECT_NE(e.str().find("not starting"), std::string::npos) << e.str();
}

// Arguments that once meant something else than they said (an empty scene opened the first one, zero
// frames wrote frame 1) are refused before anything runs.
TEST_F(PlayTest, MeaninglessArgumentsAreRefusedAndWriteNothing) {
  const std::string shot = dir.File("refused.png");
  const std::vector<std::vector<std::string>> kRefused = {
      {"--scene", ""}, {"--frames", "0"}, {"--frames", "-3"}};
  for (const auto& extra : kRefused) {
    SCOPED_TRACE(extra[0] + " '" + extra[1] + "'");
    std::vector<std::string> args = {"grenadier", "play", "--content", kFixtures, "--data-dir", dir.str(),
                                      "--screenshot", shot};
    // Each refused pair is appended to a command line that is otherwise complete, so the pair is
    // what the refusal is about.
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_NE(RunGrenadier(args), 0);
    EXPECT_FALSE(std::filesystem::exists(shot));
  }
}

// Depth-first search with its own stack, the root included. An inactive object of that name is
// passed over, though its children are still visited. Later siblings are popped first, so they win
// when several match; null means no active match.
const engine::GameObject* FindNamed(const engine::GameObject& root, const std::string& name) {
  std::vector<const engine::GameObject*> stack{&root};
  while (!stack.empty()) {
    const engine::GameObject* o = stack.back();
    stack.pop_back();
    if (o->Name() == name && o->ActiveInHierarchy()) return o;
    for (size_t i = 0; i < o->ChildCount(); ++i) stack.push_back(&o->Child(i));
  }
  return nullptr;
}

// The shipped game under the autopilot, 34 seconds in: the third level's fight. The run is
// reproducible, so a headless run of the same frames tells where everything is in the screenshot.
TEST_F(PlayTest, AFightUnderTheAutopilotShowsTheSoldierAndTheHealthBarsOfItsDamage) {
  constexpr long long kFrames = 2060;
  options.autopilot = true;
  options.content = GRENADIER_CONTENT_DIR;
  // The two runs get separate data directories, so progress saved by the first can't change what
  // the second plays.
  options.dataDir = dir.File("play-data");
  options.frames = kFrames;
  options.screenshot = dir.File("fight.png");
  {
    // The block ends the guard before the headless run begins, so it covers only the run that
    // talks to the driver.
    const render_test::DriverLeaksIgnored driver;
    ASSERT_EQ(RunPlay(options, out, err), 0) << err.str();
  }
  const render_test::Picture png = render_test::ReadPng(options.screenshot);

  engine::Runtime runtime(engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = dir.File("replica")});
  runtime.screen().SetSize(png.width, png.height);
  runtime.scenes().LoadScene(0);
  Autopilot pilot(runtime);
  // The replica must repeat the run exactly: the same number of frames, with the pilot acting
  // before each step. One frame more or less would shift everything that moves.
  for (long long i = 0; i < kFrames; ++i) {
    pilot.BeforeFrame();
    runtime.Step();
  }
  // Checked before any pixel: if the runs ended in different scenes, the replica's positions would
  // say nothing about the screenshot.
  ASSERT_NE(out.str().find("scene \"" + runtime.scenes().GetActiveScene().Name() + "\""), std::string::npos)
      << out.str() << "the two runs went apart";

  const engine::GameObject* soldier = nullptr;
  for (const engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects())
    if (root->Name() == "Soldier") soldier = root;
  ASSERT_NE(soldier, nullptr);
  // The hips, not the chest: the bomb held at the chest hides it from a camera this close.
  const engine::GameObject* body = FindNamed(*soldier, "Hips Mesh");
  ASSERT_NE(body, nullptr);
  const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(body->transform().Position());
  const engine::Color seen = png.At(at.x, at.y);
  // Channels are compared with each other rather than with fixed values, so the check depends on
  // the hue and less on how brightly the soldier is lit.
  EXPECT_GT(seen.g, seen.r + 0.03f) << "the soldier's green at " << at.x << ", " << at.y;
  EXPECT_GT(seen.g, seen.b);

  // Somebody has been hit by now: every health bar on show has its red fill where the canvas puts it.
  engine::QuadBatch quads;
  std::vector<engine::CanvasCollector::Element> elements;
  // Only the element list is used here, for each element's object and laid-out rectangle; the
  // quads are not looked at.
  engine::CanvasCollector::Collect(nullptr, quads, &elements);
  int bars = 0;
  for (const auto& e : elements) {
    if (e.object->Name() != "Fill" || !e.object->Parent() || e.object->Parent()->Name() != "Health Bar") continue;
    // The sample is taken one pixel in from the left, which on a fill narrower than this would
    // land at or next to its far edge.
    if (e.rect.width < 2.f) continue;  // emptied
    ++bars;
    const engine::Color fill = png.At(e.rect.x + 1.f, e.rect.Center().y);
    EXPECT_GT(fill.r, 0.6f) << "a health bar's fill at " << e.rect.x << ", " << e.rect.y;
    EXPECT_LT(fill.g, 0.35f);
  }
  // Without this the test would pass when the loop found no bar to check.
  EXPECT_GT(bars, 0) << "no health bar on screen after a fight";
}

// --safe-area fits the UI to a simulated phone for the run, refuses an unknown layout, and leaves
// no simulation behind for the rest of the process.
TEST_F(PlayTest, SafeAreaFlagFitsTheMenuToASimulatedPhoneForTheRun) {
  options.content = GRENADIER_CONTENT_DIR;
  options.dataDir = dir.File("safe-area-data");
  options.frames = 3;
  // The options are shared by the three runs, so each call sets both the layout and the file name;
  // an empty device means no simulation.
  auto shoot = [&](const std::string& device, const std::string& file) {
    options.safeArea = device;
    options.screenshot = dir.File(file);
    const render_test::DriverLeaksIgnored driver;
    return RunPlay(options, out, err);
  };
  ASSERT_EQ(shoot("", "plain.png"), 0) << err.str();
  ASSERT_EQ(shoot("iPhoneX", "notch.png"), 0) << err.str();
  // The simulation lives in static state, so it would reach every later canvas in the process if
  // the run did not reset it.
  EXPECT_FALSE(game::UISafeArea::AuthoringEnabled());
  EXPECT_EQ(game::UISafeArea::Sim, game::UISafeArea::SimDevice::None);
  // Compares all the pixels, so this shows that the layout changed but not where the menu went.
  EXPECT_NE(render_test::ReadPng(dir.File("plain.png")).rgba, render_test::ReadPng(dir.File("notch.png")).rgba)
      << "the menu did not move into the simulated safe area";

  EXPECT_EQ(shoot("Phone9000", "unknown.png"), 2);
  EXPECT_NE(err.str().find("no phone layout \"Phone9000\""), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir.File("unknown.png")));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app

// The renderer on an OpenGL ES 3.0 context, the API of phones and of WebGL2: every shader variant has
// to build under the ES preamble, and a frame has to come out as it does on desktop OpenGL. The
// context is made here with SDL's offscreen driver over EGL, asking for ES by name.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/GlTestSupport.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {

using render_test::Picture;

// A hidden window with an OpenGL ES 3.0 context, current while it lives.
class GlesContext {
 public:
  GlesContext(int width, int height) {
    const render_test::DriverLeaksIgnored driver;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("gles", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* version = getString ? getString(GL_VERSION) : nullptr;
    version_ = version ? reinterpret_cast<const char*>(version) : "";
  }
  ~GlesContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_GL_ResetAttributes();  // the next window of this process asks for what it needs afresh
  }
  GlesContext(const GlesContext&) = delete;

  bool Ready() const { return context_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Version() const { return version_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
  std::string version_;
};

constexpr int kGlesWidth = 270;
constexpr int kGlesHeight = 480;

// A bit of everything the renderer draws: lit, unlit, outlined and transparent meshes, five point
// lights (four per pixel, one per vertex), a sprite, and the hurt look when `hurt`.
class GlesScene {
 public:
  GlesScene() {
    GameObject& cam = runtime.CreateGameObject("Main Camera");
    cam.transform().SetPosition({0, 9, -12});
    cam.transform().SetEulerAngles({35, 0, 0});
    cam.AddComponent<Camera>().SetBackgroundColor({0.1f, 0.12f, 0.16f, 1.f});
    GameObject& sun = runtime.CreateGameObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>().SetType(LightType::Directional);
    Add("Ground", {0, -0.5f, 0}, {40, 1, 40}, {0.45f, 0.6f, 0.4f, 1});
    HighlightEffect& highlight =
        Add("Crate", {-3, 1, 0}, Vector3(2.f), {0.8f, 0.3f, 0.1f, 1}).gameObject().AddComponent<HighlightEffect>();
    Add("Glass", {0, 1, -3}, Vector3(1.5f), {0.9f, 0.9f, 1.f, 0.5f});
    Add("Glow", {3, 1, 0}, Vector3(1.f), {1.f, 0.9f, 0.2f, 1}).sharedMaterial()->SetShader("Unlit/Color");
    highlight.outlineColor = {0.1f, 1.f, 0.1f, 1.f};
    highlight.outlineWidth = 3.f;
    for (int i = 0; i < 5; ++i) {
      GameObject& lamp = runtime.CreateGameObject("Lamp");
      lamp.transform().SetPosition({-6.f + 3.f * static_cast<float>(i), 0.8f, 4.f});
      lamp.AddComponent<Light>().SetRange(3.f);
    }
    GameObject& marker = runtime.CreateGameObject("Marker");
    marker.transform().SetPosition({0, 3, 2});
    SpriteRenderer& sprite = marker.AddComponent<SpriteRenderer>();
    sprite.SetSprite("Circle");
    sprite.SetColor({0, 1, 1, 1});
    volume = &runtime.CreateGameObject("Volume").AddComponent<PostProcessVolume>();
    runtime.Step();
  }

  Runtime runtime;
  PostProcessVolume* volume = nullptr;

 private:
  MeshRenderer& Add(const char* name, const Vector3& at, const Vector3& size, const Color& color) {
    GameObject& object = runtime.CreateGameObject(name);
    object.transform().SetPosition(at);
    object.transform().SetLocalScale(size);
    object.AddComponent<MeshFilter>().SetMesh(PrimitiveType::Box);
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    materials_.push_back(std::make_unique<Material>());
    materials_.back()->SetColor("_Color", color);
    renderer.SetSharedMaterial(materials_.back().get());
    return renderer;
  }
  std::vector<std::unique_ptr<Material>> materials_;
};

// The three ways a frame is finished: straight into the window, through the target for the hurt
// look, and at a lower render scale.
struct GlesFrames {
  Picture plain, hurt, scaled;
};

GlesFrames DrawGlesFrames(engine::gl::Renderer& renderer, GlesScene& scene) {
  GlesFrames frames;
  auto draw = [&](Picture& picture) {
    const render_test::DriverLeaksIgnored driver;
    picture.width = kGlesWidth;
    picture.height = kGlesHeight;
    renderer.Render(scene.runtime, kGlesWidth, kGlesHeight);
    picture.rgba = renderer.ReadPixels(kGlesWidth, kGlesHeight);
  };
  scene.runtime.screen().SetSize(kGlesWidth, kGlesHeight);
  scene.volume->SetWeight(0.f);
  draw(frames.plain);
  scene.volume->SetWeight(0.8f);
  draw(frames.hurt);
  scene.volume->SetWeight(0.f);
  renderer.SetRenderScale(0.5f);
  draw(frames.scaled);
  renderer.SetRenderScale(1.f);
  return frames;
}

// The largest difference of any channel, and how many pixels differ by more than `tolerance`.
std::pair<int, int> GlesDifference(const Picture& a, const Picture& b, int tolerance) {
  int largest = 0, over = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int pixel = 0;
    for (size_t k = 0; k < 3; ++k) pixel = std::max(pixel, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    largest = std::max(largest, pixel);
    over += pixel > tolerance ? 1 : 0;
  }
  return {largest, over};
}

TEST(GlesRenderTest, EveryShaderBuildsOnOpenGlEsAndTheFramesMatchDesktopOpenGl) {
  GlesScene scene;
  GlesFrames es;
  {
    GlesContext context(kGlesWidth, kGlesHeight);
    ASSERT_TRUE(context.Ready()) << "no OpenGL ES 3.0 context from SDL's offscreen driver: " << context.Error();
    EXPECT_EQ(context.Version().rfind("OpenGL ES 3.", 0), 0u) << context.Version();
    engine::gl::Renderer renderer(&app::Window::GetProcAddress, true);
    std::string error;
    {
      const render_test::DriverLeaksIgnored driver;
      ASSERT_TRUE(renderer.Initialise(error)) << error;
    }
    es = DrawGlesFrames(renderer, scene);
  }
  render_test::OffscreenRenderer desktop(kGlesWidth, kGlesHeight);
  ASSERT_TRUE(desktop.Ready());
  const GlesFrames gl = DrawGlesFrames(desktop.renderer(), scene);

  const std::pair<const char*, std::pair<const Picture*, const Picture*>> frames[] = {
      {"plain", {&es.plain, &gl.plain}}, {"hurt", {&es.hurt, &gl.hurt}}, {"scaled", {&es.scaled, &gl.scaled}}};
  for (const auto& [name, pictures] : frames) {
    SCOPED_TRACE(name);
    const auto [largest, over] = GlesDifference(*pictures.first, *pictures.second, 2);
    EXPECT_LE(over, kGlesWidth * kGlesHeight / 1000) << "pixels apart by more than 2 of 255 (largest " << largest << ")";
  }
  // And the frames hold what was put in them, so matching is not two empty pictures agreeing.
  EXPECT_GT(GlesDifference(es.plain, es.hurt, 20).second, kGlesWidth * kGlesHeight / 4) << "the hurt look shows";
  int lit = 0;
  for (size_t i = 0; i + 3 < es.plain.rgba.size(); i += 4)
    lit += es.plain.rgba[i + 1] > 200 && es.plain.rgba[i] < 80 ? 1 : 0;  // the outline's green, the sprite's cyan
  EXPECT_GT(lit, 50);
}

}  // namespace
}  // namespace engine

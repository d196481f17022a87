#pragma once

// Off-screen drawing for the renderer's tests: SDL's offscreen video driver with an EGL context (Mesa's
// llvmpipe in CI). A machine without it fails the test that needs it, with the reason: a renderer test
// that quietly skipped would prove nothing.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/InstallLayout.h"
#include "app/Window.h"
#include "platform/math/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Runtime.h"

namespace render_test {

// Mesa's driver, loaded with the first context, keeps allocations it never frees (option strings,
// LLVM state, shader variants made at the first draw) and is unloaded before the leak check can name
// it. Allocations made while this lives are not reported as leaks; tests hold it only around calls
// into the driver: starting it, drawing and reading back.
class DriverLeaksIgnored {
 public:
  DriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~DriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  DriverLeaksIgnored(const DriverLeaksIgnored&) = delete;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // bottom row first
  // The pixel at (x, y) from the bottom left, as 0..1 floats; black outside.
  engine::Color At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return engine::Color(0.f);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return engine::Color(rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, rgba[i + 3] / 255.f);
  }
  engine::Color At(const engine::Vector2& p) const {
    return At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

// Whether a pixel is the colour, channel by channel within a tolerance.
// A PNG file as a picture, its rows turned bottom first; a file that is not a PNG fails the test and
// gives an empty picture.
inline Picture ReadPng(const std::string& path) {
  Picture picture;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
  if (!data) {
    ADD_FAILURE() << path << " is not a PNG";
    return picture;
  }
  const size_t row = static_cast<size_t>(picture.width) * 4;
  picture.rgba.resize(row * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(data + static_cast<size_t>(picture.height - 1 - y) * row, row,
                picture.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  stbi_image_free(data);
  return picture;
}

inline bool Near(const engine::Color& a, const engine::Color& b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class OffscreenRenderer {
 public:
  explicit OffscreenRenderer(int width = 540, int height = 960) {
    std::string error;
    {
      const DriverLeaksIgnored driver;
      window_ = app::Window::Open({width, height, true, "test"}, error);
      if (window_) {
        renderer_ = std::make_unique<engine::gl::Renderer>(&app::Window::GetProcAddress, window_->IsEs());
        if (!renderer_->Initialise(error)) renderer_.reset();
      }
    }
    if (!window_) {
      ADD_FAILURE() << "no off-screen OpenGL context (SDL offscreen driver over EGL): " << error;
      return;
    }
    if (!renderer_) {
      ADD_FAILURE() << "the renderer does not start: " << error;
      return;
    }
    if (font_.Load(app::DefaultFontFile())) renderer_->SetFont(&font_);
    else ADD_FAILURE() << "DejaVu Sans is missing (fonts-dejavu-core)";
  }

  bool Ready() const { return renderer_ != nullptr; }
  engine::gl::Renderer& renderer() { return *renderer_; }
  app::Window& window() { return *window_; }

  // Sizes the runtime's screen to the surface, draws a frame of it and reads it back.
  Picture Draw(engine::Runtime& runtime) {
    Picture picture;
    if (!renderer_) return picture;
    window_->DrawableSize(picture.width, picture.height);
    runtime.screen().SetSize(picture.width, picture.height);
    const DriverLeaksIgnored driver;
    renderer_->Render(runtime, picture.width, picture.height);
    picture.rgba = renderer_->ReadPixels(picture.width, picture.height);
    return picture;
  }

 private:
  std::unique_ptr<app::Window> window_;
  std::unique_ptr<engine::gl::Renderer> renderer_;
  engine::Font font_;
};

}  // namespace render_test

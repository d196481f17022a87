#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace app {

// The game's SDL window and its OpenGL context: 3.3 core where the driver offers it, else GLES 3.0
// (phones, some drivers, and the browser, whose WebGL2 is all it offers). Off screen, SDL's
// offscreen video driver renders through EGL with no display at all; the window then exists only as
// a drawing surface.
class Window {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    bool offscreen = false;
    std::string title = "Grenadier";
  };

  // Null, with the reason in `error`, when SDL or the driver cannot give a window and context.
  static std::unique_ptr<Window> Open(const Options& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;

  // The size in pixels that drawing covers (larger than the window's size on high-density displays).
  void DrawableSize(int& width, int& height) const;
  // The window's size in its own coordinates, in which mouse and touch positions arrive.
  void WindowSize(int& width, int& height) const;
  void Present();
  bool IsEs() const { return es_; }
  std::string DriverName() const;
  SDL_Window* Handle() const { return window_; }

  static void* GetProcAddress(const char* name);

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool offscreen_ = false;
};

}  // namespace app

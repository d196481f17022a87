#include "app/Window.h"

#include <SDL.h>

#include <fmt/format.h>

namespace app {

namespace {

void* TryContext(SDL_Window* window, int profile, int major, int minor) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
  return SDL_GL_CreateContext(window);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
  if (options.offscreen) {
    // The hint outranks the environment: an off-screen run must never pop up a window.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  // Touches are handled as touches; SDL's mouse events made from them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("cannot start SDL's {} video driver: {}", options.offscreen ? "offscreen" : "default",
                        SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  window->offscreen_ = options.offscreen;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (its CSS box times a capped pixel ratio, see WebMain.cpp); SDL's own
  // resizing would undo that.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
#else
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
#endif
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (!window->window_) {
    error = fmt::format("cannot open a {}x{} window: {}", options.width, options.height, SDL_GetError());
    return nullptr;
  }
#ifndef __EMSCRIPTEN__
  // A browser refuses the core profile; WebGL2 is the ES 3.0 context.
  window->context_ = TryContext(window->window_, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
#endif
  if (!window->context_) {
    window->context_ = TryContext(window->window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    window->es_ = window->context_ != nullptr;
  }
  if (!window->context_) {
    error = fmt::format("the driver offers neither OpenGL 3.3 core nor OpenGL ES 3.0: {}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  if (!options.offscreen) SDL_GL_SetSwapInterval(1);
  return window;
}

// The video subsystem stays up once started: shutting it down unloads the GL driver, and a driver
// loaded again in the same process (a second window, the tests) gains nothing from it.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::Present() {
  if (!offscreen_) SDL_GL_SwapWindow(window_);
}

std::string Window::DriverName() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

void* Window::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace app

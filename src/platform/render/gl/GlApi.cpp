/*
 * Fills the function table from the header's list and picks the version line that must open each
 * shader.
 */
#include "platform/render/gl/GlApi.h"

namespace engine::gl {

bool Api::Load(void* (*loader)(const char* name), bool isEs, std::string& error) {
  es = isEs;
// Stops at the first missing function, leaving the entries after it unfilled, so a table that
// failed to load must not be used.
#define GRENADIER_GL_LOAD(UPPER, Name)                                  \
  Name = reinterpret_cast<PFNGL##UPPER##PROC>(loader("gl" #Name));      \
  if (!Name) {                                                          \
    error = "the OpenGL function gl" #Name " is missing";               \
    return false;                                                       \
  }
  GRENADIER_GL_FUNCTIONS(GRENADIER_GL_LOAD)
#undef GRENADIER_GL_LOAD
  return true;
}

const char* Api::ShaderPreamble() const {
  return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

}  // namespace engine::gl

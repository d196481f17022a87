#pragma once

#include <string>
#include <unordered_map>

#include "platform/render/gl/GlApi.h"

namespace engine::gl {

// A linked shader program and its uniform locations, looked up once by name.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  ~Program();

  // Compiles the two stages, each after the context's preamble and `defines` (lines of "#define ...",
  // which pick a variant); false with the driver's log.
  bool Build(const Api& api, const char* vertexSource, const char* fragmentSource, std::string& error,
             const std::string& defines = {});
  void Use() const { api_->UseProgram(program_); }
  GLint Uniform(const char* name);

 private:
  GLuint Compile(GLenum stage, const char* source, const std::string& defines, std::string& error);

  const Api* api_ = nullptr;
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine::gl

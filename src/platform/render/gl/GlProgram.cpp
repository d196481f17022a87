/*
 * Turns GLSL source into a linked program and caches its uniform locations. Build compiles both
 * stages through Compile, links them and keeps the program, which Use and Uniform then rely on, so
 * Build must have succeeded before either is called. A failure at any stage puts the driver's log
 * in the error string.
 */
#include "platform/render/gl/GlProgram.h"

#include <vector>

namespace engine::gl {

Program::~Program() {
  if (api_ && program_) api_->DeleteProgram(program_);
}

GLuint Program::Compile(GLenum stage, const char* source, const std::string& defines, std::string& error) {
  const GLuint shader = api_->CreateShader(stage);
  // The defines go before the source because its #if tests read them.
  const char* parts[3] = {api_->ShaderPreamble(), defines.c_str(), source};
  api_->ShaderSource(shader, 3, parts, nullptr);
  api_->CompileShader(shader);
  GLint ok = 0;
  api_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    api_->GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    api_->GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    api_->DeleteShader(shader);
    return 0;
  }
  return shader;
}

bool Program::Build(const Api& api, const char* vertexSource, const char* fragmentSource, std::string& error,
                    const std::string& defines) {
  api_ = &api;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, defines, error);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
  if (!fs) {
    api.DeleteShader(vs);
    return false;
  }
  program_ = api.CreateProgram();
  api.AttachShader(program_, vs);
  api.AttachShader(program_, fs);
  api.LinkProgram(program_);
  // A shader attached to a program is only marked for deletion here; GL keeps it until the program
  // goes.
  api.DeleteShader(vs);
  api.DeleteShader(fs);
  GLint ok = 0;
  api.GetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::vector<char> log(1024);
    api.GetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    // program_ stays set after a failed link, and the destructor deletes it.
    return false;
  }
  return true;
}

GLint Program::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  // A name the linker dropped gives -1, which is cached too; GL ignores uniform calls on -1.
  if (it == uniforms_.end()) it = uniforms_.emplace(name, api_->GetUniformLocation(program_, name)).first;
  return it->second;
}

}  // namespace engine::gl

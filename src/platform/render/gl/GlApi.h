#pragma once

// The OpenGL entry points the renderer uses, loaded at run time through the window's loader
// (SDL_GL_GetProcAddress), so nothing links against a GL library and the same code runs on a GL 3.3
// core context or a GLES 3 one. Only functions and enums that GLES 3.0 also has are listed here:
// keep it that way, it is what keeps the phone and browser builds cheap.

#include <GL/glcorearb.h>

#include <string>

namespace engine::gl {

#define GRENADIER_GL_FUNCTIONS(X)                                                                        \
  X(GETSTRING, GetString) X(GETERROR, GetError) X(VIEWPORT, Viewport) X(CLEARCOLOR, ClearColor)          \
  X(CLEAR, Clear) X(ENABLE, Enable) X(DISABLE, Disable) X(BLENDFUNCSEPARATE, BlendFuncSeparate)          \
  X(DEPTHMASK, DepthMask) X(DEPTHFUNC, DepthFunc) X(CULLFACE, CullFace) X(FRONTFACE, FrontFace) X(CREATESHADER, CreateShader)    \
  X(SHADERSOURCE, ShaderSource) X(COMPILESHADER, CompileShader) X(GETSHADERIV, GetShaderiv)               \
  X(GETSHADERINFOLOG, GetShaderInfoLog) X(CREATEPROGRAM, CreateProgram) X(ATTACHSHADER, AttachShader)    \
  X(LINKPROGRAM, LinkProgram) X(GETPROGRAMIV, GetProgramiv) X(GETPROGRAMINFOLOG, GetProgramInfoLog)       \
  X(DELETESHADER, DeleteShader) X(DELETEPROGRAM, DeleteProgram) X(USEPROGRAM, UseProgram)                \
  X(GETUNIFORMLOCATION, GetUniformLocation) X(UNIFORM1I, Uniform1i) X(UNIFORM1F, Uniform1f)              \
  X(UNIFORM2F, Uniform2f) X(UNIFORM3F, Uniform3f) X(UNIFORM4F, Uniform4f) X(UNIFORM3FV, Uniform3fv)       \
  X(UNIFORM4FV, Uniform4fv) X(UNIFORMMATRIX4FV, UniformMatrix4fv) X(GENVERTEXARRAYS, GenVertexArrays)    \
  X(BINDVERTEXARRAY, BindVertexArray) X(DELETEVERTEXARRAYS, DeleteVertexArrays) X(GENBUFFERS, GenBuffers) \
  X(BINDBUFFER, BindBuffer) X(BUFFERDATA, BufferData) X(DELETEBUFFERS, DeleteBuffers)                    \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray) X(VERTEXATTRIBPOINTER, VertexAttribPointer)        \
  X(VERTEXATTRIBDIVISOR, VertexAttribDivisor) X(DRAWELEMENTSINSTANCED, DrawElementsInstanced)            \
  X(DRAWARRAYS, DrawArrays) X(GENTEXTURES, GenTextures) X(BINDTEXTURE, BindTexture)                      \
  X(TEXIMAGE2D, TexImage2D) X(TEXPARAMETERI, TexParameteri) X(DELETETEXTURES, DeleteTextures)            \
  X(ACTIVETEXTURE, ActiveTexture) X(PIXELSTOREI, PixelStorei) X(READPIXELS, ReadPixels)                  \
  X(GENFRAMEBUFFERS, GenFramebuffers) X(BINDFRAMEBUFFER, BindFramebuffer)                                \
  X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D) X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)        \
  X(DELETEFRAMEBUFFERS, DeleteFramebuffers) X(GENRENDERBUFFERS, GenRenderbuffers)                        \
  X(BINDRENDERBUFFER, BindRenderbuffer) X(RENDERBUFFERSTORAGE, RenderbufferStorage)                      \
  X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer) X(DELETERENDERBUFFERS, DeleteRenderbuffers)        \
  X(FINISH, Finish)

// One loaded table; every call goes through it.
struct Api {
#define GRENADIER_GL_MEMBER(UPPER, Name) PFNGL##UPPER##PROC Name = nullptr;
  GRENADIER_GL_FUNCTIONS(GRENADIER_GL_MEMBER)
#undef GRENADIER_GL_MEMBER

  bool es = false;  // a GLES context: shaders take the ES preamble

  // Fills the table from `loader`; false with the missing function's name in `error`.
  bool Load(void* (*loader)(const char* name), bool isEs, std::string& error);
  // The first line of every shader for this context.
  const char* ShaderPreamble() const;
};

}  // namespace engine::gl

#pragma once
// GLSL compiled and linked by hand, for the shader files and for the few programs of our own that stand
// outside them (compute stages, for one). Needs a current context; the names are the driver's, as
// unsigned numbers, so that this header needs no GL header.

#include <initializer_list>
#include <string>

namespace kiln::gl {

/// One stage (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER...) of `source`; 0, with the
/// driver's log in `failure`, when it does not compile.
unsigned CompileStage(unsigned stage, const char* source, std::string& failure);

/// The program of compiled stages; the stages are deleted either way. 0 when a stage is 0 (a compile
/// failed: `failure` is left as it said) or when the program does not link (`failure` is the log).
unsigned LinkProgram(std::initializer_list<unsigned> stages, std::string& failure);

}  // namespace kiln::gl

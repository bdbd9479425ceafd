/*
 * Turns GLSL text into driver programs in two steps: each stage is compiled to a shader name, then
 * the names are linked. Zero stands for failure throughout, so a caller can pass CompileStage
 * results straight to LinkProgram and test only the final name.
 */
#include "kiln/render/gl_program.h"

#include <algorithm>

#include <GLES3/gl3.h>

namespace kiln::gl {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing NUL and is 0 when there is no log; one byte is kept
    // even then, and the loop below strips it to give an empty string.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

unsigned CompileStage(unsigned stage, const char* source, std::string& failure) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        failure = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned LinkProgram(std::initializer_list<unsigned> stages, std::string& failure) {
    const bool compiled = std::none_of(stages.begin(), stages.end(), [](GLuint stage) { return stage == 0; });
    if (!compiled) {
        for (GLuint stage : stages)
            if (stage) glDeleteShader(stage);
        return 0;
    }
    const GLuint program = glCreateProgram();
    for (GLuint stage : stages) glAttachShader(program, stage);
    glLinkProgram(program);
    // Deleting an attached shader only marks it, so the program keeps its stages until it is
    // deleted itself.
    for (GLuint stage : stages) glDeleteShader(stage);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        failure = InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace kiln::gl

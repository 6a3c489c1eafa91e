/*
 * Wraps the GL calls the engine uses behind rgl functions that take engine enum values, not GL
 * ones. Each wrapper first maps its enums through kEnums. If a recorder is current, it records the
 * call with the mapped values and returns without touching GL; otherwise it calls GL directly.
 * Creation and query calls answer from the recorder's result in the same way. rglDetectContext
 * fills the capabilities that rglGetCap reports. It runs glewInit the first time, so the GL entry
 * points exist only after it has been called with a live context.
 */
#include "gfx/RGL.h"

#include <GL/glew.h>

#include <cctype>
#include <string>

#include "gfx/RGLRecorder.h"
#include "script/KAMOLuaState.h"

namespace {

// glValue is 0 where an engine value has no GL counterpart. name is the text under which
// rglSetScriptConstants exposes the engine value to scripts.
struct EnumEntry {
  uint32_t glValue;
  const char* name;
};

// Pairs a GL constant with its own spelling, so the script name matches the GL name.
#define E(constant) \
  { constant, #constant }
// Keeps an index in use with neither a GL value nor a name; rglSetScriptConstants skips nameless
// entries.
#define NONE \
  { 0, "" }
// Engine-only values have a name for scripts but no GL value, so map() reports them as invalid if
// they ever reach a GL wrapper.
#define ENGINE_ONLY(name) \
  { 0, name }

// The engine GL enumeration: the index is the engine value. Some GL constants
// appear twice, once per use (pixel types and attribute types, the program
// and shader parameters).
const EnumEntry kEnums[RGL_ENUM_COUNT] = {
    // 0-10 blend factors
    E(GL_DST_ALPHA),
    E(GL_DST_COLOR),
    E(GL_ONE),
    E(GL_ONE_MINUS_DST_ALPHA),
    E(GL_ONE_MINUS_DST_COLOR),
    E(GL_ONE_MINUS_SRC_ALPHA),
    E(GL_ONE_MINUS_SRC_COLOR),
    E(GL_SRC_ALPHA),
    E(GL_SRC_ALPHA_SATURATE),
    E(GL_SRC_COLOR),
    E(GL_ZERO),
    // 11-15 blend equations
    E(GL_FUNC_ADD),
    E(GL_MAX),
    E(GL_MIN),
    E(GL_FUNC_REVERSE_SUBTRACT),
    E(GL_FUNC_SUBTRACT),
    // 16 buffer target, 17-25 buffer usages
    E(GL_ELEMENT_ARRAY_BUFFER),
    E(GL_DYNAMIC_COPY),
    E(GL_DYNAMIC_DRAW),
    E(GL_DYNAMIC_READ),
    E(GL_STATIC_COPY),
    E(GL_STATIC_DRAW),
    E(GL_STATIC_READ),
    E(GL_STREAM_COPY),
    E(GL_STREAM_DRAW),
    E(GL_STREAM_READ),
    // 26 texture environment mode, 27-29 cull faces
    E(GL_MODULATE),
    E(GL_FRONT_AND_BACK),
    E(GL_BACK),
    E(GL_FRONT),
    // 30-37 depth functions
    E(GL_ALWAYS),
    E(GL_EQUAL),
    E(GL_LESS),
    E(GL_LEQUAL),
    E(GL_GEQUAL),
    E(GL_GREATER),
    E(GL_NEVER),
    E(GL_NOTEQUAL),
    // 38-45 errors
    ENGINE_ONLY("RGL_ERROR_INVALID_ENUM"),
    ENGINE_ONLY("RGL_ERROR_INVALID_OPERATION"),
    ENGINE_ONLY("RGL_ERROR_INVALID_VALUE"),
    ENGINE_ONLY("RGL_ERROR_NONE"),
    ENGINE_ONLY("RGL_ERROR_OUT_OF_MEMORY"),
    ENGINE_ONLY("RGL_ERROR_STACK_OVERFLOW"),
    ENGINE_ONLY("RGL_ERROR_STACK_UNDERFLOW"),
    ENGINE_ONLY("RGL_ERROR_OTHER"),
    // 46-48 attachments, 49 status, 50-52 frame-buffer targets
    E(GL_COLOR_ATTACHMENT0),
    E(GL_DEPTH_ATTACHMENT),
    E(GL_STENCIL_ATTACHMENT),
    ENGINE_ONLY("RGL_FRAMEBUFFER_COMPLETE"),
    E(GL_DRAW_FRAMEBUFFER),
    E(GL_READ_FRAMEBUFFER),
    E(GL_FRAMEBUFFER),
    // 53-56 matrix modes
    E(GL_COLOR),
    E(GL_MODELVIEW),
    E(GL_PROJECTION),
    E(GL_TEXTURE),
    // 57-65 capabilities and client arrays
    E(GL_BLEND),
    E(GL_COLOR_ARRAY),
    E(GL_CULL_FACE),
    E(GL_DEPTH_TEST),
    E(GL_NORMAL_ARRAY),
    E(GL_SCISSOR_TEST),
    E(GL_TEXTURE_2D),
    E(GL_TEXTURE_COORD_ARRAY),
    E(GL_VERTEX_ARRAY),
    // 66-82 pixel and render-buffer formats
    E(GL_ALPHA),
    E(GL_LUMINANCE),
    E(GL_LUMINANCE_ALPHA),
    E(GL_RED),
    E(GL_RG),
    E(GL_RGB),
    E(GL_RGB4),
    E(GL_RGB5_A1),
    NONE,
    E(GL_RGB8),
    E(GL_BGR),
    E(GL_RGBA),
    E(GL_RGBA4),
    E(GL_RGBA8),
    E(GL_BGRA),
    E(GL_DEPTH_COMPONENT16),
    E(GL_STENCIL_INDEX8),
    // 83-105 pixel types
    E(GL_BYTE),
    NONE,
    NONE,
    NONE,
    NONE,
    E(GL_FLOAT),
    E(GL_INT),
    E(GL_SHORT),
    E(GL_UNSIGNED_BYTE),
    E(GL_UNSIGNED_BYTE_2_3_3_REV),
    E(GL_UNSIGNED_BYTE_3_3_2),
    E(GL_UNSIGNED_INT),
    E(GL_UNSIGNED_INT_8_8_8_8),
    E(GL_UNSIGNED_INT_8_8_8_8_REV),
    E(GL_UNSIGNED_INT_2_10_10_10_REV),
    E(GL_UNSIGNED_INT_10_10_10_2),
    E(GL_UNSIGNED_SHORT),
    E(GL_UNSIGNED_SHORT_5_6_5),
    E(GL_UNSIGNED_SHORT_5_6_5_REV),
    E(GL_UNSIGNED_SHORT_4_4_4_4),
    E(GL_UNSIGNED_SHORT_4_4_4_4_REV),
    E(GL_UNSIGNED_SHORT_1_5_5_5_REV),
    E(GL_UNSIGNED_SHORT_5_5_5_1),
    // 106-112 primitive types
    E(GL_LINE_LOOP),
    E(GL_LINE_STRIP),
    E(GL_LINES),
    E(GL_POINTS),
    E(GL_TRIANGLE_FAN),
    E(GL_TRIANGLE_STRIP),
    E(GL_TRIANGLES),
    // 113-121 program parameters
    E(GL_ACTIVE_ATTRIBUTES),
    E(GL_ACTIVE_ATTRIBUTE_MAX_LENGTH),
    E(GL_ACTIVE_UNIFORMS),
    E(GL_ACTIVE_UNIFORM_MAX_LENGTH),
    E(GL_ATTACHED_SHADERS),
    E(GL_DELETE_STATUS),
    E(GL_INFO_LOG_LENGTH),
    E(GL_LINK_STATUS),
    E(GL_VALIDATE_STATUS),
    // 122-127 texture filters
    E(GL_LINEAR),
    E(GL_LINEAR_MIPMAP_LINEAR),
    E(GL_LINEAR_MIPMAP_NEAREST),
    E(GL_NEAREST),
    E(GL_NEAREST_MIPMAP_LINEAR),
    E(GL_NEAREST_MIPMAP_NEAREST),
    // 128-132 shader parameters
    E(GL_COMPILE_STATUS),
    E(GL_DELETE_STATUS),
    E(GL_INFO_LOG_LENGTH),
    E(GL_SHADER_SOURCE_LENGTH),
    E(GL_SHADER_TYPE),
    // 133-137 shader types
    E(GL_TESS_CONTROL_SHADER),
    E(GL_TESS_EVALUATION_SHADER),
    E(GL_FRAGMENT_SHADER),
    E(GL_GEOMETRY_SHADER),
    E(GL_VERTEX_SHADER),
    // 138-141 context strings
    E(GL_VENDOR),
    E(GL_VERSION),
    E(GL_RENDERER),
    E(GL_SHADING_LANGUAGE_VERSION),
    // 142-158 texture parameters
    E(GL_TEXTURE_BASE_LEVEL),
    E(GL_TEXTURE_COMPARE_FUNC),
    E(GL_TEXTURE_COMPARE_MODE),
    E(GL_TEXTURE_ENV_MODE),
    E(GL_TEXTURE_LOD_BIAS),
    E(GL_TEXTURE_MAG_FILTER),
    E(GL_TEXTURE_MIN_FILTER),
    E(GL_TEXTURE_MAX_LEVEL),
    E(GL_TEXTURE_MAX_LOD),
    E(GL_TEXTURE_MIN_LOD),
    E(GL_TEXTURE_SWIZZLE_A),
    E(GL_TEXTURE_SWIZZLE_B),
    E(GL_TEXTURE_SWIZZLE_G),
    E(GL_TEXTURE_SWIZZLE_R),
    E(GL_TEXTURE_WRAP_R),
    E(GL_TEXTURE_WRAP_S),
    E(GL_TEXTURE_WRAP_T),
    // 159-166 vertex-attribute and index types
    E(GL_BYTE),
    E(GL_DOUBLE),
    E(GL_FLOAT),
    E(GL_INT),
    E(GL_SHORT),
    E(GL_UNSIGNED_BYTE),
    E(GL_UNSIGNED_INT),
    E(GL_UNSIGNED_SHORT),
    // 167-168 wrap modes
    E(GL_CLAMP_TO_EDGE),
    E(GL_REPEAT),
};

#undef E
#undef NONE
#undef ENGINE_ONLY

// Keeps the table aligned with the engine enum: a missing or extra row would shift every later
// index onto the wrong GL constant.
static_assert(sizeof kEnums / sizeof kEnums[0] == RGL_ENUM_COUNT, "one entry per engine enum");

// Everything stays false or 0 until rglDetectFromVersion runs; rglGetCap reads these values.
struct Caps {
  bool framebuffers = false;
  bool programmable = false;
  int32_t maxTextureSize = 0;
  int32_t maxTextureUnits = 0;
};
Caps gCaps;
// Makes glewInit run at most once, on the first live rglDetectContext.
bool gGlewPending = true;

RGLRecorder* recorder() { return RGLRecorder::Current(); }

// An enum that stands for nothing reaches GL as 0, which GL answers with an
// invalid-enum error; the recorder answers the same way.
GLenum map(uint32_t engineEnum) {
  // GL_ZERO and GL_POINTS are legitimately 0 in GL, so only those two engine values may map to 0
  // without an error. Table gaps, engine-only rows and values past the table all push
  // GL_INVALID_ENUM into the recorder. With no recorder the 0 still reaches GL, which raises the
  // error itself.
  GLenum value = rglMapEnum(engineEnum);
  if (value == 0 && engineEnum != RGL_ZERO && engineEnum != RGL_POINTS) {
    if (RGLRecorder* r = RGLRecorder::Current()) r->PushError(GL_INVALID_ENUM);
  }
  return value;
}

// Creation through the recorder: a fresh name, or 0 when the call fails.
uint32_t recordCreate(RGLRecorder* r, const char* name) { return r->Record(name, {}) ? r->NextName() : 0; }

// Where the core frame-buffer entry points are missing, GL 2 drivers may
// still offer the extension's.
template <typename F>
void fillFrom(F& core, F extension) {
  // Only empty core pointers are filled, so a driver that has the core functions keeps them.
  if (!core) core = extension;
}

// Rewrites GLEW's function-pointer globals, so the wrappers below call the extension's functions
// through the core names. Their null checks then pass as well.
void useFramebufferExtension() {
  fillFrom(__glewBindFramebuffer, __glewBindFramebufferEXT);
  fillFrom(__glewBindRenderbuffer, __glewBindRenderbufferEXT);
  fillFrom(__glewCheckFramebufferStatus, __glewCheckFramebufferStatusEXT);
  fillFrom(__glewDeleteFramebuffers, __glewDeleteFramebuffersEXT);
  fillFrom(__glewDeleteRenderbuffers, __glewDeleteRenderbuffersEXT);
  fillFrom(__glewFramebufferRenderbuffer, __glewFramebufferRenderbufferEXT);
  fillFrom(__glewFramebufferTexture1D, __glewFramebufferTexture1DEXT);
  fillFrom(__glewFramebufferTexture2D, __glewFramebufferTexture2DEXT);
  fillFrom(__glewFramebufferTexture3D, __glewFramebufferTexture3DEXT);
  fillFrom(__glewGenFramebuffers, __glewGenFramebuffersEXT);
  fillFrom(__glewGenRenderbuffers, __glewGenRenderbuffersEXT);
  fillFrom(__glewGenerateMipmap, __glewGenerateMipmapEXT);
  fillFrom(__glewGetFramebufferAttachmentParameteriv, __glewGetFramebufferAttachmentParameterivEXT);
  fillFrom(__glewGetRenderbufferParameteriv, __glewGetRenderbufferParameterivEXT);
  fillFrom(__glewIsFramebuffer, __glewIsFramebufferEXT);
  fillFrom(__glewIsRenderbuffer, __glewIsRenderbufferEXT);
  fillFrom(__glewRenderbufferStorage, __glewRenderbufferStorageEXT);
}

}  // namespace

// Values at or past RGL_ENUM_COUNT give 0, the same as an unmapped row.
uint32_t rglMapEnum(uint32_t engineEnum) { return engineEnum < RGL_ENUM_COUNT ? kEnums[engineEnum].glValue : 0; }

const char* rglEnumName(uint32_t engineEnum) { return engineEnum < RGL_ENUM_COUNT ? kEnums[engineEnum].name : ""; }

// The target table or userdata must be on top of the stack; otherwise nothing is set. Each value
// is pushed and then stored under its name by lua_setfield at -2, which pops it, so the stack ends
// as it began. Entries without a name are left out.
void rglSetScriptConstants(KAMOLuaState& state, const uint32_t* engineEnums, size_t count) {
  if (!state.HoldsTableOrUserdata(-1)) return;
  for (size_t i = 0; i < count; ++i) {
    const char* name = rglEnumName(engineEnums[i]);
    if (!*name) continue;
    state.PushU32(engineEnums[i]);
    lua_setfield(state, -2, name);
  }
}

void rglActiveTexture(uint32_t unit) {
  if (RGLRecorder* r = recorder()) {
    // The recorded argument is the GL texture enum, GL_TEXTURE0 plus the unit, not the unit
    // number.
    r->Record("glActiveTexture", {static_cast<double>(GL_TEXTURE0 + unit)});
    return;
  }
  glActiveTexture(GL_TEXTURE0 + unit);
}

void rglBlendFunc(uint32_t sourceFactor, uint32_t destFactor) {
  // Mapping happens before the recorder check, so an invalid factor leaves an error in the
  // recorder just as GL would leave one.
  GLenum s = map(sourceFactor), d = map(destFactor);
  if (RGLRecorder* r = recorder()) {
    r->Record("glBlendFunc", {double(s), double(d)});
    return;
  }
  glBlendFunc(s, d);
}

void rglBlendEquation(uint32_t equation) {
  GLenum e = map(equation);
  if (RGLRecorder* r = recorder()) {
    r->Record("glBlendEquation", {double(e)});
    return;
  }
  // The entry point is a loaded function pointer and may be missing; the call is then skipped.
  if (glBlendEquation) glBlendEquation(e);
}

void rglClear(uint32_t flags) {
  // Translates engine clear flags into GL buffer bits; flags outside the three are ignored. For
  // example, colour with depth gives GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT.
  GLbitfield mask = ((flags & RGL_CLEAR_COLOR) ? GL_COLOR_BUFFER_BIT : 0) |
                    ((flags & RGL_CLEAR_DEPTH) ? GL_DEPTH_BUFFER_BIT : 0) |
                    ((flags & RGL_CLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
  if (RGLRecorder* r = recorder()) {
    r->Record("glClear", {double(mask)});
    return;
  }
  glClear(mask);
}

void rglClearColor(float red, float green, float blue, float alpha) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glClearColor", {red, green, blue, alpha});
    return;
  }
  glClearColor(red, green, blue, alpha);
}

void rglCullFace(uint32_t face) {
  GLenum f = map(face);
  if (RGLRecorder* r = recorder()) {
    r->Record("glCullFace", {double(f)});
    return;
  }
  glCullFace(f);
}

void rglDepthFunc(uint32_t func) {
  GLenum f = map(func);
  if (RGLRecorder* r = recorder()) {
    r->Record("glDepthFunc", {double(f)});
    return;
  }
  glDepthFunc(f);
}

// The recorder stores the flag as 1 or 0.
void rglDepthMask(bool enable) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDepthMask", {enable ? 1.0 : 0.0});
    return;
  }
  glDepthMask(enable ? GL_TRUE : GL_FALSE);
}

void rglEnable(uint32_t capability) {
  GLenum c = map(capability);
  if (RGLRecorder* r = recorder()) {
    r->Record("glEnable", {double(c)});
    return;
  }
  glEnable(c);
}

void rglDisable(uint32_t capability) {
  GLenum c = map(capability);
  if (RGLRecorder* r = recorder()) {
    r->Record("glDisable", {double(c)});
    return;
  }
  glDisable(c);
}

void rglDrawArrays(uint32_t primType, int32_t first, int32_t count) {
  GLenum p = map(primType);
  if (RGLRecorder* r = recorder()) {
    r->Record("glDrawArrays", {double(p), double(first), double(count)});
    return;
  }
  glDrawArrays(p, first, count);
}

void rglDrawElements(uint32_t primType, int32_t count, uint32_t indexType, const void* indices) {
  GLenum p = map(primType), t = map(indexType);
  if (RGLRecorder* r = recorder()) {
    // The indices pointer is not recorded, only the count and the mapped types.
    r->Record("glDrawElements", {double(p), double(count), double(t)});
    return;
  }
  glDrawElements(p, count, t, indices);
}

void rglLineWidth(float width) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glLineWidth", {width});
    return;
  }
  glLineWidth(width);
}

void rglReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* out) {
  if (RGLRecorder* r = recorder()) {
    // Pixels are always read as RGBA unsigned bytes, so out needs width * height * 4 bytes. When
    // recording, out is left untouched.
    r->Record("glReadPixels", {double(x), double(y), double(width), double(height)});
    return;
  }
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

void rglScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glScissor", {double(x), double(y), double(width), double(height)});
    return;
  }
  glScissor(x, y, width, height);
}

void rglViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glViewport", {double(x), double(y), double(width), double(height)});
    return;
  }
  glViewport(x, y, width, height);
}

void rglVertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                            const void* pointer) {
  GLenum t = map(type);
  if (RGLRecorder* r = recorder()) {
    // The pointer is not recorded, since it is an address into main memory.
    r->Record("glVertexAttribPointer",
              {double(index), double(size), double(t), normalized ? 1.0 : 0.0, double(stride)});
    return;
  }
  glVertexAttribPointer(index, size, t, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void rglEnableVertexAttribArray(uint32_t index) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glEnableVertexAttribArray", {double(index)});
    return;
  }
  glEnableVertexAttribArray(index);
}

void rglDisableVertexAttribArray(uint32_t index) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDisableVertexAttribArray", {double(index)});
    return;
  }
  glDisableVertexAttribArray(index);
}

uint32_t rglCreateProgram() {
  // When recording, the new name comes from the recorder's counter, or is 0 when the recorder
  // refuses the call.
  if (RGLRecorder* r = recorder()) return recordCreate(r, "glCreateProgram");
  return glCreateProgram();
}

uint32_t rglCreateShader(uint32_t shaderType) {
  GLenum t = map(shaderType);
  // Does the same as recordCreate, but also records the mapped shader type.
  if (RGLRecorder* r = recorder()) return r->Record("glCreateShader", {double(t)}) ? r->NextName() : 0;
  return glCreateShader(t);
}

void rglAttachShader(uint32_t program, uint32_t shader) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glAttachShader", {double(program), double(shader)});
    return;
  }
  glAttachShader(program, shader);
}

void rglBindAttribLocation(uint32_t program, uint32_t index, const char* name) {
  if (RGLRecorder* r = recorder()) {
    // Only the program and the index are recorded; the attribute name is passed to GL alone.
    r->Record("glBindAttribLocation", {double(program), double(index)});
    return;
  }
  glBindAttribLocation(program, index, name);
}

void rglShaderSource(uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths) {
  if (RGLRecorder* r = recorder()) {
    // The source text is not recorded, only the shader and the count of strings.
    r->Record("glShaderSource", {double(shader), double(count)});
    return;
  }
  glShaderSource(shader, count, const_cast<const GLchar**>(strings), lengths);
}

void rglCompileShader(uint32_t shader) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glCompileShader", {double(shader)});
    return;
  }
  glCompileShader(shader);
}

void rglLinkProgram(uint32_t program) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glLinkProgram", {double(program)});
    return;
  }
  glLinkProgram(program);
}

void rglUseProgram(uint32_t program) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glUseProgram", {double(program)});
    return;
  }
  glUseProgram(program);
}

// A recorded query answers 1 (success, or a length of 1), 0 when it fails.
void rglGetShaderiv(uint32_t shader, uint32_t parameter, int32_t* out) {
  // out must point to an int in both paths; while recording it gets 1 or 0 and never a real GL
  // value.
  GLenum p = map(parameter);
  if (RGLRecorder* r = recorder()) {
    *out = r->Record("glGetShaderiv", {double(shader), double(p)}) ? 1 : 0;
    return;
  }
  glGetShaderiv(shader, p, out);
}

void rglGetProgramiv(uint32_t program, uint32_t parameter, int32_t* out) {
  GLenum p = map(parameter);
  if (RGLRecorder* r = recorder()) {
    *out = r->Record("glGetProgramiv", {double(program), double(p)}) ? 1 : 0;
    return;
  }
  glGetProgramiv(program, p, out);
}

// While recording, the log comes back empty: the length is 0, and a terminator is written only
// when the buffer has room for one.
void rglGetShaderInfoLog(uint32_t shader, int32_t maxLength, int32_t* length, char* log) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glGetShaderInfoLog", {double(shader)});
    if (length) *length = 0;
    if (log && maxLength > 0) *log = 0;
    return;
  }
  glGetShaderInfoLog(shader, maxLength, length, log);
}

void rglGetProgramInfoLog(uint32_t program, int32_t maxLength, int32_t* length, char* log) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glGetProgramInfoLog", {double(program)});
    if (length) *length = 0;
    if (log && maxLength > 0) *log = 0;
    return;
  }
  glGetProgramInfoLog(program, maxLength, length, log);
}

int32_t rglGetUniformLocation(uint32_t program, const char* name) {
  // While recording, a successful call gives location 0 and a failed one gives -1, the value GL
  // uses for a uniform it cannot find.
  if (RGLRecorder* r = recorder()) return r->Record("glGetUniformLocation", {double(program)}) ? 0 : -1;
  return glGetUniformLocation(program, name);
}

void rglUniform1f(int32_t location, float value) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glUniform1f", {double(location), value});
    return;
  }
  glUniform1f(location, value);
}

void rglUniform1i(int32_t location, int32_t value) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glUniform1i", {double(location), double(value)});
    return;
  }
  glUniform1i(location, value);
}

void rglUniform4fv(int32_t location, int32_t count, const float* values) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glUniform4fv", {double(location), double(count)});
    return;
  }
  glUniform4fv(location, count, values);
}

void rglUniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glUniformMatrix4fv", {double(location), double(count), transpose ? 1.0 : 0.0});
    return;
  }
  glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values);
}

uint32_t rglCreateTexture() {
  if (RGLRecorder* r = recorder()) return recordCreate(r, "glGenTextures");
  GLuint name = 0;
  // name starts at 0, so 0 is returned if GL does not fill it.
  glGenTextures(1, &name);
  return name;
}

void rglBindTexture(uint32_t texture) {
  if (RGLRecorder* r = recorder()) {
    // Textures always use the 2D target; no other target goes through these wrappers.
    r->Record("glBindTexture", {double(GL_TEXTURE_2D), double(texture)});
    return;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
}

void rglTexParameteri(uint32_t parameter, uint32_t value) {
  // Both the parameter and the value go through the enum table, so the value must be an engine
  // enum, such as a filter or a wrap mode.
  GLenum p = map(parameter), v = map(value);
  if (RGLRecorder* r = recorder()) {
    r->Record("glTexParameteri", {double(p), double(v)});
    return;
  }
  glTexParameteri(GL_TEXTURE_2D, p, static_cast<GLint>(v));
}

// Rows of any width are tightly packed: the unpack alignment is 1.
void rglTexImage2D(int32_t level, uint32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                   uint32_t type, const void* data) {
  GLenum i = map(internalFormat), f = map(format), t = map(type);
  if (RGLRecorder* r = recorder()) {
    r->Record("glPixelStorei", {double(GL_UNPACK_ALIGNMENT), 1});
    r->Record("glTexImage2D", {double(level), double(i), double(width), double(height), double(f), double(t)});
    return;
  }
  // The alignment is set again on every upload, so no earlier GL state can change how rows are
  // read.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(i), width, height, 0, f, t, data);
}

void rglTexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                      uint32_t type, const void* data) {
  GLenum f = map(format), t = map(type);
  if (RGLRecorder* r = recorder()) {
    r->Record("glPixelStorei", {double(GL_UNPACK_ALIGNMENT), 1});
    r->Record("glTexSubImage2D",
              {double(level), double(x), double(y), double(width), double(height), double(f), double(t)});
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f, t, data);
}

uint32_t rglCreateFramebuffer() {
  if (RGLRecorder* r = recorder()) return recordCreate(r, "glGenFramebuffers");
  GLuint name = 0;
  // The entry point is missing when neither core GL nor the extension supplies it; name then stays
  // 0.
  if (glGenFramebuffers) glGenFramebuffers(1, &name);
  return name;
}

uint32_t rglCreateRenderbuffer() {
  if (RGLRecorder* r = recorder()) return recordCreate(r, "glGenRenderbuffers");
  GLuint name = 0;
  // A missing entry point gives 0, just as for frame buffers.
  if (glGenRenderbuffers) glGenRenderbuffers(1, &name);
  return name;
}

void rglBindFramebuffer(uint32_t target, uint32_t framebuffer) {
  GLenum t = map(target);
  if (RGLRecorder* r = recorder()) {
    r->Record("glBindFramebuffer", {double(t), double(framebuffer)});
    return;
  }
  if (glBindFramebuffer) glBindFramebuffer(t, framebuffer);
}

void rglBindRenderbuffer(uint32_t renderbuffer) {
  if (RGLRecorder* r = recorder()) {
    // The target is always GL_RENDERBUFFER, so the caller passes only the name.
    r->Record("glBindRenderbuffer", {double(GL_RENDERBUFFER), double(renderbuffer)});
    return;
  }
  if (glBindRenderbuffer) glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void rglRenderbufferStorage(uint32_t format, int32_t width, int32_t height) {
  GLenum f = map(format);
  if (RGLRecorder* r = recorder()) {
    r->Record("glRenderbufferStorage", {double(f), double(width), double(height)});
    return;
  }
  if (glRenderbufferStorage) glRenderbufferStorage(GL_RENDERBUFFER, f, width, height);
}

// Always uses the combined 24-bit depth and 8-bit stencil format, bypassing the enum table.
void rglRenderbufferStorageDepthStencil(int32_t width, int32_t height) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glRenderbufferStorage", {double(GL_DEPTH24_STENCIL8), double(width), double(height)});
    return;
  }
  if (glRenderbufferStorage) glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
}

void rglFramebufferRenderbuffer(uint32_t target, uint32_t attachment, uint32_t renderbuffer) {
  GLenum t = map(target), a = map(attachment);
  if (RGLRecorder* r = recorder()) {
    r->Record("glFramebufferRenderbuffer", {double(t), double(a), double(renderbuffer)});
    return;
  }
  if (glFramebufferRenderbuffer) glFramebufferRenderbuffer(t, a, GL_RENDERBUFFER, renderbuffer);
}

void rglFramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t texture, int32_t level) {
  GLenum t = map(target), a = map(attachment);
  if (RGLRecorder* r = recorder()) {
    r->Record("glFramebufferTexture2D", {double(t), double(a), double(texture), double(level)});
    return;
  }
  if (glFramebufferTexture2D) glFramebufferTexture2D(t, a, GL_TEXTURE_2D, texture, level);
}

uint32_t rglCheckFramebufferStatus(uint32_t target) {
  GLenum t = map(target);
  // Any status other than complete collapses to 0, as does a missing entry point. While recording,
  // success means complete.
  if (RGLRecorder* r = recorder())
    return r->Record("glCheckFramebufferStatus", {double(t)}) ? uint32_t{RGL_FRAMEBUFFER_COMPLETE} : 0u;
  if (!glCheckFramebufferStatus) return 0;
  return glCheckFramebufferStatus(t) == GL_FRAMEBUFFER_COMPLETE ? uint32_t{RGL_FRAMEBUFFER_COMPLETE} : 0u;
}

uint32_t rglCreateBuffer() {
  if (RGLRecorder* r = recorder()) return recordCreate(r, "glGenBuffers");
  GLuint name = 0;
  glGenBuffers(1, &name);
  return name;
}

void rglBindBuffer(uint32_t target, uint32_t buffer) {
  GLenum t = map(target);
  if (RGLRecorder* r = recorder()) {
    r->Record("glBindBuffer", {double(t), double(buffer)});
    return;
  }
  glBindBuffer(t, buffer);
}

void rglBufferData(uint32_t target, size_t size, const void* data, uint32_t usage) {
  GLenum t = map(target), u = map(usage);
  if (RGLRecorder* r = recorder()) {
    r->Record("glBufferData", {double(t), double(size), double(u)});
    return;
  }
  glBufferData(t, static_cast<GLsizeiptr>(size), data, u);
}

void rglDeleteBuffer(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteBuffers", {double(handle)});
    return;
  }
  // Deletes exactly one name; the handle's address serves as a one-element array.
  glDeleteBuffers(1, &handle);
}

void rglDeleteFramebuffer(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteFramebuffers", {double(handle)});
    return;
  }
  if (glDeleteFramebuffers) glDeleteFramebuffers(1, &handle);
}

void rglDeleteRenderbuffer(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteRenderbuffers", {double(handle)});
    return;
  }
  if (glDeleteRenderbuffers) glDeleteRenderbuffers(1, &handle);
}

void rglDeleteTexture(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteTextures", {double(handle)});
    return;
  }
  glDeleteTextures(1, &handle);
}

void rglDeleteProgram(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteProgram", {double(handle)});
    return;
  }
  glDeleteProgram(handle);
}

void rglDeleteShader(uint32_t handle) {
  if (RGLRecorder* r = recorder()) {
    r->Record("glDeleteShader", {double(handle)});
    return;
  }
  glDeleteShader(handle);
}

// While recording, the error comes from the recorder, such as the invalid-enum errors that map()
// pushed. Otherwise GL is asked. The GL code is then turned into an engine error value, and any
// code without a case becomes RGL_ERROR_OTHER.
uint32_t rglGetError() {
  GLenum error = GL_NO_ERROR;
  if (RGLRecorder* r = recorder()) {
    error = r->TakeError();
  } else {
    error = glGetError();
  }
  switch (error) {
    case GL_NO_ERROR:
      return RGL_ERROR_NONE;
    case GL_INVALID_ENUM:
      return RGL_ERROR_INVALID_ENUM;
    case GL_INVALID_VALUE:
      return RGL_ERROR_INVALID_VALUE;
    case GL_INVALID_OPERATION:
      return RGL_ERROR_INVALID_OPERATION;
    case GL_OUT_OF_MEMORY:
      return RGL_ERROR_OUT_OF_MEMORY;
    default:
      return RGL_ERROR_OTHER;
  }
}

const char* rglErrorName(uint32_t engineError) {
  // Engine error values index kEnums directly, so their names are the ENGINE_ONLY rows. Values
  // outside RGL_ERROR_INVALID_ENUM to RGL_ERROR_STACK_UNDERFLOW give an empty name.
  if (engineError < RGL_ERROR_INVALID_ENUM || engineError > RGL_ERROR_STACK_UNDERFLOW) return "";
  return kEnums[engineError].name;
}

// Before rglDetectContext has run, every capability reads 0. An unknown cap also gives 0.
uint32_t rglGetCap(uint32_t cap) {
  switch (cap) {
    case RGL_CAP_FRAMEBUFFERS:
      return gCaps.framebuffers ? 1 : 0;
    case RGL_CAP_PROGRAMMABLE:
      return gCaps.programmable ? 1 : 0;
    case RGL_CAP_MAX_TEXTURE_SIZE:
      return static_cast<uint32_t>(gCaps.maxTextureSize);
    case RGL_CAP_MAX_TEXTURE_UNITS:
      return static_cast<uint32_t>(gCaps.maxTextureUnits);
    default:
      return 0;
  }
}

// Takes the version text and the limits as arguments, not from GL, so the recorder can supply
// made-up values.
void rglDetectFromVersion(const char* versionText, bool hasFramebufferExtension, int32_t maxTextureUnits,
                          int32_t maxTextureSize) {
  std::string version = versionText ? versionText : "";
  // Lowercasing lets "OpenGL ES" match in any case.
  for (char& c : version) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::string kEs = "opengl es";
  size_t es = version.find(kEs);
  bool isEs = es != std::string::npos;
  // For ES, the text after "opengl es" is cut at its first blank. For example, "OpenGL ES 3.0 x"
  // becomes " 3.0 x" and then "3.0 x", giving major 3, while "OpenGL ES-CM 1.1" becomes "-cm 1.1"
  // and then "1.1", giving major 1. Desktop text such as "4.6.0" is read from its first character.
  if (isEs) {
    version = version.substr(es + kEs.size());
    size_t blank = version.find(' ');
    if (blank != std::string::npos) version = version.substr(blank + 1);
  }
  // A version text too short to name a version counts as version 0.
  uint32_t major = version.empty() ? 0 : static_cast<uint32_t>(static_cast<unsigned char>(version[0]) - '0');

  // Shaders and attribute arrays count as available from major version 2.
  gCaps.programmable = major >= 2;
  gCaps.framebuffers = true;
  // ES and desktop GL 3 or later always have frame buffers. Older desktop GL has them only through
  // the extension. Its function pointers are patched only when real GL is in use, not while
  // recording.
  if (!isEs && major < 3) {
    gCaps.framebuffers = hasFramebufferExtension;
    if (hasFramebufferExtension && !RGLRecorder::Current()) useFramebufferExtension();
  }
  // Version 1 reports no texture units, whatever limit was passed in.
  gCaps.maxTextureUnits = major != 1 ? maxTextureUnits : 0;
  gCaps.maxTextureSize = maxTextureSize;
}

void rglDetectContext() {
  if (RGLRecorder* r = recorder()) {
    // The recorder supplies the version text, the extension flag and both limits, so detection
    // runs the same code without a context.
    r->Record("glGetString", {double(GL_VERSION)});
    rglDetectFromVersion(r->versionText.c_str(), r->framebufferExtension, r->maxTextureUnits, r->maxTextureSize);
    return;
  }
  if (gGlewPending) {
    gGlewPending = false;
    // Lets GLEW load entry points that the driver does not list as extensions.
    glewExperimental = GL_TRUE;
    // Without a GLX display (an EGL context) GLEW reports an error after it
    // has loaded every entry point; the core ones are what counts.
    glewInit();
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  GLint units = 0;
  GLint size = 0;
  // The image-unit limit is queried only when the version does not start with '1'; otherwise units
  // stays 0.
  bool isOne = version && version[0] == '1' && !std::string(version).empty();
  if (!isOne) glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // The extension flag matters only for desktop GL below 3, where rglDetectFromVersion uses it to
  // decide on frame buffers.
  bool extension = glewIsSupported("GL_EXT_framebuffer_object") == GL_TRUE;
  rglDetectFromVersion(version, extension, units, size);
}

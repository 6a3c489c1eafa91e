#pragma once

#include <cstddef>
#include <cstdint>

class KAMOLuaState;

// The thin layer through which the engine calls OpenGL. Engine code, stored
// settings and script constants use the engine's own small numbers for GL
// constants (0 to 168, below); only this layer turns them into GL values.
// Every function acts on the current context and checks for none: callers do.
enum RGLEnum : uint32_t {
  // Blend factors.
  RGL_DST_ALPHA = 0,
  RGL_DST_COLOR = 1,
  RGL_ONE = 2,
  RGL_ONE_MINUS_DST_ALPHA = 3,
  RGL_ONE_MINUS_DST_COLOR = 4,
  RGL_ONE_MINUS_SRC_ALPHA = 5,
  RGL_ONE_MINUS_SRC_COLOR = 6,
  RGL_SRC_ALPHA = 7,
  RGL_SRC_ALPHA_SATURATE = 8,
  RGL_SRC_COLOR = 9,
  RGL_ZERO = 10,
  // Blend equations.
  RGL_FUNC_ADD = 11,
  RGL_MAX = 12,
  RGL_MIN = 13,
  RGL_FUNC_REVERSE_SUBTRACT = 14,
  RGL_FUNC_SUBTRACT = 15,
  RGL_ELEMENT_ARRAY_BUFFER = 16,
  RGL_STATIC_DRAW = 21,
  RGL_FRONT_AND_BACK = 27,
  RGL_BACK = 28,
  RGL_FRONT = 29,
  RGL_ALWAYS = 30,
  RGL_NOTEQUAL = 37,
  // Errors: engine values only.
  RGL_ERROR_INVALID_ENUM = 38,
  RGL_ERROR_INVALID_OPERATION = 39,
  RGL_ERROR_INVALID_VALUE = 40,
  RGL_ERROR_NONE = 41,
  RGL_ERROR_OUT_OF_MEMORY = 42,
  RGL_ERROR_STACK_OVERFLOW = 43,
  RGL_ERROR_STACK_UNDERFLOW = 44,
  RGL_ERROR_OTHER = 45,
  RGL_COLOR_ATTACHMENT0 = 46,
  RGL_DEPTH_ATTACHMENT = 47,
  RGL_STENCIL_ATTACHMENT = 48,
  RGL_FRAMEBUFFER_COMPLETE = 49,
  RGL_FRAMEBUFFER = 52,
  // Capabilities.
  RGL_BLEND = 57,
  RGL_CULL_FACE = 59,
  RGL_DEPTH_TEST = 60,
  RGL_SCISSOR_TEST = 62,
  // Pixel formats and types.
  RGL_ALPHA = 66,
  RGL_RGB = 71,
  RGL_RGB5_A1 = 73,
  RGL_RGBA = 77,
  RGL_RGBA4 = 78,
  RGL_RGBA8 = 79,
  RGL_DEPTH_COMPONENT16 = 81,
  RGL_STENCIL_INDEX8 = 82,
  RGL_UNSIGNED_BYTE = 91,
  RGL_UNSIGNED_SHORT_5_6_5 = 100,
  RGL_UNSIGNED_SHORT_4_4_4_4 = 102,
  RGL_UNSIGNED_SHORT_5_5_5_1 = 105,
  // Primitive types.
  RGL_LINE_LOOP = 106,
  RGL_LINE_STRIP = 107,
  RGL_LINES = 108,
  RGL_POINTS = 109,
  RGL_TRIANGLE_FAN = 110,
  RGL_TRIANGLE_STRIP = 111,
  RGL_TRIANGLES = 112,
  RGL_LINK_STATUS = 120,
  RGL_LINEAR = 122,
  RGL_LINEAR_MIPMAP_LINEAR = 123,
  RGL_LINEAR_MIPMAP_NEAREST = 124,
  RGL_NEAREST = 125,
  RGL_NEAREST_MIPMAP_LINEAR = 126,
  RGL_NEAREST_MIPMAP_NEAREST = 127,
  RGL_COMPILE_STATUS = 128,
  RGL_SHADER_INFO_LOG_LENGTH = 130,
  RGL_FRAGMENT_SHADER = 135,
  RGL_VERTEX_SHADER = 137,
  RGL_VERSION = 139,
  RGL_TEXTURE_MAG_FILTER = 147,
  RGL_TEXTURE_MIN_FILTER = 148,
  RGL_TEXTURE_WRAP_S = 157,
  RGL_TEXTURE_WRAP_T = 158,
  // Vertex-attribute and index types.
  RGL_ATTR_BYTE = 159,
  RGL_ATTR_DOUBLE = 160,
  RGL_ATTR_FLOAT = 161,
  RGL_ATTR_INT = 162,
  RGL_ATTR_SHORT = 163,
  RGL_ATTR_UNSIGNED_BYTE = 164,
  RGL_ATTR_UNSIGNED_INT = 165,
  RGL_ATTR_UNSIGNED_SHORT = 166,
  RGL_CLAMP_TO_EDGE = 167,
  RGL_REPEAT = 168,
  RGL_ENUM_COUNT = 169,
};

// Flags of rglClear.
enum : uint32_t { RGL_CLEAR_COLOR = 1, RGL_CLEAR_DEPTH = 2, RGL_CLEAR_STENCIL = 4 };

// Capabilities found by the last context detection.
enum RGLCap : uint32_t {
  RGL_CAP_FRAMEBUFFERS = 0,
  RGL_CAP_PROGRAMMABLE = 1,
  RGL_CAP_MAX_TEXTURE_SIZE = 2,
  RGL_CAP_MAX_TEXTURE_UNITS = 3,
};

// The GL value of an engine enum; 0 for one above 168 or that stands for none.
uint32_t rglMapEnum(uint32_t engineEnum);
// The name scripts see for an engine enum ("GL_ONE", "RGL_ERROR_NONE"); ""
// for one that stands for none or is out of range.
const char* rglEnumName(uint32_t engineEnum);
// Sets name = engine enum on the table on top of the stack, for each enum.
void rglSetScriptConstants(KAMOLuaState& state, const uint32_t* engineEnums, size_t count);

void rglActiveTexture(uint32_t unit);
void rglBlendFunc(uint32_t sourceFactor, uint32_t destFactor);
void rglBlendEquation(uint32_t equation);
void rglClear(uint32_t flags);
void rglClearColor(float r, float g, float b, float a);
void rglCullFace(uint32_t face);
void rglDepthFunc(uint32_t func);
void rglDepthMask(bool enable);
void rglEnable(uint32_t capability);
void rglDisable(uint32_t capability);
void rglDrawArrays(uint32_t primType, int32_t first, int32_t count);
void rglDrawElements(uint32_t primType, int32_t count, uint32_t indexType, const void* indices);
void rglLineWidth(float width);
void rglReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* out);
void rglScissor(int32_t x, int32_t y, int32_t width, int32_t height);
void rglViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void rglVertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                            const void* pointer);
void rglEnableVertexAttribArray(uint32_t index);
void rglDisableVertexAttribArray(uint32_t index);

uint32_t rglCreateProgram();
uint32_t rglCreateShader(uint32_t shaderType);
void rglAttachShader(uint32_t program, uint32_t shader);
void rglBindAttribLocation(uint32_t program, uint32_t index, const char* name);
void rglShaderSource(uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths);
void rglCompileShader(uint32_t shader);
void rglLinkProgram(uint32_t program);
void rglUseProgram(uint32_t program);
void rglGetShaderiv(uint32_t shader, uint32_t parameter, int32_t* out);
void rglGetProgramiv(uint32_t program, uint32_t parameter, int32_t* out);
void rglGetShaderInfoLog(uint32_t shader, int32_t maxLength, int32_t* length, char* log);
void rglGetProgramInfoLog(uint32_t program, int32_t maxLength, int32_t* length, char* log);
int32_t rglGetUniformLocation(uint32_t program, const char* name);
void rglUniform1f(int32_t location, float value);
void rglUniform1i(int32_t location, int32_t value);
void rglUniform4fv(int32_t location, int32_t count, const float* values);
void rglUniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values);

uint32_t rglCreateTexture();
void rglBindTexture(uint32_t texture);
void rglTexParameteri(uint32_t parameter, uint32_t value);
void rglTexImage2D(int32_t level, uint32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                   uint32_t type, const void* data);
void rglTexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                      uint32_t type, const void* data);

uint32_t rglCreateFramebuffer();
uint32_t rglCreateRenderbuffer();
void rglBindFramebuffer(uint32_t target, uint32_t framebuffer);
void rglBindRenderbuffer(uint32_t renderbuffer);
void rglRenderbufferStorage(uint32_t format, int32_t width, int32_t height);
// Storage for depth and stencil in one render buffer (24-bit depth, 8-bit
// stencil): drivers that cannot combine separate depth and stencil buffers
// complete a frame buffer with it attached at both points.
void rglRenderbufferStorageDepthStencil(int32_t width, int32_t height);
void rglFramebufferRenderbuffer(uint32_t target, uint32_t attachment, uint32_t renderbuffer);
void rglFramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t texture, int32_t level);
// RGL_FRAMEBUFFER_COMPLETE or 0, never another status.
uint32_t rglCheckFramebufferStatus(uint32_t target);

uint32_t rglCreateBuffer();
void rglBindBuffer(uint32_t target, uint32_t buffer);
void rglBufferData(uint32_t target, size_t size, const void* data, uint32_t usage);

void rglDeleteBuffer(uint32_t handle);
void rglDeleteFramebuffer(uint32_t handle);
void rglDeleteRenderbuffer(uint32_t handle);
void rglDeleteTexture(uint32_t handle);
void rglDeleteProgram(uint32_t handle);
void rglDeleteShader(uint32_t handle);

// The next GL error as an engine error (RGL_ERROR_NONE when there is none).
uint32_t rglGetError();
// "RGL_ERROR_..." for 38 to 44; "" for any other value.
const char* rglErrorName(uint32_t engineError);

uint32_t rglGetCap(uint32_t cap);
// Reads what the current context can do; loads the GL entry points first
// time round.
void rglDetectContext();
// The same reading from a version text and facts already known (what a
// recording back end hands in, and what detection itself uses).
void rglDetectFromVersion(const char* versionText, bool hasFramebufferExtension, int32_t maxTextureUnits,
                          int32_t maxTextureSize);
